#pragma once
// The thumbnail property window: a logo's thumbnail and the layout stored in its
// thumbnail section, on four tabs ("Logo", "Temperature", "Digital Clock",
// "Analog Clock"). Texts read from files are shown as plain text.
#include "manager/model/ThumbnailReader.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QCloseEvent;
class QShowEvent;

namespace forms {
class PictureBox;
}

class frmThumbProperty : public QWidget {
    Q_OBJECT
public:
    // With a parent, a dialog of the parent's window, which the window manager keeps above it.
    explicit frmThumbProperty(QWidget* parent = nullptr);

    enum Tab { LogoTab = 0, TemperatureTab = 1, DigitalClockTab = 2, AnalogClockTab = 3 };

    forms::PictureBox* PicThumb = nullptr;
    QPushButton* cmdOK = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QGroupBox* Frame1 = nullptr; // "Thumbnail"
    QGroupBox* Frame2 = nullptr; // "Logo Details"
    QLabel* Label1 = nullptr;    // "No thumbnail info available"
    std::array<QLabel*, 11> lPrevInfo{};
    std::array<QLabel*, 6> lPrevTemp{};
    std::array<QLabel*, 6> lPrevDCLK{};
    std::array<QLabel*, 6> lPrevACLK{};
    QLabel* picTempColor = nullptr;
    QLabel* picDClock = nullptr;
    std::array<QLabel*, 4> lblTimeOffset{};
    std::array<QLabel*, 4> lblACLKTimeOffset{};

    // Fills the tabs: with a record the details, without one the no-data layout.
    void fill(const clsThumbnailInfo* info);

    static QString temperatureFormatText(int code);
    static QString clockFormatText(int code);
    static QString fontSizeText(int code);
    static QString modeText(int code);
    static QString fontNameShown(const QString& name);

signals:
    // The window is going away (OK, or its close box).
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdOK_Click();
    void fillTemperature(const clsThumbnailInfo& info);
    void fillDigitalClock(const clsThumbnailInfo& info);
    void fillAnalogClock(const clsThumbnailInfo& info);
    // Exists 1 shows and fills the tab, 0 hides it, any other value leaves it shown and unfilled.
    bool showTab(Tab tab, int exists);

    bool unloadSent_ = false;
};
