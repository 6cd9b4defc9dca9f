#pragma once
// The map window ("Map Overview"): the whole output raster of the HD standard
// at 2 map units (twips) per sample and per frame line, the on-screen memory
// segment borders and a rectangle for the logo that the user drags to place
// the logo in the work area. One instance, kept in frmStart::windows as "Map".
#include "studio/standards/StandardGeometry.h"

#include <QFrame>
#include <QWidget>

#include <array>

class frmStart;

class Map : public QWidget {
    Q_OBJECT
public:
    // The loaded window, or null when it is not loaded.
    static Map* find(frmStart& owner);
    // The window, loaded (hidden) first when it is not loaded.
    static Map& load(frmStart& owner);

    explicit Map(frmStart& owner);

    // Shows the window modeless, owned by the main window, and brings it to the front.
    void showOwned();

    // The logo rectangle, in map units.
    QRectF logoRect() const { return logo_; }
    void setLogoRect(const QRectF& mapUnits);
    void setLogoPosition(double left, double top);
    void setLogoVisible(bool visible);
    bool logoVisible() const { return logoVisible_; }

    // MapPicture's size and the six boundary strips (Left of 0-2, Top of 3-5).
    const standards::MapLayout& mapLayout() const { return layout_; }
    void setMapLayout(const standards::MapLayout& layout);

    bool dragging() const { return dragFlag_ != 0; }

    // Handlers; positions in map units (X, Y offsets from the rectangle's
    // corner for the Logo handlers, map positions for MapPicture's).
    void Form_Load();
    void Logo_MouseDown(int button);
    void Logo_MouseMove(int button, double x, double y);
    void Logo_MouseUp(int button, double x, double y);
    void MapPicture_MouseMove(int button, double x, double y);

    QWidget* MapPicture = nullptr;
    std::array<QFrame*, 6> vpLine{};
    QFrame* Logo = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Surface;
    void place();
    // Right and bottom edges at the main window's inner edges.
    void anchorToOwner();
    void readouts(double x, double y, bool roundDown);

    frmStart& owner_;
    standards::MapLayout layout_;
    QRectF logo_;
    bool logoVisible_ = false;
    int dragFlag_ = 0;
    bool shown_ = false;
};
