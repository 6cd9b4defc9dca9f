/*
 * Builds and runs the tool window where the temperature text, digital clock, date text and analog
 * clock are set up. build() makes the widgets and connects them, then Form_Load() puts remembered
 * values into them, so that mostly the same change handlers serve both loading and the user's own
 * edits. Those handlers copy widget values into the shared StudioState and write many of them to
 * the settings. The analog clock record in that state can be absent, so code that writes to it
 * tests for it first, and AttachClock() fills a new record from the widgets. Another part keeps
 * the window off the owner window's controls until the user moves it.
 */
#include "studio/clocks/frmAnalogClock.h"

#include "library/SettingsAccess.h"
#include "studio/clocks/AnalogClock.h"
#include "studio/clocks/ClocksHost.h"
#include "studio/clocks/DateFormats.h"
#include "studio/clocks/HandsFile.h"
#include "studio/clocks/TextElements.h"
#include "studio/clocks/frmDateFormatter.h"
#include "studio/logofile/ColorToYCbCr.h"
#include "studio/model/StudioState.h"

#include "common/HandlerGuard.h"
#include "library/clsFontManager.h"
#include "library/clsOrvansRegistry.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/fs/AtomicFile.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"
#include "studio/model/StudioLogging.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const QString kSection = QStringLiteral("ACLK");
// Serves both as the object name and as the key in the host's window list, so instance() and
// loaded() look for the same entry.
const QString kWindowName = QStringLiteral("frmAnalogClock");
const QString kTitle = QStringLiteral("Temperature & Clocks");
// Positions are stored in twips, 15 to a pixel: a left edge at pixel 100 is stored as 1500 and
// divided again on loading.
constexpr int kTwips = 15;
// Integer division turns this into 610 / 15 = 40 pixels when the window is rolled up.
constexpr int kRolledUpTwips = 610;
// The least inside the window is made where no place at its own size is clear.
constexpr int kLeastWidth = 240;
constexpr int kLeastHeight = 200;

// Read-only hour and minute boxes that change only through their arrows and show two digits.
class TwoDigitSpinBox : public QSpinBox {
public:
    TwoDigitSpinBox(int low, int high, QWidget* parent) : QSpinBox(parent)
    {
        setRange(low, high);
        lineEdit()->setReadOnly(true);
        // The base constructor wrote its text before this class's textFromValue() was in force,
        // and a low end of 0 leaves the value unchanged, so the first "00" is written by hand.
        lineEdit()->setText(textFromValue(low));
    }

protected:
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
};

class SizeSpinBox : public QSpinBox {
public:
    SizeSpinBox(int low, int high, int value, QWidget* parent) : QSpinBox(parent)
    {
        // The range comes first because setValue() clamps to the range in force at the time.
        setRange(low, high);
        setValue(value);
        lineEdit()->setReadOnly(true);
    }
};

// The parent owns the new box. Entries go in before the caller can connect a handler, so filling
// the list here sets nothing off.
QComboBox* list(QWidget* parent, const QStringList& entries = {})
{
    auto* c = new QComboBox(parent);
    c->addItems(entries);
    return c;
}

// This table and the two key tables below it are indexed by element, in the order elementOf()
// gives: temperature, digital clock, date.
const char* const kColorKeys[3] = {"TemperatureColor", "DigitalColor", "DateColor"};
const char* const kKeyKeys[3] = {"TempKey", "DClockKey", "DateKey"};
const char* const kSizeKeys[3] = {"TempFontSize", "DClockFontSize", "DateFontSize"};
const char* const kCustomKeys[6] = {"CustomHours",     "CustomHours_L", "CustomMinutes",
                                    "CustomMinutes_L", "CustomSeconds", "CustomSeconds_L"};
// Indexed by box number, which is twice the hand plus one for luma: box 3 is hand 1 (minutes),
// luma.
const char* const kCustomTitles[6] = {"Choose Chroma Hours Hands Files",   "Choose Luma Hours Hands Files",
                                      "Choose Chroma Minutes Hands Files", "Choose Luma Minutes Hands Files",
                                      "Choose Chroma Seconds Hands Files", "Choose Luma Seconds Hands Files"};

// The element of a text list: 0 temperature, 1 digital clock, 2 date.
int elementOf(int index)
{
    // The font lists break the run of numbers, so they are tested by name: 6 belongs with 0 to 2,
    // 7 with 3 to 5, and what is left, 8 to 12, is the date's.
    if (index <= 2 || index == 6)
        return 0;
    if (index <= 5 || index == 7)
        return 1;
    return 2;
}

} // namespace

ColorSwatch::ColorSwatch(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(32, 20);
    // A plain widget paints its palette's Window colour only with this set; without it the swatch
    // would not show its colour.
    setAutoFillBackground(true);
    setColor(0);
}

// Red is in the lowest byte and blue in the third, with higher bits dropped. So 16711680
// (0xFF0000) is pure blue and 65535 (0x00FFFF) is red plus green, yellow.
void ColorSwatch::setColor(qint32 color)
{
    color_ = color & 0xFFFFFF;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(color_ & 0xFF, (color_ >> 8) & 0xFF, (color_ >> 16) & 0xFF));
    setPalette(p);
}

void ColorSwatch::mouseDoubleClickEvent(QMouseEvent*)
{
    // build() gives a callback to the three hand swatches and none to the text swatches, so an
    // empty one has to be allowed for.
    if (onDoubleClick)
        onDoubleClick();
}

// Makes the widgets but loads nothing. Form_Load() must follow, as instance() does it, before the
// window holds usable values.
frmAnalogClock::frmAnalogClock(StudioState& state, ClocksHost& host, QWidget* owner)
    : QWidget(owner, Qt::Tool), s_(state), host_(host)
{
    setObjectName(kWindowName);
    // Closing destroys the window. The host's list holds a QPointer, which then reads as null, and
    // the next instance() call builds and loads a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTitle);
    build();
}

frmAnalogClock::~frmAnalogClock() = default;

frmAnalogClock& frmAnalogClock::instance(StudioState& state, ClocksHost& host)
{
    QPointer<QWidget>& slot = host.windowList()[kWindowName];
    auto* window = dynamic_cast<frmAnalogClock*>(slot.data());
    if (!window) {
        window = new frmAnalogClock(state, host, host.windowOwner());
        // The list entry is set before the load, so a lookup made while Form_Load() runs finds
        // this window and does not start a second one.
        slot = window;
        window->Form_Load();
    }
    return *window;
}

// Looks without creating. find() is used because indexing would add an empty entry, and a window
// already destroyed also gives null through its cleared QPointer.
frmAnalogClock* frmAnalogClock::loaded(ClocksHost& host)
{
    auto& windows = host.windowList();
    auto it = windows.find(kWindowName);
    return it == windows.end() ? nullptr : dynamic_cast<frmAnalogClock*>(it->second.data());
}

TextLogoItem& frmAnalogClock::item(int element)
{
    // Anything other than 0 or 1 gives the date item, in step with the last return of elementOf().
    return element == 0 ? s_.TemperatureItem : element == 1 ? s_.DigitalClockItem : s_.DateItem;
}

QString frmAnalogClock::setting(const QString& key, const QString& def) const
{
    return orvanetalun::readSetting(s_.SettingsRegistry.get(), kSection, key, def);
}

void frmAnalogClock::save(const QString& key, const QString& value)
{
    orvanetalun::writeSetting(s_.SettingsRegistry.get(), kSection, key, value);
}

// A value outside the range is replaced by the default, not clamped: a stored radius of 300
// against 0 to 255 loads as 128. Both ends of the range are allowed.
double frmAnalogClock::settingNumber(const QString& key, double def, double low, double high) const
{
    const double v = vb::Val(setting(key, QString::number(def)));
    return std::isfinite(v) && v >= low && v <= high ? v : def;
}

qint32 frmAnalogClock::settingColor(const QString& key, qint32 def) const
{
    const double v = vb::Val(setting(key, QString::number(def)));
    // The limit is tested before rounding so that the conversion to a 64-bit integer is defined.
    // The mask then keeps 24 bits, so a stored -1 becomes 0xFFFFFF, white.
    if (!std::isfinite(v) || std::abs(v) > 9.0e15)
        return def;
    return qint32(std::int64_t(std::llround(v)) & 0xFFFFFF);
}

