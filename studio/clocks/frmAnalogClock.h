#pragma once
// "Temperature & Clocks": the settings window of the temperature, digital
// clock, analog clock and date logos. A modeless tool window owned by the main
// window, one instance kept under "frmAnalogClock" in its window list. Every
// change applies at once to the clock model, the text logo items, the time
// offsets and the settings (section ACLK).
#include "studio/clocks/HandsSourceChoice.h"

#include "platform/forms/CommonDialog.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>

class ClocksHost;
class clsDateFotmatManager;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
struct StudioState;
struct TextLogoItem;

// A colour swatch: a plain box showing one colour; a double-click runs onDoubleClick.
class ColorSwatch : public QWidget {
public:
    explicit ColorSwatch(QWidget* parent = nullptr);
    qint32 color() const { return color_; }
    void setColor(qint32 color);
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    qint32 color_ = 0;
};

class frmAnalogClock : public QWidget {
public:
    frmAnalogClock(StudioState& state, ClocksHost& host, QWidget* owner);
    ~frmAnalogClock() override;

    // The window, loaded when it is not; never shown by this call.
    static frmAnalogClock& instance(StudioState& state, ClocksHost& host);
    // The loaded window, or null.
    static frmAnalogClock* loaded(ClocksHost& host);

    // The load steps, in order; run once by instance().
    void Form_Load();
    // The text logo panel's set-up: size, separator, date and font lists and their first choices.
    void InitTextPanel();
    // Makes the clock object when there is none and gives it the window's choices.
    void AttachClock();
    // Shows tab i for a flag of 1, hides it for 0; other values leave it.
    void ShowHidePanel(const std::array<int, 4>& flags);
    // A format from the date format editor.
    void AddCustomFormat(const QString& format);
    // Reads a hands file into the studio and the window; reports its failures.
    // True when the file was read.
    bool GetHandsData(const QString& path);
    // Writes the window's face settings and colours with the loaded images.
    void SaveHandsData(const QString& path);

    // Handlers, by control.
    void CmbText_Click(int index);
    void cmdColor_Click(int index);
    void sldText_Change(int index);
    void cmbAnalogFormat_Click();
    void txtRaduis_Change();
    void txtOffset_Change();
    void UpdateTimeOffsets();
    void ApplyHandSizes();
    void ApplyHandColors();
    void chkCustomizeAutoHand_Click();
    void optCreateOVHFile_Click();
    void Slider1_Change();
    void optHandsShape_Click(int index);
    void handColor_Click(ColorSwatch* swatch, const QString& key);
    void cmdOVHFile_Click();
    void mnuLoadOVHFile_Click();
    void mnuResize_Click();
    void Command1_Click();
    void pickCustomSet(int box);

    // Controls.
    QTabWidget* SSTab2 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    std::array<QComboBox*, 13> CmbText{}; // 8 is not a list
    QComboBox* CmbDateFormat = nullptr;
    std::array<ColorSwatch*, 3> picTextColor{};
    std::array<QPushButton*, 3> cmdColor{};
    std::array<QSlider*, 3> sldText{};
    QPushButton* Command1 = nullptr;
    QComboBox* cmbAnalogFormat = nullptr;
    QLineEdit* txtRaduis = nullptr;
    QLineEdit* txtOffset = nullptr;
    QComboBox* cmbACLKTimeOffsetFlag = nullptr;
    std::array<QSpinBox*, 2> txtACLKTimeOffset{};
    QComboBox* cmbDCTimeOffsetFlag = nullptr;
    std::array<QSpinBox*, 2> txtDCTimeOffset{};
    QCheckBox* optCreateOVHFile = nullptr;
    ColorSwatch* picHoursColor = nullptr;
    ColorSwatch* picMinutesColor = nullptr;
    ColorSwatch* PicSecondsColor = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command3 = nullptr;
    QGroupBox* frameHandsOptions = nullptr;
    std::array<QRadioButton*, 3> optHandsShape{};
    QGroupBox* frameOVHFile = nullptr;
    QLineEdit* txtOVHFile = nullptr;
    QPushButton* cmdOVHFile = nullptr;
    QGroupBox* frameCustomeHands = nullptr;
    // txtHours, txtHours_L, txtMinuts, txtMinuts_L, txtSeconds, txtSeconds_L and their "---" buttons.
    std::array<QLineEdit*, 6> customBoxes{};
    std::array<QPushButton*, 6> customButtons{};
    QGroupBox* frameDefaultAutoHands = nullptr;
    QSlider* Slider1 = nullptr;
    QLineEdit* txtPercent = nullptr;
    QGroupBox* frameAutoHandSettings = nullptr;
    QCheckBox* chkCustomizeAutoHand = nullptr;
    // txtH_L, txtM_L, txtS_L, txtH_SW, txtM_SW, txtS_SW, txtH_EW, txtM_EW, txtS_EW.
    std::array<QSpinBox*, 9> handSizes{};
    QAction* mnuLoadOVHFile = nullptr;
    QAction* mnuACKLExit = nullptr;
    QAction* mnuResize = nullptr;
    forms::CommonDialog CD1;

    bool FormLoaded = false;
    int NormalHeight = 0;
    clsDateFotmatManager* DateFormatManager = nullptr;

    CustomHandsBoxes customHandsBoxes() const;
    TextLogoItem& item(int element);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // Places worked out clear of the owner's controls so far. A hidden window is placed
    // when it is shown, not as the owner's controls change.
    int placesWorkedOut() const { return placesWorkedOut_; }

private:
    void build();
    // The hands file dialog of both load roads: the picked file shown, kept
    // as ACLK/OVHFileName and read. True when a file was picked and read.
    bool pickHandsFile();
    // Moves the window clear of the owner's clock logo controls while it
    // keeps the place it was given (placingClear_).
    void placeClearOfOwnerControls();
    QString setting(const QString& key, const QString& def) const;
    void save(const QString& key, const QString& value);
    // The number of a setting; `def` when the text's number lies outside [low, high].
    double settingNumber(const QString& key, double def, double low, double high) const;
    qint32 settingColor(const QString& key, qint32 def) const;

    StudioState& s_;
    ClocksHost& host_;
    bool placingClear_ = false;   // no place of the user's yet
    bool placing_ = false;        // placeClearOfOwnerControls at work
    bool replacePending_ = false; // a placing asked for by the owner's controls, not made yet
    QRect placedFrame_;           // where placeClearOfOwnerControls put its frame last
    QSize ownSize_;               // its inside's size before it was made smaller
    int placesWorkedOut_ = 0;
};
