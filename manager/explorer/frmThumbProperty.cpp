/*
 * Builds a tabbed property window for one logo file and writes a thumbnail record into it. The
 * constructor creates the labels and colour boxes of four tabs, most labels holding a placeholder,
 * and fill later overwrites them from the record. The Logo tab stays visible, while showTab
 * decides for each of the three overlay tabs whether it is seen and whether its filler runs.
 * Without a record, fill hides those three tabs and swaps the logo details for a notice. The OK
 * button and the window's own close button both end in closeEvent, which emits unloaded once.
 */
#include "manager/explorer/frmThumbProperty.h"

#include "platform/charset/Charset.h"
#include "platform/forms/PictureBox.h"
#include "platform/vb/Vb.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Stays visible in any row that no filler writes, for example the GPI row when its code is out of
// range.
const QString kNotSelected = QStringLiteral("Logo Not Selected");

// Plain text is forced because QLabel by default guesses the format, and a file or font name
// containing tags would then be rendered as rich text.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A label that shows a colour as its background.
QLabel* colourBox(QWidget* parent)
{
    auto* box = plainLabel(QString(), parent);
    box->setFixedSize(48, 16);
    box->setFrameShape(QFrame::Box);
    // A child label normally lets its parent's background show through; without this the palette
    // colour set by setBackground would not be painted.
    box->setAutoFillBackground(true);
    return box;
}

// Red is in the lowest byte, green in the next and blue in the third; the top byte is ignored.
// 0x00FF8000 gives red 0, green 128, blue 255.
void setBackground(QLabel* box, std::int32_t colour)
{
    // Unsigned, so that a negative colour value shifts without sign extension.
    const auto c = std::uint32_t(colour);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    box->setPalette(palette);
}

QString number(int value)
{
    return QString::number(value);
}

// A details frame of titled value labels in a grid, one per row.
QGroupBox* detailsFrame(const QString& title, const QStringList& titles, QWidget* parent, QGridLayout** grid)
{
    auto* frame = new QGroupBox(title, parent);
    *grid = new QGridLayout(frame);
    // Only column 0 is filled here. The caller puts its value labels in column 1 through the
    // returned grid, so its row numbers must follow the order of the titles.
    for (int i = 0; i < titles.size(); ++i)
        (*grid)->addWidget(plainLabel(titles[i], frame), i, 0);
    return frame;
}

// "+" or "-" and three offsets separated by ":" labels.
QWidget* offsetRow(std::array<QLabel*, 4>& labels, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Label 0 is the sign and 1 to 3 are hours, minutes and seconds. The colon is added only
    // before labels 2 and 3, so the sign stands directly before the hours.
    for (int i = 0; i < 4; ++i) {
        if (i > 1)
            layout->addWidget(plainLabel(QStringLiteral(":"), row));
        labels[std::size_t(i)] = plainLabel(QString(), row);
        layout->addWidget(labels[std::size_t(i)]);
    }
    layout->addStretch();
    return row;
}

// Flag 0 means plus and 1 means minus; any other flag leaves the sign label as it was. Each number
// is padded to two digits, so flag 1 with 2, 5 and 0 reads - 02 : 05 : 00.
void fillOffset(std::array<QLabel*, 4>& labels, int flag, int hours, int minutes, int seconds)
{
    if (flag == 0)
        labels[0]->setText(QStringLiteral("+"));
    else if (flag == 1)
        labels[0]->setText(QStringLiteral("-"));
    labels[1]->setText(vb::Format(hours, QStringLiteral("00")));
    labels[2]->setText(vb::Format(minutes, QStringLiteral("00")));
    labels[3]->setText(vb::Format(seconds, QStringLiteral("00")));
}

} // namespace