// Lists are filled and starting values set before the handlers that watch them are connected, so
// building the window writes nothing to the state or the settings. New widgets that have a
// starting value should keep to that order.
void frmAnalogClock::build()
{
    auto* top = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    top->setMenuBar(menu);
    QMenu* file = menu->addMenu(QStringLiteral("File"));
    mnuLoadOVHFile = file->addAction(QStringLiteral("&Load OVH File..."));
    mnuLoadOVHFile->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    file->addSeparator();
    mnuACKLExit = file->addAction(QStringLiteral("E&xit"));
    mnuACKLExit->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    mnuResize = menu->addAction(QStringLiteral("Minimize"));
    connect(mnuLoadOVHFile, &QAction::triggered, this, [this] { mnuLoadOVHFile_Click(); });
    connect(mnuACKLExit, &QAction::triggered, this, [this] { close(); });
    connect(mnuResize, &QAction::triggered, this, [this] { mnuResize_Click(); });

    // The pages scroll where the window is made smaller than they are, so that it can keep
    // clear of the main window's controls on a small screen with every control in reach.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollPages"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    top->addWidget(scroll);
    SSTab2 = new QTabWidget(scroll);

    // The three text tabs.
    const QStringList modes{QStringLiteral("Key rendering"), QStringLiteral("Fill rendering")};
    // These four tables give each element's places in CmbText. The -1 marks the date, whose format
    // list is held in CmbDateFormat and filled by DateFormatManager, so CmbText[8] stays null.
    const int formatList[3] = {0, 3, -1};
    const int fontList[3] = {6, 7, 9};
    const int sizeList[3] = {1, 4, 10};
    const int modeList[3] = {2, 5, 11};
    std::array<QGridLayout*, 3> grids{};
    std::array<QWidget*, 3> pages{};
    for (int e = 0; e < 3; ++e) {
        pages[size_t(e)] = new QWidget(SSTab2);
        auto* frame = new QGroupBox(QStringLiteral("Settings"), pages[size_t(e)]);
        (new QVBoxLayout(pages[size_t(e)]))->addWidget(frame);
        auto* g = new QGridLayout(frame);
        grids[size_t(e)] = g;
        QComboBox* format = nullptr;
        if (formatList[e] >= 0) {
            format = list(frame);
            CmbText[size_t(formatList[e])] = format;
        } else {
            CmbDateFormat = format = list(frame);
        }
        CmbText[size_t(fontList[e])] = list(frame);
        CmbText[size_t(fontList[e])]->setInsertPolicy(QComboBox::InsertAlphabetically);
        CmbText[size_t(sizeList[e])] = list(frame);
        CmbText[size_t(modeList[e])] = list(frame, modes);
        picTextColor[size_t(e)] = new ColorSwatch(frame);
        picTextColor[size_t(e)]->setToolTip(QStringLiteral("Current Item Text Color"));
        cmdColor[size_t(e)] = new QPushButton(QStringLiteral("..."), frame);
        sldText[size_t(e)] = new QSlider(Qt::Horizontal, frame);
        sldText[size_t(e)]->setRange(0, 100);
        sldText[size_t(e)]->setPageStep(10);
        // add() moves the row on by itself: its five calls fill rows 0 to 4 and the key slider
        // takes row 5. Rows 7 and 8 are filled further down with the clock's time offset and the
        // date's separator and editor button, which is why row 9 takes the stretch.
        int row = 0;
        auto add = [&](const char* label, QWidget* w, QWidget* extra = nullptr) {
            g->addWidget(new QLabel(QLatin1String(label), frame), row, 0);
            g->addWidget(w, row, 1);
            if (extra)
                g->addWidget(extra, row, 2);
            ++row;
        };
        add("Format", format);
        add("Font Name", CmbText[size_t(fontList[e])]);
        add("Font Size", CmbText[size_t(sizeList[e])]);
        add("Mode", CmbText[size_t(modeList[e])]);
        add("Color", picTextColor[size_t(e)], cmdColor[size_t(e)]);
        // The key scale: "0%" and "100%" just under the slider's two ends.
        auto* key = new QVBoxLayout;
        key->setSpacing(0);
        key->addWidget(sldText[size_t(e)]);
        auto* scale = new QHBoxLayout;
        scale->addWidget(new QLabel(QStringLiteral("0%"), frame));
        scale->addStretch(1);
        scale->addWidget(new QLabel(QStringLiteral("100%"), frame));
        key->addLayout(scale);
        g->addWidget(new QLabel(QStringLiteral("Key"), frame), row, 0, Qt::AlignTop);
        g->addLayout(key, row, 1);
        // Rows keep together at the top however tall the tab is.
        g->setRowStretch(9, 1);
    }
    CmbText[0]->addItems(
        {"No Temperature", "#C", "#oC", "# (Celsius)", "#F", "#oF", "# (Fahrenheit)", "#o(Celsius)", "#o(Fehrenheit)"});
    for (int i = 0; i < CmbText[0]->count(); ++i)
        CmbText[0]->setItemData(i, i);
    // The item data, not the position, goes into the item's format bytes. The clock codes have no
    // 1, so from the second entry on they run one ahead: "HH:MM" is at position 2 and has code 3.
    const int clockCodes[8] = {0, 2, 3, 4, 5, 6, 7, 8};
    CmbText[3]->addItems({"No Clock", "HH:MM:SS", "HH:MM", "hh:MM:SS AM", "hh:MM AM", "hh:MM:SS (12-Hour)",
                          "hh:MM (12-Hour)", "hh.MM (24-Hour)"});
    for (int i = 0; i < 8; ++i)
        CmbText[3]->setItemData(i, clockCodes[i]);
    // The digital clock's time offset and the date's separator and editor.
    {
        // The layout's parent widget is the "Settings" group box made in the loop above, so the
        // extra controls get the same parent as the rest of their tab.
        QWidget* frame = grids[1]->parentWidget();
        cmbDCTimeOffsetFlag = list(frame);
        cmbDCTimeOffsetFlag->setEditable(true);
        // The item data is the flag stored in the offset record: 0 for plus, 1 for minus.
        // UpdateTimeOffsets() reads it from both sign lists.
        cmbDCTimeOffsetFlag->addItem(QStringLiteral("+"), 0);
        cmbDCTimeOffsetFlag->addItem(QStringLiteral("-"), 1);
        txtDCTimeOffset = {new TwoDigitSpinBox(0, 12, frame), new TwoDigitSpinBox(0, 59, frame)};
        auto* row = new QHBoxLayout;
        row->addWidget(cmbDCTimeOffsetFlag);
        row->addWidget(new QLabel(QStringLiteral("H"), frame));
        row->addWidget(txtDCTimeOffset[0]);
        row->addWidget(new QLabel(QStringLiteral(":"), frame));
        row->addWidget(txtDCTimeOffset[1]);
        row->addWidget(new QLabel(QStringLiteral("M"), frame));
        grids[1]->addWidget(new QLabel(QStringLiteral("Time Offset"), frame), 7, 0);
        grids[1]->addLayout(row, 7, 1, 1, 2);
        QWidget* dateFrame = grids[2]->parentWidget();
        CmbText[12] = list(dateFrame);
        Command1 = new QPushButton(QStringLiteral("Format Editor ..."), dateFrame);
        grids[2]->addWidget(new QLabel(QStringLiteral("Separator "), dateFrame), 7, 0);
        grids[2]->addWidget(CmbText[12], 7, 1);
        grids[2]->addWidget(Command1, 8, 1);
    }

    // The analog clock tab.
    auto* analog = new QWidget(SSTab2);
    SSTab1 = new QTabWidget(analog);
    (new QVBoxLayout(analog))->addWidget(SSTab1);
    auto* settingsPage = new QWidget(SSTab1);
    auto* settingsLayout = new QVBoxLayout(settingsPage);
    auto* face = new QGroupBox(QStringLiteral("Clock Face"), settingsPage);
    auto* fg = new QGridLayout(face);
    cmbAnalogFormat = list(face, {"No Hands", "Hours and Minutes", "Hours, Minutes and Seconds"});
    // Lets through digits of any number, including none. The limit of 255 is applied later by
    // boxByte().
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    txtRaduis = new QLineEdit(face);
    txtRaduis->setValidator(digits);
    txtOffset = new QLineEdit(face);
    txtOffset->setValidator(digits);
    cmbACLKTimeOffsetFlag = list(face);
    cmbACLKTimeOffsetFlag->setEditable(true);
    cmbACLKTimeOffsetFlag->addItem(QStringLiteral("+"), 0);
    cmbACLKTimeOffsetFlag->addItem(QStringLiteral("-"), 1);
    txtACLKTimeOffset = {new TwoDigitSpinBox(0, 12, face), new TwoDigitSpinBox(0, 59, face)};
    optCreateOVHFile = new QCheckBox(QStringLiteral("Create OVH File"), face);
    fg->addWidget(new QLabel(QStringLiteral("Format"), face), 0, 0);
    fg->addWidget(cmbAnalogFormat, 0, 1, 1, 5);
    fg->addWidget(new QLabel(QStringLiteral("Radius"), face), 1, 0);
    fg->addWidget(txtRaduis, 1, 1);
    fg->addWidget(new QLabel(QStringLiteral("Offset"), face), 1, 2);
    fg->addWidget(txtOffset, 1, 3);
    fg->addWidget(new QLabel(QStringLiteral("Time Offset"), face), 2, 0);
    fg->addWidget(cmbACLKTimeOffsetFlag, 2, 1);
    fg->addWidget(new QLabel(QStringLiteral("H"), face), 2, 2);
    fg->addWidget(txtACLKTimeOffset[0], 2, 3);
    fg->addWidget(new QLabel(QStringLiteral(":"), face), 2, 4);
    fg->addWidget(txtACLKTimeOffset[1], 2, 5);
    fg->addWidget(new QLabel(QStringLiteral("M"), face), 2, 6);
    fg->addWidget(optCreateOVHFile, 3, 0, 1, 4);
    settingsLayout->addWidget(face);
    auto* colours = new QGroupBox(QStringLiteral("Hands Color"), settingsPage);
    auto* cg = new QGridLayout(colours);
    picHoursColor = new ColorSwatch(colours);
    picMinutesColor = new ColorSwatch(colours);
    PicSecondsColor = new ColorSwatch(colours);
    Command2 = new QPushButton(QStringLiteral("Change..."), colours);
    Command4 = new QPushButton(QStringLiteral("Change..."), colours);
    Command3 = new QPushButton(QStringLiteral("Change..."), colours);
    int r = 0;
    // The button numbers do not follow the rows: Command4 belongs to the minutes and Command3 to
    // the seconds. The click connections below use the same pairing.
    for (auto [label, swatch, button] :
         {std::tuple{"Hours", picHoursColor, Command2}, std::tuple{"Minutes", picMinutesColor, Command4},
          std::tuple{"Seconds", PicSecondsColor, Command3}}) {
        cg->addWidget(new QLabel(QLatin1String(label), colours), r, 0);
        cg->addWidget(swatch, r, 1);
        cg->addWidget(button, r, 2);
        ++r;
    }
    settingsLayout->addWidget(colours);
    SSTab1->addTab(settingsPage, QStringLiteral("Settings"));

    auto* shapePage = new QWidget(SSTab1);
    auto* shape = new QVBoxLayout(shapePage);
    frameHandsOptions = new QGroupBox(QStringLiteral("Hands Source"), shapePage);
    auto* options = new QHBoxLayout(frameHandsOptions);
    optHandsShape = {new QRadioButton(QStringLiteral("OVH File"), frameHandsOptions),
                     new QRadioButton(QStringLiteral("Custom Files"), frameHandsOptions),
                     new QRadioButton(QStringLiteral("Auto Hands Generator"), frameHandsOptions)};
    for (QRadioButton* o : optHandsShape)
        options->addWidget(o);
    shape->addWidget(frameHandsOptions);
    frameOVHFile = new QGroupBox(QStringLiteral("Default Auto Hands"), shapePage);
    auto* ovh = new QHBoxLayout(frameOVHFile);
    txtOVHFile = new QLineEdit(frameOVHFile);
    txtOVHFile->setReadOnly(true);
    cmdOVHFile = new QPushButton(QStringLiteral("---"), frameOVHFile);
    ovh->addWidget(new QLabel(QStringLiteral("OVH File:"), frameOVHFile));
    ovh->addWidget(txtOVHFile);
    ovh->addWidget(cmdOVHFile);
    shape->addWidget(frameOVHFile);
    frameCustomeHands = new QGroupBox(QStringLiteral("Hands Files"), shapePage);
    auto* custom = new QGridLayout(frameCustomeHands);
    custom->addWidget(new QLabel(QStringLiteral("Hours"), frameCustomeHands), 0, 1);
    custom->addWidget(new QLabel(QStringLiteral("Minutes"), frameCustomeHands), 0, 3);
    custom->addWidget(new QLabel(QStringLiteral("Seconds"), frameCustomeHands), 0, 5);
    custom->addWidget(new QLabel(QStringLiteral("C:"), frameCustomeHands), 1, 0);
    custom->addWidget(new QLabel(QStringLiteral("L:"), frameCustomeHands), 2, 0);
    QFont black(QStringLiteral("Arial Black"));
    for (int i = 0; i < 6; ++i) {
        customBoxes[size_t(i)] = new QLineEdit(frameCustomeHands);
        customButtons[size_t(i)] = new QPushButton(QStringLiteral("---"), frameCustomeHands);
        customButtons[size_t(i)]->setFont(black);
        // Even boxes are chroma and odd ones luma. Box 3 gives hand 1 and luma 1, so its edit goes
        // to row 2, column 3 and its button to column 4.
        const int hand = i / 2;
        const int luma = i % 2;
        custom->addWidget(customBoxes[size_t(i)], 1 + luma, 1 + 2 * hand);
        custom->addWidget(customButtons[size_t(i)], 1 + luma, 2 + 2 * hand);
        connect(customButtons[size_t(i)], &QPushButton::clicked, this, [this, i] { pickCustomSet(i); });
    }
    shape->addWidget(frameCustomeHands);
    frameDefaultAutoHands = new QGroupBox(QStringLiteral("Default Auto Hands"), shapePage);
    auto* size = new QHBoxLayout(frameDefaultAutoHands);
    Slider1 = new QSlider(Qt::Horizontal, frameDefaultAutoHands);
    Slider1->setRange(1, 100);
    Slider1->setPageStep(5);
    txtPercent = new QLineEdit(frameDefaultAutoHands);
    txtPercent->setReadOnly(true);
    size->addWidget(new QLabel(QStringLiteral("Hands Size:"), frameDefaultAutoHands));
    size->addWidget(new QLabel(QStringLiteral("1%"), frameDefaultAutoHands));
    size->addWidget(Slider1);
    size->addWidget(new QLabel(QStringLiteral("100%"), frameDefaultAutoHands));
    size->addWidget(txtPercent);
    shape->addWidget(frameDefaultAutoHands);
    frameAutoHandSettings = new QGroupBox(QStringLiteral("Auto Hands Settings"), shapePage);
    auto* hs = new QGridLayout(frameAutoHandSettings);
    chkCustomizeAutoHand = new QCheckBox(QStringLiteral("Customize Auto Hands"), frameAutoHandSettings);
    hs->addWidget(chkCustomizeAutoHand, 0, 0, 1, 4);
    hs->addWidget(new QLabel(QStringLiteral("Length"), frameAutoHandSettings), 1, 1);
    hs->addWidget(new QLabel(QStringLiteral("Start Width"), frameAutoHandSettings), 1, 2);
    hs->addWidget(new QLabel(QStringLiteral("End Width"), frameAutoHandSettings), 1, 3);
    // Three lengths, then three start widths, then three end widths, each as hours, minutes,
    // seconds. Index 4 is 10: column 1, row 1, the minutes' start width, with a limit of 20 where
    // lengths go to 99. ApplyHandSizes() relies on this order.
    const int design[9] = {61, 87, 97, 14, 10, 6, 6, 4, 2};
    const char* const rows[3] = {"Hours:", "Minutes:", "Seconds:"};
    for (int i = 0; i < 9; ++i) {
        const int column = i / 3;
        handSizes[size_t(i)] = new SizeSpinBox(1, column == 0 ? 99 : 20, design[i], frameAutoHandSettings);
        hs->addWidget(handSizes[size_t(i)], 2 + i % 3, 1 + column);
        connect(handSizes[size_t(i)], &QSpinBox::valueChanged, this, [this] { ApplyHandSizes(); });
    }
    for (int i = 0; i < 3; ++i)
        hs->addWidget(new QLabel(QLatin1String(rows[i]), frameAutoHandSettings), 2 + i, 0);
    shape->addWidget(frameAutoHandSettings);
    shape->addStretch();
    SSTab1->addTab(shapePage, QStringLiteral("Hands Shape"));

    // The tab order differs from the element order: the analog clock stands third, so the date is
    // element 2 but tab 3. ShowHidePanel() counts by tab.
    SSTab2->addTab(pages[0], QStringLiteral("Temperature"));
    SSTab2->addTab(pages[1], QStringLiteral("Digital Clock"));
    SSTab2->addTab(analog, QStringLiteral("Analog Clock"));
    SSTab2->addTab(pages[2], QStringLiteral("Date"));

    // Handlers.
    for (int i = 0; i < 13; ++i)
        if (QComboBox* c = CmbText[size_t(i)])
            connect(c, &QComboBox::currentIndexChanged, this, [this, i] { CmbText_Click(i); });
    for (int e = 0; e < 3; ++e) {
        connect(cmdColor[size_t(e)], &QPushButton::clicked, this, [this, e] { cmdColor_Click(e); });
        connect(sldText[size_t(e)], &QSlider::valueChanged, this, [this, e] { sldText_Change(e); });
        QSlider* slider = sldText[size_t(e)];
        connect(slider, &QSlider::sliderMoved, this,
                [slider](int v) { slider->setToolTip(QString::number(v) + QLatin1Char('%')); });
    }
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmbAnalogFormat, &QComboBox::currentIndexChanged, this, [this] { cmbAnalogFormat_Click(); });
    connect(txtRaduis, &QLineEdit::textChanged, this, [this] { txtRaduis_Change(); });
    connect(txtOffset, &QLineEdit::textChanged, this, [this] { txtOffset_Change(); });
    // The sign lists are editable, so typing is watched as well as choosing: typed text can change
    // without the current index changing.
    for (QComboBox* c : {cmbACLKTimeOffsetFlag, cmbDCTimeOffsetFlag}) {
        connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateTimeOffsets(); });
        connect(c, &QComboBox::editTextChanged, this, [this] { UpdateTimeOffsets(); });
    }
    for (QSpinBox* b : {txtACLKTimeOffset[0], txtACLKTimeOffset[1], txtDCTimeOffset[0], txtDCTimeOffset[1]})
        connect(b, &QSpinBox::valueChanged, this, [this] { UpdateTimeOffsets(); });
    connect(optCreateOVHFile, &QCheckBox::stateChanged, this, [this] { optCreateOVHFile_Click(); });
    connect(chkCustomizeAutoHand, &QCheckBox::stateChanged, this, [this] { chkCustomizeAutoHand_Click(); });
    connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_Change(); });
    // toggled also fires for the button being switched off, so only the one switched on runs the
    // handler. This also makes setChecked() from code act like a click.
    for (int i = 0; i < 3; ++i)
        connect(optHandsShape[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optHandsShape_Click(i);
        });
    connect(cmdOVHFile, &QPushButton::clicked, this, [this] { cmdOVHFile_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { handColor_Click(picHoursColor, "picHoursColor"); });
    connect(Command4, &QPushButton::clicked, this, [this] { handColor_Click(picMinutesColor, "picMinutesColor"); });
    connect(Command3, &QPushButton::clicked, this, [this] { handColor_Click(PicSecondsColor, "PicSecondsColor"); });
    picHoursColor->onDoubleClick = [this] { handColor_Click(picHoursColor, QStringLiteral("picHoursColor")); };
    picMinutesColor->onDoubleClick = [this] { handColor_Click(picMinutesColor, QStringLiteral("picMinutesColor")); };
    PicSecondsColor->onDoubleClick = [this] { handColor_Click(PicSecondsColor, QStringLiteral("PicSecondsColor")); };
    scroll->setWidget(SSTab2);
    // At its own size the window shows the pages whole, without scroll bars.
    const QMargins m = top->contentsMargins();
    resize(SSTab2->sizeHint().width() + m.left() + m.right(),
           SSTab2->sizeHint().height() + m.top() + m.bottom() + menu->sizeHint().height());
}

