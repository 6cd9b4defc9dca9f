#pragma once
// The main window's status bar: panels numbered from 1, each with a text;
// a panel can also show a picture of the window's status image list, each
// picture made of its icon once, when first shown (the link sets one for every
// frame it moves). Callers of setPanelPicture: the link's view, Format, Keys,
// the hosts' check and the start-up, all through frmStart.
#include <QFrame>
#include <QIcon>
#include <QPixmap>

#include <vector>

class QLabel;

class StatusPanels : public QFrame {
    Q_OBJECT
public:
    // widths: the fixed width of each panel in pixels; 0 lets the panel take what is left.
    StatusPanels(std::vector<int> widths, QWidget* parent = nullptr);

    void setImageList(std::vector<QIcon> images);

    int panelCount() const { return static_cast<int>(panels_.size()); }
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    // Number of the image shown (from 1), 0 for none.
    int panelPicture(int panel) const;
    void setPanelPicture(int panel, int image);
    // Repaints the bar at once: the panels whose text or picture changed since
    // the last refresh, or the whole bar when none did. The panels left out
    // are on the screen as they stand.
    void Refresh();

    QSize sizeHint() const override;

private:
    struct Panel {
        QWidget* box = nullptr;
        QLabel* icon = nullptr;
        QLabel* text = nullptr;
        int picture = 0;
        bool changed = false; // since the last refresh
    };
    const Panel* panel(int number) const;

    // The picture of image n (from 1), made of its icon when first shown: a picture is set for
    // every frame the link moves, and making it of the icon each time was most of the work.
    const QPixmap& picture(int image);

    std::vector<Panel> panels_;
    std::vector<QIcon> images_;
    std::vector<QPixmap> pictures_; // by image, empty until first shown
};