// With a parent, the dialog is owned by that widget's top-level window rather than by the widget
// itself; without one it is an independent window.
frmThumbProperty::frmThumbProperty(QWidget* parent)
    : QWidget(parent ? parent->window() : nullptr, parent ? Qt::Dialog : Qt::Window)
{
    setWindowTitle(QStringLiteral("OVL Property"));
    auto* outer = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    outer->addWidget(SSTab1);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    outer->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    // "Logo"
    auto* logoPage = new QWidget(SSTab1);
    auto* logoLayout = new QHBoxLayout(logoPage);
    auto* thumbFrame = new QGroupBox(QStringLiteral("Thumbnail"), logoPage);
    Frame1 = thumbFrame;
    auto* thumbLayout = new QVBoxLayout(thumbFrame);
    // The picture box places itself by its surface, inside a holder of the canvas size.
    auto* holder = new QWidget(thumbFrame);
    holder->setFixedSize(239, 134);
    PicThumb = new forms::PictureBox(holder);
    thumbLayout->addWidget(holder);
    thumbLayout->addStretch();
    logoLayout->addWidget(thumbFrame);
    QGridLayout* grid = nullptr;
    Frame2 = detailsFrame(QStringLiteral("Logo Details"),
                          {QStringLiteral("Name:"), QStringLiteral("Top:"), QStringLiteral("Height:"),
                           QStringLiteral("Position:"), QStringLiteral("Width:"), QStringLiteral("Fade In:"),
                           QStringLiteral("Hold:"), QStringLiteral("Fade Out:"), QStringLiteral("Transparency:"),
                           QStringLiteral("GPI:"), QStringLiteral("Quick Select:")},
                          logoPage, &grid);
    // The count must equal the number of titles above, and fill writes by the same indexes: 3 is
    // Position, 4 is Width, 9 is GPI.
    for (int i = 0; i < 11; ++i) {
        lPrevInfo[std::size_t(i)] = plainLabel(kNotSelected, Frame2);
        grid->addWidget(lPrevInfo[std::size_t(i)], i, 1);
    }
    logoLayout->addWidget(Frame2);
    Label1 = plainLabel(QStringLiteral("No thumbnail info available"), logoPage);
    // Shares the page with Frame2 and is shown in its place when fill gets no record.
    Label1->hide();
    logoLayout->addWidget(Label1);
    // Pages are numbered in the order they are added, and showTab, fill and setCurrentIndex
    // address them through the Tab values, so this order and those values must agree.
    SSTab1->addTab(logoPage, QStringLiteral("Logo"));

    // "Temperature" and "Digital Clock" share their titles.
    const QStringList textTitles = {QStringLiteral("Format"),    QStringLiteral("H"),    QStringLiteral("V"),
                                    QStringLiteral("Font Size"), QStringLiteral("Mode"), QStringLiteral("Font Name"),
                                    QStringLiteral("Color")};
    // Builds one text overlay page and hands its labels back through the references. Rows 0 to 5
    // are text and row 6 is the colour box; row 7, the time offset, exists only when offset is not
    // null.
    auto textPage = [&](const QString& tab, const QString& frameTitle, std::array<QLabel*, 6>& values, QLabel*& colour,
                        std::array<QLabel*, 4>* offset) {
        auto* page = new QWidget(SSTab1);
        auto* layout = new QVBoxLayout(page);
        // A copy, so the title added for a page with an offset does not reach the other page.
        QStringList titles = textTitles;
        if (offset)
            titles << QStringLiteral("Time Offset");
        QGridLayout* g = nullptr;
        auto* frame = detailsFrame(frameTitle, titles, page, &g);
        for (int i = 0; i < 6; ++i) {
            values[std::size_t(i)] = plainLabel(kNotSelected, frame);
            g->addWidget(values[std::size_t(i)], i, 1);
        }
        colour = colourBox(frame);
        g->addWidget(colour, 6, 1);
        if (offset)
            g->addWidget(offsetRow(*offset, frame), 7, 1);
        layout->addWidget(frame);
        SSTab1->addTab(page, tab);
    };
    textPage(QStringLiteral("Temperature"), QStringLiteral("Temperature Details"), lPrevTemp, picTempColor, nullptr);
    textPage(QStringLiteral("Digital Clock"), QStringLiteral("Digital Clock Details"), lPrevDCLK, picDClock,
             &lblTimeOffset);

    // "Analog Clock"
    auto* clockPage = new QWidget(SSTab1);
    auto* clockLayout = new QVBoxLayout(clockPage);
    QGridLayout* cg = nullptr;
    auto* clockFrame = detailsFrame(QStringLiteral("Analog Clock Logo Details"),
                                    {QStringLiteral("Format"), QStringLiteral("Radius"), QStringLiteral("Offset"),
                                     QStringLiteral("Hours Color"), QStringLiteral("Minutes Color"),
                                     QStringLiteral("Seconds Color"), QStringLiteral("Time Offset")},
                                    clockPage, &cg);
    // Rows 0 to 2 hold text and rows 3 to 5 are colour boxes for the hands, all in one array. Row
    // 6 is left for the time offset.
    for (int i = 0; i < 6; ++i) {
        lPrevACLK[std::size_t(i)] = i < 3 ? plainLabel(kNotSelected, clockFrame) : colourBox(clockFrame);
        cg->addWidget(lPrevACLK[std::size_t(i)], i, 1);
    }
    // Replaces the placeholder, and so is what a new window keeps showing if fillAnalogClock meets
    // a format code outside 0 to 2.
    lPrevACLK[0]->setText(QStringLiteral("Hours, Minutes and Seconds"));
    cg->addWidget(offsetRow(lblACLKTimeOffset, clockFrame), 6, 1);
    clockLayout->addWidget(clockFrame);
    SSTab1->addTab(clockPage, QStringLiteral("Analog Clock"));

    SSTab1->setCurrentIndex(LogoTab);
}