// Fills the widgets from the settings and the state from the widgets, in numbered steps whose
// order matters. FormLoaded stays false until the end, which makes ShowHidePanel() and
// AttachClock() do nothing in the meantime.
void frmAnalogClock::Form_Load()
{
    FormLoaded = false;
    // 1, 2, 3.
    NormalHeight = height() * kTwips;
    DateFormatManager = new clsDateFotmatManager(clsDateFormatter(), this);
    connect(DateFormatManager, &clsDateFotmatManager::DateFormatChange, this,
            [this](const QString& format, const QString&) {
                s_.DateItem.DateFormat = format;
                // Index 8 has no list and no case of its own in CmbText_Click(), so this call does
                // just the last part: refreshing the date if it is chosen and a pane is shown.
                CmbText_Click(8);
            });
    const CustomHandsBoxes boxes = LoadCustomHandsSettings(s_);
    // Chroma then luma for each hand, the same order as customBoxes.
    const QString values[6] = {boxes.hours,     boxes.hours_L, boxes.minutes,
                               boxes.minutes_L, boxes.seconds, boxes.seconds_L};
    for (int i = 0; i < 6; ++i)
        customBoxes[size_t(i)]->setText(values[i]);
    // 4 to 7: text colours and key levels.
    for (int e = 0; e < 3; ++e) {
        TextLogoItem& it = item(e);
        it.Color = settingColor(QLatin1String(kColorKeys[e]), 16711680);
        sldText[size_t(e)]->setValue(int(settingNumber(QLatin1String(kKeyKeys[e]), 100, 0, 100)));
        // Set outright because setValue() reports only a change: a stored level equal to the
        // slider's present value would not reach the item through sldText_Change().
        it.KeyLevel = sldText[size_t(e)]->value();
        picTextColor[size_t(e)]->setColor(it.Color);
    }
    // 8.
    InitTextPanel();
    // 9. Position, in twips, on the owner's screen.
    const QScreen* shownOn =
        parentWidget() && parentWidget()->screen() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect screen = shownOn ? shownOn->geometry() : QRect();
    const double screenW = double(screen.width()) * kTwips;
    const double screenH = double(screen.height()) * kTwips;
    // By default the window's right edge is at the screen's right edge and its bottom at half the
    // screen's height. For a 400 by 500 window on a 1920 by 1080 screen at the origin, that is
    // 1520 * 15 = 22800 twips from the left and 8100 - 7500 = 600 from the top.
    const double defaultLeft = screen.left() * kTwips + screenW - width() * kTwips;
    const double defaultTop = screen.top() * kTwips + std::floor(std::round(screenH) / 2) - height() * kTwips;
    const double left = settingNumber(QStringLiteral("frmACLKLeft"), defaultLeft, -1e7, 1e7);
    const double topEdge = settingNumber(QStringLiteral("frmACLKTop"), defaultTop, -1e7, 1e7);
    // A stored place off every screen (a screen since removed, a hand-edited value) gives the default.
    bool onScreen = false;
    const QRect placed(int(left / kTwips), int(topEdge / kTwips), width(), height());
    for (const QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->geometry().intersects(placed);
    forms::moveFrameTo(*this, onScreen ? placed.topLeft() : QPoint(int(defaultLeft / kTwips), int(defaultTop / kTwips)),
                       parentWidget());
    // The default puts a tall window's top above a short screen.
    forms::keepInsideWorkArea(*this);
    // The window does not open over the main window's controls a clock logo
    // is made with, where the screen has room; until the user moves it, it
    // keeps clear of them as the main window is shown, moved and resized.
    if (parentWidget()) {
        placingClear_ = true;
        // The owner's own moves and any of its controls moving, shown or hidden (a zoom, a
        // page, a standard) place it again.
        qApp->installEventFilter(this);
        placeClearOfOwnerControls();
    }
    // 10, 11.
    SSTab1->setCurrentIndex(0);
    SSTab2->setCurrentIndex(0);
    // A slider, list or radio button reports only a change, so where the wanted value is already
    // there the handler is called directly. The same pattern is used below for the clock format
    // and the hands source.
    if (Slider1->value() == 100)
        Slider1_Change();
    else
        Slider1->setValue(100);
    // 12 to 14.
    picHoursColor->setColor(settingColor(QStringLiteral("picHoursColor"), 0));
    picMinutesColor->setColor(settingColor(QStringLiteral("picMinutesColor"), 16711680));
    PicSecondsColor->setColor(settingColor(QStringLiteral("PicSecondsColor"), 65535));
    if (!s_.AnalogClock)
        s_.AnalogClock = std::make_shared<clsAnalogClock>();
    // The slider was set before the clock record was sure to exist, and Slider1_Change() skips a
    // missing record, so the ratio is copied here.
    s_.AnalogClock->Ratio = std::int16_t(Slider1->value());
    ApplyHandColors();
    // 15 to 17.
    const int format = int(settingNumber(QStringLiteral("ACLKFormat"), 1, 0, 2));
    if (cmbAnalogFormat->currentIndex() == format)
        cmbAnalogFormat_Click();
    else
        cmbAnalogFormat->setCurrentIndex(format);
    const int radius = int(settingNumber(QStringLiteral("ACLKRaduis"), 128, 0, 255));
    const int offset = int(settingNumber(QStringLiteral("ACLKOffset"), 24, 0, 255));
    txtRaduis->setText(QString::number(radius));
    // Called outright in case setText() found the same text and reported nothing. A second run
    // just stores the same byte again.
    txtRaduis_Change();
    txtOffset->setText(QString::number(offset));
    txtOffset_Change();
    // 18.
    cmbACLKTimeOffsetFlag->setCurrentIndex(0);
    cmbDCTimeOffsetFlag->setCurrentIndex(0);
    // Time offsets are not kept in the settings: a new window starts at plus 00:00 and writes that
    // to both the analog and the digital record.
    UpdateTimeOffsets();
    // 19. The hands file is named at 22 and read there, once.
    s_.AnalogClock->AutoHandsFile.clear();
    const int source = rememberedHandsSource(s_);
    if (optHandsShape[size_t(source)]->isChecked())
        optHandsShape_Click(source);
    else
        optHandsShape[size_t(source)]->setChecked(true);
    // 20, 21.
    optCreateOVHFile->setChecked(settingNumber(QStringLiteral("CreateOVHFile"), 0, 0, 1) == 1);
    optCreateOVHFile_Click();
    chkCustomizeAutoHand->setChecked(settingNumber(QStringLiteral("AutoHandsSettings"), 0, 0, 1) == 1);
    chkCustomizeAutoHand_Click();
    // 22 to 24.
    txtOVHFile->setText(setting(QStringLiteral("OVHFileName"), QString()));
    s_.AnalogClock->AutoHandsFile = txtOVHFile->text();
    // A remembered hands file source gets its file's hands; a file that cannot
    // be read says why once and leaves the generator making them.
    if (source == HandsShapeOvhFile && !txtOVHFile->text().isEmpty() && !GetHandsData(txtOVHFile->text()))
        optHandsShape[HandsShapeGenerator]->setChecked(true);
    // The nine hand sizes have no stored values, so this copies the starting figures from build()
    // into the clock record.
    ApplyHandSizes();
    FormLoaded = true;
}

// Fills and selects the text lists; each selection passes through CmbText_Click() and so reaches
// the text items. It runs after the colours are loaded. Selecting position 1, fill rendering, for
// each mode leaves those colours alone, where key rendering would set them to 0.
void frmAnalogClock::InitTextPanel()
{
    // 1, 2. The size and separator lists.
    const QStringList sizes = [] {
        QStringList l{QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")};
        // Three words and then the numbers from 3 make position and number agree: position 17
        // holds "17", which is the default. There are 65 entries, so the last position is 64.
        for (int n = 3; n <= 64; ++n)
            l << QString::number(n);
        return l;
    }();
    {
        // The first item added to an empty list becomes current and is reported. Unblocked, that
        // would run CmbText_Click() and save size position 0 over the stored one before it is read
        // below.
        const QSignalBlocker b1(CmbText[1]), b4(CmbText[4]), b10(CmbText[10]), b12(CmbText[12]);
        for (int i : {1, 4, 10})
            CmbText[size_t(i)]->addItems(sizes);
        CmbText[12]->addItems({"/", "\\", "-", ",", ".", ";", " "});
    }
    // 3. Selections run their handling even when the position is the current one.
    auto select = [this](int index, int position) {
        QComboBox* c = CmbText[size_t(index)];
        if (c->currentIndex() == position)
            CmbText_Click(index);
        else
            c->setCurrentIndex(position);
    };
    // A stored position beyond the list gives the default.
    auto sizePosition = [&](int e) {
        return int(vb::RoundHalfEven(settingNumber(QLatin1String(kSizeKeys[e]), 17, 0, double(sizes.size() - 1))));
    };
    select(0, 2);
    select(1, sizePosition(0));
    select(2, 1);
    select(3, 1);
    select(4, sizePosition(1));
    select(5, 1);
    select(12, 0); // no date list bound yet: changes nothing
    select(10, sizePosition(2));
    select(11, 1);
    // 4, 5. The date list, with the stored separator (one not in the list gives "/").
    DateFormatManager->setCombBox(CmbDateFormat);
    QString separator = setting(QStringLiteral("DateSperator"), QStringLiteral("/"));
    if (CmbText[12]->findText(separator) < 0)
        separator = QStringLiteral("/");
    {
        // Blocked so that showing the separator does not also run the handler, which would apply
        // and save it. The one call after this block applies it.
        const QSignalBlocker block(CmbText[12]);
        CmbText[12]->setCurrentIndex(CmbText[12]->findText(separator));
    }
    DateFormatManager->ChangeSperator(CmbText[12]->currentText());
    // 6, 7. The fonts in alphabetical order, each with its catalogue number; an
    // empty catalogue leaves the lists empty and selects nothing.
    std::vector<std::pair<QString, int>> fonts;
    if (s_.FontManager) {
        if (const orvanetalun::clsFontsPtr catalogue = s_.FontManager->Fonts()) {
            for (const auto& font : *catalogue)
                if (font)
                    fonts.emplace_back(font->FullName(), int(font->SerialNumber()));
        }
    }
    // The sort ignores case, and being stable it keeps names that differ only in case in catalogue
    // order.
    std::stable_sort(fonts.begin(), fonts.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    for (int i : {6, 7, 9}) {
        QComboBox* c = CmbText[size_t(i)];
        {
            // Adding the first font would select and report it for a half-filled list. After the
            // block position 0 is already current, so select() calls CmbText_Click() directly and
            // the font is applied once.
            const QSignalBlocker block(c);
            for (const auto& [name, serial] : fonts)
                c->addItem(name, serial);
        }
        if (c->count() > 0)
            select(i, 0);
    }
}

// Gives the state a new clock record when the window is open and there is none, then fills it from
// the widgets. The handlers are called directly because no widget changes here and so no signal
// would come. With a record present, or during loading, it does nothing.
void frmAnalogClock::AttachClock()
{
    if (s_.AnalogClock || !FormLoaded)
        return;
    s_.AnalogClock = std::make_shared<clsAnalogClock>();
    s_.AnalogClock->Ratio = std::int16_t(Slider1->value());
    ApplyHandColors();
    cmbAnalogFormat_Click();
    txtRaduis_Change();
    txtOffset_Change();
    // Puts the checked source's handling through again for the new record. It comes before the
    // hands file name and the sizes are copied in.
    for (int i = 0; i < int(optHandsShape.size()); ++i)
        if (optHandsShape[size_t(i)]->isChecked())
            optHandsShape_Click(i);
    optCreateOVHFile_Click();
    chkCustomizeAutoHand_Click();
    s_.AnalogClock->AutoHandsFile = txtOVHFile->text();
    ApplyHandSizes();
}

// Works out a place where the window covers none of the host's listed controls, and moves or
// shrinks it there. It runs on loading, on showing and whenever eventFilter() sees the owner
// change. placing_ stops a call that arrives during its own resize and move from starting again.
void frmAnalogClock::placeClearOfOwnerControls()
{
    QWidget* owner = parentWidget();
    if (!placingClear_ || !owner || placing_)
        return;
    // The frame as the window manager made it; until it has, the owner's stands in for it.
    const QMargins m = forms::frameMargins(*this, owner);
    const QSize frame(m.left() + m.right(), m.top() + m.bottom());
    // A window framed after it was placed stands off its place by the frame's margins: not the user.
    const QPoint corner = forms::frameNow(*this).topLeft();
    if (!placedFrame_.isNull()) {
        const QPoint moved = corner - placedFrame_.topLeft();
        // A difference within the frame's margins is put down to the frame being added. With
        // margins adding up to 2 across and 32 down, a window 30 pixels lower than its place still
        // counts as placed, while 40 lower means the user moved it, which ends the placing for
        // good.
        if (std::abs(moved.x()) > frame.width() || std::abs(moved.y()) > frame.height()) {
            placingClear_ = false; // moved by the user
            qApp->removeEventFilter(this);
            return;
        }
    }
    const QList<QRect> controls = host_.clockLogoControls();
    const QScreen* screen = owner->screen();
    if (controls.isEmpty() || !screen)
        return;
    // Noted once, at the first placing. Later rounds start from this size and not from a shrunken
    // one, so the window grows back when there is room again.
    if (ownSize_.isEmpty())
        ownSize_ = size();
    ++placesWorkedOut_;
    // Placed at its own size, where that is clear; else made smaller, down to a size that
    // still shows a usable part of a page (the pages scroll).
    const QRect outer(placedFrame_.isNull() ? corner : placedFrame_.topLeft(), ownSize_ + frame);
    const QRect area = screen->availableGeometry();
    QRect place = forms::placedClearOf(outer, area, controls);
    const bool covers =
        std::any_of(controls.begin(), controls.end(), [&](const QRect& c) { return place.intersects(c); });
    if (covers) {
        const QSize least = QSize(kLeastWidth, kLeastHeight).expandedTo(minimumSize()) + frame;
        // An empty result means no smaller size is clear either; the place found at the window's
        // own size is then used, although it covers a control.
        if (const QRect shrunk = forms::shrunkClearOf(outer, least, area, controls); !shrunk.isEmpty())
            place = shrunk;
    }
    placing_ = true;
    // place includes the frame but resize() takes the size without it, so the margins come off
    // first.
    if (place.size() - frame != size())
        resize(place.size() - frame);
    forms::moveFrameTo(*this, place.topLeft(), owner);
    placing_ = false;
    // Kept for the next call, which compares the window's actual corner with it to tell whether
    // the user has moved the window.
    placedFrame_ = place;
    // Placed before its frame was made, it is placed again by the frame once that is known.
    if (isVisible() && m != forms::frameMargins(*this, nullptr)) {
        // The wait may outlast the window, which is destroyed on closing, so the callback holds a
        // QPointer and does nothing once that is null.
        QPointer<frmAnalogClock> self(this);
        forms::whenFramed(*this, [self] {
            if (self)
                self->placeClearOfOwnerControls();
        });
    }
}

// Installed on the application, so it sees the events of all its objects; the flag and the event
// type are tested first to let the rest through quickly. It just watches: each event goes on to
// the base class and none is swallowed here.
bool frmAnalogClock::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (placingClear_
        && (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize
            || type == QEvent::LayoutRequest)) {
        QWidget* owner = parentWidget();
        if (!owner || !owner->isVisible() || !isVisible()) {
            // The owner hidden or going: nothing to keep clear of. This window hidden: placed
            // when it is shown (showEvent), as a place worked out now would be again then.
        } else if (watched == owner) {
            if (type != QEvent::Hide)
                placeClearOfOwnerControls();
        } else if (auto* w = qobject_cast<QWidget*>(watched);
                   w && owner && !w->isWindow() && w->window() == owner && !replacePending_) {
            // Once for all the controls a change of the view moves.
            replacePending_ = true;
            // Queued, so the placing runs after the present burst of events, when the controls
            // have settled. Owner events are handled at once above, but a page change may move
            // dozens of controls. With this window as the context object, the call is dropped if
            // the window is destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before placing, so a control that moves from here on can queue
                    // another round. Visibility is tested again because the window may have been
                    // hidden since the call was queued.
                    replacePending_ = false;
                    if (isVisible())
                        placeClearOfOwnerControls();
                },
                Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmAnalogClock::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeClearOfOwnerControls();
}

// Lets go of the date manager and remembers the window's place. Form_Load() reads the same two
// keys back.
void frmAnalogClock::closeEvent(QCloseEvent* event)
{
    if (DateFormatManager) {
        // The manager is unbound from the list first, then left to be deleted by the event loop.
        // The null pointer makes AddCustomFormat() and the separator's handling do nothing from
        // here on.
        DateFormatManager->setCombBox(nullptr);
        DateFormatManager->deleteLater();
        DateFormatManager = nullptr;
    }
    // A minimized window's corner is not a place to reopen at, so the values saved earlier are
    // kept.
    if (!isMinimized()) {
        const QPoint corner = forms::frameNow(*this).topLeft();
        save(QStringLiteral("frmACLKLeft"), QString::number(corner.x() * kTwips));
        save(QStringLiteral("frmACLKTop"), QString::number(corner.y() * kTwips));
    }
    event->accept();
}

// The flags follow the tabs: temperature, digital clock, analog clock, date. 1 shows a tab, 0
// hides it and another number leaves it as it is, so {1, 0, 2, 0} shows the first, hides the
// second and fourth and does not touch the third.
void frmAnalogClock::ShowHidePanel(const std::array<int, 4>& flags)
{
    if (!FormLoaded)
        return;
    for (int i = 0; i < 4; ++i) {
        if (flags[size_t(i)] == 1)
            SSTab2->setTabVisible(i, true);
        else if (flags[size_t(i)] == 0)
            SSTab2->setTabVisible(i, false);
    }
}

void frmAnalogClock::AddCustomFormat(const QString& format)
{
    if (DateFormatManager)
        DateFormatManager->AddCustomDateFormat(format);
}

// One handler for all the text lists. The index gives the element through elementOf() and the kind
// of setting through the switch; the item is updated and, at the end, its picture refreshed if the
// element is chosen and a pane is shown.
void frmAnalogClock::CmbText_Click(int index)
{
    const int e = elementOf(index);
    const bool paneShown = TextElements(s_, host_).anyPaneShown();
    TextLogoItem& it = item(e);
    // Index 8 comes from the date manager's signal and has no list here. c is then null, which is
    // harmless because that index reaches only the default case.
    QComboBox* c = index == 8 ? nullptr : CmbText[size_t(index)];
    switch (index) {
    case 0:
    // Two bytes, a zero and then the code from the item data: "#F", at position 4, gives 00 04.
    // The mode bytes below have the same form.
    case 3: it.FormatBytes = QByteArray(1, '\0') + char(c->currentData().toInt() & 0xFF); break;
    case 1:
    case 4:
    case 10:
        // The item gets the text while the settings get the position, which is what
        // InitTextPanel() reads back.
        it.FontSize = c->currentText();
        save(QLatin1String(kSizeKeys[e]), QString::number(c->currentIndex()));
        break;
    case 2:
    case 5:
    case 11: {
        // With nothing selected the index is -1, which is taken as 0, key rendering.
        const int mode = std::max(0, c->currentIndex());
        it.ModeBytes = QByteArray(1, '\0') + char(mode);
        const bool fill = mode == 1;
        cmdColor[size_t(e)]->setEnabled(fill);
        picTextColor[size_t(e)]->setEnabled(fill);
        // Key rendering takes no colour, so swatch and item go to 0 and the colour controls are
        // disabled. The stored colour is not overwritten and is read again at the next load. Going
        // back to fill rendering only enables the controls; it does not bring the colour back.
        if (!fill) {
            picTextColor[size_t(e)]->setColor(0);
            it.Color = 0;
            host_.changeTextColor(e);
        }
        break;
    }
    case 6:
    case 7:
    case 9: {
        const int serial = c->currentData().toInt();
        // The list's own text stands unless the serial number is found in the catalogue, which
        // then supplies the full name and the PostScript name. Serial 0 is also what an entry
        // without data gives, so it is not looked up.
        it.FontName = c->currentText();
        if (serial != 0 && s_.FontManager) {
            if (const orvanetalun::clsFontsPtr fonts = s_.FontManager->Fonts()) {
                for (const auto& font : *fonts) {
                    if (font && font->SerialNumber() == serial) {
                        it.FontName = font->FullName();
                        it.PostscriptName = font->PostscriptName();
                        break;
                    }
                }
            }
        }
        break;
    }
    case 12:
        // Without a bound list nothing is applied or saved, so the early select(12, 0) in
        // InitTextPanel() cannot overwrite the stored separator. This case returns without
        // reaching the refresh at the end.
        if (DateFormatManager && DateFormatManager->CombBox()) {
            DateFormatManager->ChangeSperator(c->currentText());
            save(QStringLiteral("DateSperator"), c->currentText());
        }
        return;
    default: break;
    }
    const bool chosen = e == 0 ? s_.TextChoosen[0] : e == 1 ? s_.TextChoosen[1] : s_.DateChoosen;
    if (chosen && paneShown)
        host_.refreshTextElement(e);
}

void frmAnalogClock::cmdColor_Click(int e)
{
    CD1.setFlags(1);
    // The dialog starts from the swatch's colour. There is no early return after a failure: the
    // colour CD1 then holds is applied, saved and passed to the host.
    CD1.setColor(picTextColor[size_t(e)]->color());
    CD1.setCancelError(false);
    try {
        CD1.showColor();
    } catch (const vb::VbError& err) {
        qCDebug(lcStudioClocks) << "frmAnalogClock::cmdColor_Click: showColor failed:" << err.what();
    }
    picTextColor[size_t(e)]->setColor(CD1.color());
    TextLogoItem& it = item(e);
    // Read back from the swatch, which has cut it to 24 bits, so item, settings and swatch agree.
    it.Color = picTextColor[size_t(e)]->color();
    save(QLatin1String(kColorKeys[e]), QString::number(it.Color));
    ColorToYCbCr(it);
    host_.changeTextColor(e);
}

// Runs for each change of value, not just when the slider is let go, and saves each time. Unlike
// the list handler it does not ask the host for a refresh.
void frmAnalogClock::sldText_Change(int e)
{
    item(e).KeyLevel = sldText[size_t(e)]->value();
    save(QLatin1String(kKeyKeys[e]), QString::number(sldText[size_t(e)]->value()));
    sldText[size_t(e)]->setToolTip(QString::number(sldText[size_t(e)]->value()) + QLatin1Char('%'));
}

void frmAnalogClock::cmbAnalogFormat_Click()
{
    // The index is tested because -1, for no selection, would turn into 255 in the byte.
    if (s_.AnalogClock && cmbAnalogFormat->currentIndex() >= 0)
        s_.AnalogClock->ClockFormat = std::uint8_t(cmbAnalogFormat->currentIndex());
}

namespace {

// The byte of a radius or offset box; empty above 255.
std::optional<std::uint8_t> boxByte(const QLineEdit* box)
{
    const double v = vb::Val(box->text());
    // Large numbers are turned away before CInt has to convert them. 255.4 rounds to 255 and
    // passes; 255.5 gets by this test, rounds to 256 and is refused by the last one.
    if (v < 0 || v > 255.5)
        return std::nullopt;
    const int n = vb::CInt(v);
    return n <= 255 ? std::optional<std::uint8_t>(std::uint8_t(n)) : std::nullopt;
}

} // namespace

// Runs at each keystroke: typing 128 stores 1, then 12, then 128. One more digit makes the number
// too large, and both the clock and the setting keep 128 while the box shows the longer text.
void frmAnalogClock::txtRaduis_Change()
{
    const auto b = boxByte(txtRaduis);
    if (!b || !s_.AnalogClock)
        return;
    s_.AnalogClock->ClockRadius = *b;
    save(QStringLiteral("ACLKRaduis"), txtRaduis->text());
}

// Keeps the same rule as the radius: the setting is written only when the clock record took the
// value, so the two do not drift apart.
void frmAnalogClock::txtOffset_Change()
{
    const auto b = boxByte(txtOffset);
    if (!b || !s_.AnalogClock)
        return;
    s_.AnalogClock->Offset = *b;
    save(QStringLiteral("ACLKOffset"), txtOffset->text());
}

void frmAnalogClock::UpdateTimeOffsets()
{
    auto fill = [](ClockTimeOffset& o, QComboBox* sign, const std::array<QSpinBox*, 2>& boxes) {
        const int index = sign->currentIndex();
        // A typed text that is not one of the items leaves the record as it was.
        if (index < 0 || sign->currentText() != sign->itemText(index))
            return;
        // The sign is held in the flag alone and the parts stay positive: minus 02:30 is stored as
        // flag 1, hour 2, minute 30, second 0.
        o.OffsetFlag = std::uint16_t(sign->itemData(index).toInt());
        o.HourOffset = std::uint16_t(boxes[0]->value());
        o.MinuteOffset = std::uint16_t(boxes[1]->value());
        o.SecondOffset = 0;
    };
    // Both records are filled again whichever control changed, so one handler serves all six
    // controls.
    fill(s_.AnalogTimeOffset, cmbACLKTimeOffsetFlag, txtACLKTimeOffset);
    fill(s_.DigitalTimeOffset, cmbDCTimeOffsetFlag, txtDCTimeOffset);
}

void frmAnalogClock::ApplyHandSizes()
{
    if (!s_.AnalogClock)
        return;
    clsAnalogClock& c = *s_.AnalogClock;
    // The order must match the boxes made in build(): lengths, start widths, end widths, each as
    // hours, minutes, seconds. Box 4 goes to Minutes_WStart.
    double* fields[9] = {&c.Hour_Length,    &c.Minute_Length, &c.Second_Length, &c.Hours_WStart, &c.Minutes_WStart,
                         &c.Seconds_WStart, &c.Hours_WEnd,    &c.Minutes_WEnd,  &c.Seconds_WEnd};
    for (int i = 0; i < 9; ++i)
        *fields[i] = handSizes[size_t(i)]->value();
}

// The swatches are the source of the hand colours: code that changes one sets the swatch first and
// then calls this to copy all three into the clock record.
void frmAnalogClock::ApplyHandColors()
{
    if (!s_.AnalogClock)
        return;
    s_.AnalogClock->HoursColor = std::uint32_t(picHoursColor->color());
    s_.AnalogClock->MinutesColor = std::uint32_t(picMinutesColor->color());
    s_.AnalogClock->SecondsColor = std::uint32_t(PicSecondsColor->color());
}

void frmAnalogClock::chkCustomizeAutoHand_Click()
{
    const Qt::CheckState state = chkCustomizeAutoHand->checkState();
    // The half-checked state is neither yes nor no and is ignored. Without a clock record the
    // setting is not written either; the same holds for optCreateOVHFile_Click().
    if (state == Qt::PartiallyChecked || !s_.AnalogClock)
        return;
    s_.AnalogClock->AutoHandsSettings = state == Qt::Checked;
    save(QStringLiteral("AutoHandsSettings"), state == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmAnalogClock::optCreateOVHFile_Click()
{
    const Qt::CheckState state = optCreateOVHFile->checkState();
    if (state == Qt::PartiallyChecked || !s_.AnalogClock)
        return;
    s_.AnalogClock->CreateOVHFile = state == Qt::Checked;
    save(QStringLiteral("CreateOVHFile"), state == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
}

// The percentage is shown even when there is no clock to take it. It is not saved, and Form_Load()
// starts each new window at 100.
void frmAnalogClock::Slider1_Change()
{
    txtPercent->setText(QString::number(Slider1->value()) + QLatin1Char('%'));
    if (s_.AnalogClock)
        s_.AnalogClock->Ratio = std::int16_t(Slider1->value());
}

CustomHandsBoxes frmAnalogClock::customHandsBoxes() const
{
    // Positional: chroma then luma for hours, minutes and seconds, which has to agree with the box
    // numbering in build().
    return {customBoxes[0]->text(), customBoxes[1]->text(), customBoxes[2]->text(),
            customBoxes[3]->text(), customBoxes[4]->text(), customBoxes[5]->text()};
}

void frmAnalogClock::optHandsShape_Click(int index)
{
    // GetHandsData() is handed over as a callback for reading a hands file. Its result is dropped
    // here, but a failed read has by then shown its message and cleared the file box.
    selectHandsSource(s_, index, customHandsBoxes(), [this](const QString& path) { GetHandsData(path); });
    // Shows just the frames that go with the source. The generator has two, the size slider and
    // the nine hand sizes.
    frameOVHFile->setVisible(index == HandsShapeOvhFile);
    frameCustomeHands->setVisible(index == HandsShapeCustomFiles);
    frameDefaultAutoHands->setVisible(index == HandsShapeGenerator);
    frameAutoHandSettings->setVisible(index == HandsShapeGenerator);
}

void frmAnalogClock::pickCustomSet(int box)
{
    guardedHandler(kTitle, [&] {
        QLineEdit* edit = customBoxes[size_t(box)];
        // The box's present text goes in and the result is written back before all six boxes are
        // applied together, so the other five files are handed over again unchanged.
        edit->setText(PickHandBitmapFile(CD1, QLatin1String(kCustomTitles[box]), edit->text()));
        ApplyCustomHandsFiles(s_, customHandsBoxes());
    });
}

// The key is the settings name that Form_Load() reads for the same swatch, so each caller must
// pass the matching pair. As in cmdColor_Click(), the dialog's colour is applied even after a
// failure.
void frmAnalogClock::handColor_Click(ColorSwatch* swatch, const QString& key)
{
    CD1.setFlags(1);
    CD1.setColor(swatch->color());
    CD1.setCancelError(false);
    try {
        CD1.showColor();
    } catch (const vb::VbError& e) {
        qCDebug(lcStudioClocks) << "frmAnalogClock::handColor_Click: showColor failed:" << e.what();
    }
    swatch->setColor(CD1.color());
    save(key, QString::number(swatch->color()));
    ApplyHandColors();
}

// Reads a hands file and spreads its values over the widgets, returning false with a message if it
// cannot be read. In that case the colours, format, radius and offset shown stay as they were.
bool frmAnalogClock::GetHandsData(const QString& path)
{
    QString error;
    const std::optional<HandsFileData> d = loadHandsFile(s_, path, error);
    if (!d) {
        // The box names no file whose hands are not in use.
        txtOVHFile->clear();
        forms::MsgBox(error, forms::vbCritical, kTitle);
        return false;
    }
    picHoursColor->setColor(d->HoursColor);
    picMinutesColor->setColor(d->MinutesColor);
    PicSecondsColor->setColor(d->SecondsColor);
    // Needed because setColor() tells nobody, and it comes after the three swatches are set
    // because it copies from them. The format, radius and offset below reach the clock through
    // their change handlers instead, which also save the radius and offset.
    ApplyHandColors();
    cmbAnalogFormat->setCurrentIndex(d->ClockFormat);
    txtRaduis->setText(QString::number(d->ClockRadius));
    txtOffset->setText(QString::number(d->Offset));
    setWindowTitle(QStringLiteral("Analog Clock - ") + path);
    return true;
}

// Writes the hands file from what the widgets show, adding the analog time offset and the hands
// image data from the state. A missing format, or a radius or offset above 255, stops it before
// anything is written, and either kind of failure ends in one message box.
void frmAnalogClock::SaveHandsData(const QString& path)
{
    const auto radius = boxByte(txtRaduis);
    const auto offset = boxByte(txtOffset);
    QString error;
    if (cmbAnalogFormat->currentIndex() < 0 || !radius || !offset) {
        error = QStringLiteral("Error# 6 Overflow");
    } else {
        const QByteArray bytes =
            handsFileFor(std::uint8_t(cmbAnalogFormat->currentIndex()), *radius, *offset,
                         std::uint32_t(picHoursColor->color()), std::uint32_t(picMinutesColor->color()),
                         std::uint32_t(PicSecondsColor->color()), s_.AnalogTimeOffset, s_.HandsImageData);
        if (!fs::writeFileAtomically(path, bytes, &error))
            error = QStringLiteral("Error# 75 ") + error;
    }
    if (!error.isEmpty())
        forms::MsgBox(error, forms::vbCritical, kTitle);
}

void frmAnalogClock::cmdOVHFile_Click()
{
    pickHandsFile();
}

// Returns true only when a file was chosen and its hands were read; a cancelled dialog, a failed
// one and an unreadable file all give false.
bool frmAnalogClock::pickHandsFile()
{
    CD1.setCancelError(false);
    CD1.setFilter(QStringLiteral("Orvane Analog Clock Hands File|*.ovh"));
    CD1.setFilterIndex(1);
    CD1.setFlags(forms::cdlOFNHideReadOnly);
    CD1.setDialogTitle(QStringLiteral("Load OVH"));
    // Cleared so that a name left from an earlier use of CD1 cannot pass for a new choice:
    // cancelling raises no error here and is recognised by the empty name.
    CD1.setFileName(QString());
    try {
        CD1.showOpen();
    } catch (const vb::VbError& e) {
        qCDebug(lcStudioClocks) << "frmAnalogClock::pickHandsFile: showOpen failed:" << e.what();
        return false;
    }
    if (CD1.fileName().isEmpty())
        return false;
    // Set before the read, because GetHandsData() clears the box when it fails; setting it
    // afterwards would bring back the name of a file not in use.
    txtOVHFile->setText(CD1.fileName());
    save(QStringLiteral("OVHFileName"), CD1.fileName());
    return GetHandsData(CD1.fileName());
}

// Unlike the button beside the file box, the menu command also makes the file the hands source.
// Checking the radio button runs optHandsShape_Click() through its toggled signal.
void frmAnalogClock::mnuLoadOVHFile_Click()
{
    // A file that was not read chooses no source: the one chosen stays.
    if (pickHandsFile() && !optHandsShape[HandsShapeOvhFile]->isChecked())
        optHandsShape[HandsShapeOvhFile]->setChecked(true);
}

void frmAnalogClock::mnuResize_Click()
{
    // The height itself tells the state: a window loaded 500 pixels high has a NormalHeight of
    // 7500 and is rolled up to 40 pixels. Another height, such as one left by shrinking or by the
    // user, counts as rolled up, so the first click restores the full height.
    if (height() * kTwips == NormalHeight) {
        resize(width(), kRolledUpTwips / kTwips);
        mnuResize->setText(QStringLiteral("Restore"));
    } else {
        resize(width(), NormalHeight / kTwips);
        mnuResize->setText(QStringLiteral("Minimize"));
    }
}

void frmAnalogClock::Command1_Click()
{
    // The editor hands its format back through a callback that holds a QPointer, so a format
    // arriving after this window was destroyed is dropped.
    QPointer<frmAnalogClock> window(this);
    auto* editor = new frmDateFormatter([window](const QString& format) {
        if (window)
            window->AddCustomFormat(format);
    });
    editor->InitialFormat(s_.DateItem.DateFormat);
    editor->setWindowModality(Qt::ApplicationModal);
    editor->show();
}