// The numbers are fixed samples that show the layout of a format, not a measured temperature.
QString frmThumbProperty::temperatureFormatText(int code)
{
    // One ANSI byte converted to Unicode; in Windows-1252, 186 is the raised o, U+00BA.
    const QString degree = charset::fromAnsi(QByteArray(1, char(186)));
    switch (code) {
    case 0: return QStringLiteral("No temperature");
    case 1: return QStringLiteral("25C");
    case 2: return QStringLiteral("25") + degree + QStringLiteral("C");
    case 3: return QStringLiteral("25 (Celsius)");
    case 4: return QStringLiteral("73F");
    case 5: return QStringLiteral("73") + degree + QStringLiteral("F");
    case 6: return QStringLiteral("73 (Fahrenheit)");
    default: return QStringLiteral("Invalid format");
    }
}

QString frmThumbProperty::clockFormatText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("No Clock");
    case 1: return QStringLiteral("HH:MM:SS:FF");
    case 2: return QStringLiteral("HH:MM:SS");
    case 3: return QStringLiteral("HH:MM");
    default: return QStringLiteral("Invalid format");
    }
}

// Codes beyond the three named sizes are shown as the number itself, so 24 reads "24", unlike the
// other code texts, which report an invalid value.
QString frmThumbProperty::fontSizeText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Small");
    case 1: return QStringLiteral("Medium");
    case 2: return QStringLiteral("Large");
    default: return number(code);
    }
}

QString frmThumbProperty::modeText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Key Rendering");
    case 1: return QStringLiteral("Fill Rendering");
    default: return QStringLiteral("Invalid Mode");
    }
}

QString frmThumbProperty::fontNameShown(const QString& name)
{
    // The comparison is case-sensitive: "Font" counts as no choice of font, but "font" is shown as
    // it stands.
    return name.isEmpty() || name == QLatin1String("Font") ? QStringLiteral("Default Font") : name;
}

// Visibility and the result use different tests. 0 hides the tab and returns false, 1 shows it and
// returns true, and any other value shows it but returns false, so the caller leaves its labels
// untouched.
bool frmThumbProperty::showTab(Tab tab, int exists)
{
    if (exists == 0)
        SSTab1->setTabVisible(tab, false);
    else
        SSTab1->setTabVisible(tab, true);
    return exists == 1;
}

// The record is read only during the call and its pointer is not kept. A null record is allowed
// and leaves the value labels unwritten.
void frmThumbProperty::fill(const clsThumbnailInfo* info)
{
    if (!info) {
        SSTab1->setTabVisible(TemperatureTab, false);
        SSTab1->setTabVisible(DigitalClockTab, false);
        SSTab1->setTabVisible(AnalogClockTab, false);
        Frame2->hide();
        Label1->show();
        return;
    }
    const clsThumbnailInfo& r = *info;
    lPrevInfo[0]->setText(r.FileName);
    lPrevInfo[1]->setText(number(r.Logo_Top));
    lPrevInfo[2]->setText(number(r.Logo_Height));
    lPrevInfo[3]->setText(number(r.Logo_Position));
    lPrevInfo[4]->setText(number(r.Logo_Width));
    lPrevInfo[5]->setText(number(r.Logo_FadIn) + QStringLiteral(" Video Fields"));
    lPrevInfo[6]->setText(number(r.Logo_Hold) + QStringLiteral(" Video Fields"));
    lPrevInfo[7]->setText(number(r.Logo_FadeOut) + QStringLiteral(" Video Fields"));
    lPrevInfo[8]->setText(number(r.Logo_MaxLevel) + QStringLiteral("%"));
    static const char* const gpi[] = {" None", " A", " B", " C", " D"};
    // Guards the five-entry table; a code outside 0 to 4 leaves the row's earlier text. Code 2
    // gives " B".
    if (r.Logo_GPI >= 0 && r.Logo_GPI <= 4)
        lPrevInfo[9]->setText(QString::fromLatin1(gpi[r.Logo_GPI]));
    lPrevInfo[10]->setText(number(r.Logo_Quick));

    if (showTab(TemperatureTab, r.Temperature_Exists))
        fillTemperature(r);
    if (showTab(DigitalClockTab, r.DClock_Exists))
        fillDigitalClock(r);
    if (showTab(AnalogClockTab, r.ACLK_Exists))
        fillAnalogClock(r);
}

// The indexes follow textTitles: format, H, V, font size, mode, font name. The seventh title, the
// colour, has its own box.
void frmThumbProperty::fillTemperature(const clsThumbnailInfo& r)
{
    lPrevTemp[0]->setText(temperatureFormatText(r.Temperature_Format));
    lPrevTemp[1]->setText(number(r.Temperature_Horizontal));
    lPrevTemp[2]->setText(number(r.Temperature_Vertical));
    lPrevTemp[3]->setText(fontSizeText(r.Temperature_FontSize));
    lPrevTemp[4]->setText(modeText(r.Temperature_Mode));
    lPrevTemp[5]->setText(fontNameShown(r.Temperature_FontName));
    setBackground(picTempColor, r.Temperature_Color);
}

void frmThumbProperty::fillDigitalClock(const clsThumbnailInfo& r)
{
    lPrevDCLK[0]->setText(clockFormatText(r.DClock_Format));
    lPrevDCLK[1]->setText(number(r.DClock_Horizontal));
    lPrevDCLK[2]->setText(number(r.DClock_Vertical));
    lPrevDCLK[3]->setText(fontSizeText(r.DClock_FontSize));
    lPrevDCLK[4]->setText(modeText(r.DClock_Mode));
    lPrevDCLK[5]->setText(fontNameShown(r.DClock_FontName));
    setBackground(picDClock, r.DClock_Color);
    fillOffset(lblTimeOffset, r.DClock_OffsetFlag, r.DClock_HourOffset, r.DClock_MinuteOffset, r.DClock_SecondOffset);
}

// An unknown format code keeps the text already in row 0, while the remaining rows are still
// written.
void frmThumbProperty::fillAnalogClock(const clsThumbnailInfo& r)
{
    switch (r.ACLK_Format) {
    case 0: lPrevACLK[0]->setText(QStringLiteral("No Hands")); break;
    case 1: lPrevACLK[0]->setText(QStringLiteral("Hours and Minutes")); break;
    case 2: lPrevACLK[0]->setText(QStringLiteral("Hours, Minutes and Seconds")); break;
    default: break;
    }
    lPrevACLK[1]->setText(number(r.ACLK_Raduis));
    lPrevACLK[2]->setText(number(r.ACLK_OffSet));
    // Entries 3 to 5 were made by colourBox, so they take a background and no text.
    setBackground(lPrevACLK[3], r.ACLK_HourColor);
    setBackground(lPrevACLK[4], r.ACLK_MinuteColor);
    setBackground(lPrevACLK[5], r.ACLK_SecondColor);
    fillOffset(lblACLKTimeOffset, r.ACLK_OffsetFlag, r.ACLK_HourOffset, r.ACLK_MinuteOffset, r.ACLK_SecondOffset);
}

void frmThumbProperty::cmdOK_Click()
{
    close();
}

void frmThumbProperty::closeEvent(QCloseEvent* event)
{
    // Runs first so that the check below sees whether the close was accepted.
    QWidget::closeEvent(event);
    if (event->isAccepted() && !unloadSent_) {
        // Set before the signal goes out, so a receiver that closes the window again does not
        // trigger a second one.
        unloadSent_ = true;
        emit unloaded();
    }
}
