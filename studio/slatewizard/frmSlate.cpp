/*
 * Runs a two-page, modeless wizard that turns typed text into a picture for the main window. Page
 * one marks a rectangle on a grid, kept in twips in selection_; page two takes the text, font,
 * colours and alignment. Preview and Done both go through DoSlate, which draws into the host's
 * pane 0, makes a quarter-size copy in pane 1 and records the size in StudioState; Done then
 * copies out the pixels, has the masks built and imports the result. Button captions hold the
 * current page, so the click handlers test them. Colours and alignment live in StudioState and are
 * also kept in the "Slate" settings section.
 */
#include "studio/slatewizard/frmSlate.h"

#include "library/SettingsAccess.h"
#include "studio/model/StudioState.h"
#include "studio/slate/SlateChoices.h"
#include "studio/slate/SlateRender.h"

#include "library/clsOrvansRegistry.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/Text.h"
#include "platform/vb/Vb.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

using namespace slatewizard;

namespace {

// Serves both as the object name and as the key in the host's window list, where instance() looks
// for it.
const QString kWindowName = QStringLiteral("frmSlate");
// bCancel_Click compares the button's caption with this text to tell cancelling from finishing, so
// the constructor, setWiz1 and that test must share it.
const QString kCancel = QStringLiteral("Cancel");

// Red sits in the low byte and blue in the third. For example 4227327 is 0x4080FF, which gives red
// 255, green 128 and blue 64, an orange.
QColor colourOf(qint32 c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Without auto-fill a plain child widget would let its parent show through. The Button role is set
// as well because the swatches are push buttons, which don't paint themselves from Window.
void paint(QWidget* w, qint32 colour)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colourOf(colour));
    p.setColor(QPalette::Button, colourOf(colour));
    w->setPalette(p);
}

// A stored number: the decimal number at the start of the text, rounded.
qint64 storedNumber(const QString& text)
{
    return qint64(vb::RoundHalfEven(vb::Val(text)));
}

// Turns computed sizes into whole pixels. A half goes to the even neighbour, so 2.5 gives 2 and
// 3.5 gives 4, where a bare int() would cut both down.
int whole(double v)
{
    return int(vb::RoundHalfEven(v));
}

// Swatch colours from the top of each column: white, magenta, yellow, cyan, red, green, blue, black.
constexpr qint32 kSwatches[8] = {16777215, 16711935, 65535, 16776960, 255, 65280, 16711680, 0};

} // namespace

// Builds the widgets of both pages at once; setWiz1 and setWiz2 then only show and hide them.
// Settings, grid geometry and page state come from Form_Load, which has to follow, and the font
// list stays empty until LoadFonts.
frmSlate::frmSlate(StudioState& state, SlateWizardHost& host, QWidget* owner)
    : QDialog(owner, Qt::Dialog), s(state), host(host)
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("Tessaline - Slate Wizard"));
    setModal(false);
    auto* outer = new QVBoxLayout(this);

    Toolbar1 = new QWidget(this);
    auto* bar = new QHBoxLayout(Toolbar1);
    bar->setContentsMargins(0, 0, 0, 0);
    // Each word is at once the caption, the object name, the key for Toolbar1_ButtonClick and the
    // value stored in s.SlateAlign, so changing one for display would also change what is compared
    // and saved.
    const char* keys[3] = {"Left", "Center", "Right"};
    for (std::size_t i = 0; i < alignButtons.size(); ++i) {
        alignButtons[i] = new QToolButton(Toolbar1);
        alignButtons[i]->setText(QString::fromLatin1(keys[i]));
        alignButtons[i]->setObjectName(QString::fromLatin1(keys[i]));
        bar->addWidget(alignButtons[i]);
        // Captured by value, because the keys array is gone by the time a button is clicked.
        const QString key = QString::fromLatin1(keys[i]);
        connect(alignButtons[i], &QToolButton::clicked, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    cFontList = new QComboBox(Toolbar1);
    cFontList->setObjectName(QStringLiteral("cFontList"));
    cFontList->setEditable(true);
    cPointSize = new QComboBox(Toolbar1);
    cPointSize->setObjectName(QStringLiteral("cPointSize"));
    cPointSize->setEditable(true);
    for (const char* size :
         {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        cPointSize->addItem(QString::fromLatin1(size));
    bar->addWidget(cFontList, 1);
    bar->addWidget(cPointSize);
    // A combo box has no signal for losing focus, so eventFilter watches both lists and calls
    // their LostFocus methods.
    cFontList->installEventFilter(this);
    cPointSize->installEventFilter(this);
    outer->addWidget(Toolbar1);

    auto* middle = new QHBoxLayout;
    fBackground = new QGroupBox(QStringLiteral("Back"), this);
    auto* backColumn = new QVBoxLayout(fBackground);
    bMoreB = new QPushButton(QStringLiteral("More"), fBackground);
    backColumn->addWidget(bMoreB);
    for (int i = 0; i < 8; ++i) {
        auto* cell = new QPushButton(fBackground);
        cell->setFixedSize(14, 14);
        cell->setFlat(true);
        paint(cell, kSwatches[i]);
        // Background swatches are numbered 15 down to 8 from top to bottom, so white is 15 and
        // black is 8. SAColor_Click reverses this with the same subtraction.
        const int index = 15 - i;
        SAColor[std::size_t(index)] = cell;
        backColumn->addWidget(cell);
        connect(cell, &QPushButton::clicked, this, [this, index] { SAColor_Click(index); });
    }
    middle->addWidget(fBackground);

    auto* centreColumn = new QVBoxLayout;
    fStandard = new QGroupBox(QStringLiteral("Video Standard"), this);
    auto* standards = new QHBoxLayout(fStandard);
    const char* captions[4] = {"525", "625", "1080i", "720p"};
    for (int i = 0; i < 4; ++i) {
        oStandard[std::size_t(i)] = new QRadioButton(QString::fromLatin1(captions[i]), fStandard);
        standards->addWidget(oStandard[std::size_t(i)]);
        // toggled also fires for the button being switched off, hence the test. It fires for
        // setChecked in code too, which is how setStandard gets the grid laid out.
        connect(oStandard[std::size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                oStandard_Click(i);
        });
    }
    centreColumn->addWidget(fStandard);
    pPreview = new QFrame(this);
    pPreview->setObjectName(QStringLiteral("pPreview"));
    paint(pPreview, 4210752);
    // Entries 0 to 2 become the vertical lines and 3 to 5 the horizontal ones; SetPositioningSlate
    // gives them their places.
    for (std::size_t k = 0; k < vpLine.size(); ++k) {
        vpLine[k] = new QFrame(pPreview);
        paint(vpLine[k], 255);
    }
    // Created after the lines, so the red selection rectangle is stacked above them.
    pLogo = new QFrame(pPreview);
    paint(pLogo, 255);
    pLogo->hide();
    // Presses on a line or on pLogo arrive here too: a QFrame ignores them, and Qt passes them to
    // the parent with the position mapped to it.
    pPreview->installEventFilter(this);
    centreColumn->addWidget(pPreview, 0, Qt::AlignCenter);
    rtEnter = new QTextEdit(this);
    rtEnter->setObjectName(QStringLiteral("rtEnter"));
    // DoSlate draws the plain text in one font and one colour, so pasted formatting would show in
    // the box but not on the slate.
    rtEnter->setAcceptRichText(false);
    centreColumn->addWidget(rtEnter);
    // Preview draws into the main window's fill pane, out of sight on most of its
    // pages: the wizard shows the same picture here, in the grid's room.
    // At the slate's own size, so that its text reads as it will on air; a
    // slate wider than the column scrolls.
    previewArea = new QScrollArea(this);
    previewArea->setObjectName(QStringLiteral("previewArea"));
    previewArea->setAlignment(Qt::AlignCenter);
    previewArea->setFrameShape(QFrame::NoFrame);
    lPreview = new QLabel(previewArea);
    lPreview->setObjectName(QStringLiteral("lPreview"));
    // The scroll area takes ownership of the label and, not being set to resize its widget, leaves
    // it at the size showPreview gives it.
    previewArea->setWidget(lPreview);
    previewArea->hide();
    centreColumn->addWidget(previewArea);
    middle->addLayout(centreColumn, 1);

    fText = new QGroupBox(QStringLiteral("Text"), this);
    auto* textColumn = new QVBoxLayout(fText);
    bMoreT = new QPushButton(QStringLiteral("More"), fText);
    textColumn->addWidget(bMoreT);
    for (int i = 0; i < 8; ++i) {
        auto* cell = new QPushButton(fText);
        cell->setFixedSize(14, 14);
        cell->setFlat(true);
        paint(cell, kSwatches[i]);
        STColor[std::size_t(i)] = cell;
        textColumn->addWidget(cell);
        connect(cell, &QPushButton::clicked, this, [this, i] { STColor_Click(i); });
    }
    middle->addWidget(fText);
    outer->addLayout(middle, 1);

    lWiz1 = new QLabel(
        QStringLiteral("Choose the appropriate Video standard and then click on the boxs in the graphic above to set "
                       "the size of the slate. Use Shift and Left Click to select multiple boxes. Click \"Next\" "
                       "when you're done. "),
        this);
    lWiz2 = new QLabel(
        QStringLiteral("Type you text into the box provided. Select Center, Left, or Right to justify the data in "
                       "the slate. Remeber Slate data will automatically be centered from top to bottom.  Click "
                       "\"Finished\" when you're done. "),
        this);
    lWiz1->setWordWrap(true);
    lWiz2->setWordWrap(true);
    outer->addWidget(lWiz1);
    outer->addWidget(lWiz2);

    auto* buttons = new QHBoxLayout;
    bBack = new QPushButton(QStringLiteral("Back"), this);
    bNext = new QPushButton(QStringLiteral("Next"), this);
    bCancel = new QPushButton(kCancel, this);
    buttons->addWidget(bBack);
    buttons->addWidget(bNext);
    buttons->addWidget(bCancel);
    outer->addLayout(buttons);

    connect(bBack, &QPushButton::clicked, this, [this] { bBack_Click(); });
    connect(bNext, &QPushButton::clicked, this, [this] { bNext_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancel_Click(); });
    connect(bMoreB, &QPushButton::clicked, this, [this] { bMoreB_Click(); });
    connect(bMoreT, &QPushButton::clicked, this, [this] { bMoreT_Click(); });
}

// Form_Load runs only when the window is made, so a later call returns the wizard with its page,
// text and selection as they were. An entry that is null or of another type counts as none and is
// replaced.
frmSlate& frmSlate::instance(StudioState& state, SlateWizardHost& host)
{
    auto& windows = host.windowList();
    if (auto* existing = qobject_cast<frmSlate*>(windows[kWindowName].data()))
        return *existing;
    auto* wizard = new frmSlate(state, host, host.windowOwner());
    windows[kWindowName] = wizard;
    wizard->Form_Load();
    return *wizard;
}

QString frmSlate::setting(const QString& key, const QString& fallback) const
{
    return orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("Slate"), key, fallback);
}

void frmSlate::saveSetting(const QString& key, const QString& value)
{
    orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("Slate"), key, value);
}

// Falls back to 15 twips per pixel, which is 1440 twips per inch at 96 pixels per inch. The result
// is always above zero, so the divisions by it hold even before the screen values are set.
double frmSlate::twipsX() const
{
    return s.ScreenTwipsPerPixelX > 0 ? s.ScreenTwipsPerPixelX : 15;
}
double frmSlate::twipsY() const
{
    return s.ScreenTwipsPerPixelY > 0 ? s.ScreenTwipsPerPixelY : 15;
}

void frmSlate::centre()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    forms::centreFrameOn(*this, screen->availableGeometry());
}

// Form_Activate comes last, so the stored font and size and the current colours are put back on
// each opening, even if the window was already visible.
void frmSlate::showWizard()
{
    show();
    raise();
    activateWindow();
    Form_Activate();
}

// The colours and alignment must be in StudioState before setWiz1, because its call to setrtEnter
// already colours the entry box from there. setStandard then lays out the grid through the radio
// button's signal. The alignment goes last, since setrtEnter has just set the text to the left.
void frmSlate::Form_Load()
{
    centre();
    s.SlateBackColor = qint32(storedNumber(setting(QStringLiteral("Back"), QStringLiteral("0"))));
    s.SlateTextColor = qint32(storedNumber(setting(QStringLiteral("Text"), QStringLiteral("4227327"))));
    s.SlateAlign = setting(QStringLiteral("Align"), QStringLiteral("Center"));
    setWiz1();
    setStandard();
    setEntryBack(s.SlateBackColor);
    colourWholeText(s.SlateTextColor);
    caretAt(int(rtEnter->toPlainText().size()));
    if (s.SlateAlign == QLatin1String("Left"))
        LeftJust();
    else if (s.SlateAlign == QLatin1String("Center"))
        CentJust();
    else if (s.SlateAlign == QLatin1String("Right"))
        RightJust();
}

// The stored values are positions in the lists, not names or sizes. LoadFonts therefore has to
// fill and sort the font list first; with an empty list the selection becomes -1.
void frmSlate::Form_Activate()
{
    centre();
    // A stored position beyond its list (fonts removed since) falls back to the first entry.
    auto select = [](QComboBox* list, qint64 index) {
        list->setCurrentIndex(index >= 0 && index < list->count() ? int(index) : (list->count() ? 0 : -1));
    };
    select(cPointSize, storedNumber(setting(QStringLiteral("Point"), QStringLiteral("0"))));
    select(cFontList, storedNumber(setting(QStringLiteral("Font"), QStringLiteral("0"))));
    setEntryBack(s.SlateBackColor);
    colourWholeText(s.SlateTextColor);
    caretAt(std::max(0, int(rtEnter->toPlainText().size()) - 2));
}

// Going back to page one empties the entry box through setrtEnter but leaves selection_ alone, so
// the rectangle survives and the typed text does not. The captions set here are the page state the
// click handlers read.
void frmSlate::setWiz1()
{
    for (QWidget* w : {static_cast<QWidget*>(Toolbar1), static_cast<QWidget*>(fBackground),
                       static_cast<QWidget*>(fText), static_cast<QWidget*>(lWiz2)})
        w->hide();
    bNext->setText(QStringLiteral("Next"));
    bBack->setText(QStringLiteral("Reset"));
    bCancel->setText(kCancel);
    rtEnter->hide();
    previewArea->hide();
    lWiz1->show();
    pPreview->show();
    fStandard->show();
    setrtEnter();
}

// The preview area is not shown here; it appears only once showPreview has a picture. Changing
// Cancel to Done is what makes bCancel_Click finish the slate rather than drop it.
void frmSlate::setWiz2()
{
    lWiz1->hide();
    pPreview->hide();
    fStandard->hide();
    rtEnter->show();
    bNext->setText(QStringLiteral("Preview"));
    bBack->setText(QStringLiteral("Back"));
    bCancel->setText(QStringLiteral("Done"));
    for (QWidget* w : {static_cast<QWidget*>(Toolbar1), static_cast<QWidget*>(fBackground),
                       static_cast<QWidget*>(fText), static_cast<QWidget*>(lWiz2)})
        w->show();
}

void frmSlate::setrtEnter()
{
    // The prompt is no text of the slate: typing starts an empty text.
    rtEnter->clear();
    rtEnter->setPlaceholderText(QStringLiteral("Enter Text Here"));
    // Has to follow clear(), which can reset the format used for new typing.
    colourWholeText(s.SlateTextColor);
    alignWholeText(Qt::AlignLeft);
    caretAt(int(rtEnter->toPlainText().size()));
}

// Checking the button runs oStandard_Click, which builds the grid for that standard. All four are
// then disabled, so the standard follows StudioState and not the user. A value outside 0 to 3
// checks nothing and lays out no grid here.
void frmSlate::setStandard()
{
    const int standard = s.VideoStandard;
    if (standard >= 0 && standard < 4)
        oStandard[std::size_t(standard)]->setChecked(true);
    for (QRadioButton* option : oStandard)
        option->setEnabled(false);
}

// Like its two siblings, it changes the entry box and the stored setting but not s.SlateAlign,
// which Toolbar1_ButtonClick sets and DoSlate reads.
void frmSlate::LeftJust()
{
    alignWholeText(Qt::AlignLeft);
    saveSetting(QStringLiteral("Align"), QStringLiteral("Left"));
}

void frmSlate::CentJust()
{
    alignWholeText(Qt::AlignHCenter);
    saveSetting(QStringLiteral("Align"), QStringLiteral("Center"));
}

void frmSlate::RightJust()
{
    alignWholeText(Qt::AlignRight);
    saveSetting(QStringLiteral("Align"), QStringLiteral("Right"));
}

// Fills the list once; later calls only put both selections back to the first entry. That makes
// Form_Activate the step to run afterwards, as it restores the stored choices. The progress
// maximum is at least 1, so a bar never gets an empty range: with no fonts it reports 0 of 1 and
// then 1 of 1.
void frmSlate::LoadFonts(const std::function<void(int, int)>& progress)
{
    if (cFontList->count() == 0) {
        // Filled as the slate editor fills its own list, one font a step of the bar.
        const QStringList families = slateFontFamilies();
        const int count = int(families.size());
        if (progress)
            progress(0, std::max(1, count));
        for (int i = 0; i < count; ++i) {
            cFontList->addItem(families[i]);
            if (progress)
                progress(i + 1, std::max(1, count));
        }
        if (progress && count == 0)
            progress(1, 1);
        // Sorted after filling, so the saved "Font" position refers to the sorted order.
        cFontList->model()->sort(0);
    }
    cFontList->setCurrentIndex(cFontList->count() ? 0 : -1);
    cPointSize->setCurrentIndex(0);
}

// entryBack_ is the colour DoSlate fills the pane with, cut to 24 bits. s.SlateBackColor is left
// to the callers, because Form_Load and Form_Activate pass that very value in.
void frmSlate::setEntryBack(qint32 colour)
{
    entryBack_ = colour & 0xFFFFFF;
    QPalette p = rtEnter->palette();
    p.setColor(QPalette::Base, colourOf(entryBack_));
    rtEnter->setPalette(p);
}

// Both halves are needed: the merge recolours text already there, and setTextColor covers what is
// typed next, which in an empty box is everything.
void frmSlate::colourWholeText(qint32 colour)
{
    QTextCursor all(rtEnter->document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(colourOf(colour));
    all.mergeCharFormat(format);
    rtEnter->setTextColor(colourOf(colour));
}

void frmSlate::alignWholeText(Qt::Alignment alignment)
{
    QTextCursor all(rtEnter->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(alignment);
    all.mergeBlockFormat(format);
}

// Clamped because QTextCursor refuses a position outside the document.
void frmSlate::caretAt(int position)
{
    QTextCursor c = rtEnter->textCursor();
    c.setPosition(std::clamp(position, 0, int(rtEnter->toPlainText().size())));
    rtEnter->setTextCursor(c);
}

// ---- buttons and choices ----

void frmSlate::bBack_Click()
{
    if (bBack->text() == QLatin1String("Back")) {
        setWiz1();
        return;
    }
    // Cleared here first because SetPositioningSlate returns early, without touching the
    // selection, when the standard has no layout.
    selection_ = SlateBoxSelection{};
    placeSelection();
    SetPositioningSlate(s.VideoStandard);
}

void frmSlate::bNext_Click()
{
    if (bNext->text() == QLatin1String("Next")) {
        // All four must be zero to count as unset: a box in the top left corner has top and left 0
        // but still a width and height.
        const bool none =
            selection_.top == 0 && selection_.left == 0 && selection_.height == 0 && selection_.width == 0;
        if (!selection_.visible || none) {
            forms::MsgBox(QStringLiteral("Set Slate size first!"), forms::vbOKOnly);
            return;
        }
        setWiz2();
        return;
    }
    // Past this point the caption is Preview. Nothing is imported, so the user can change the text
    // and preview again as often as needed.
    host.resetWorkViewScroll();
    DoSlate();
    showPreview();
}

// Shows what DoSlate last left in pane 0, so it must run after it. An empty picture hides the area
// rather than leaving an old preview up.
void frmSlate::showPreview()
{
    const QImage drawn = host.Picture5(0).image();
    if (drawn.isNull() || drawn.width() <= 0 || drawn.height() <= 0) {
        previewArea->hide();
        return;
    }
    lPreview->setPixmap(QPixmap::fromImage(drawn));
    lPreview->adjustSize();
    // As high as the slate, with room for the scroll bar of a wide one; a tall
    // slate scrolls within the grid's height.
    const int bar = previewArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // pPreview is hidden on this page but keeps its fixed height, so it still serves as the limit.
    // With a 17-pixel scroll bar, a picture 50 high gets 50 + 17 + 2 = 69 pixels, while a very
    // tall one stops at the grid's height or 160, whichever is larger.
    const int limit = std::max(pPreview->height(), 160);
    previewArea->setFixedHeight(std::min(drawn.height() + bar + 2, limit));
    previewArea->show();
    // A slate wider than the column opens where its text stands, once the
    // area has its room.
    QTimer::singleShot(0, this, [this] {
        // The scroll range is right only after the layout has run, hence the zero-delay timer.
        // Having the wizard as its context drops the call if the wizard is destroyed first.
        QScrollBar* across = previewArea->horizontalScrollBar();
        if (s.SlateAlign == QLatin1String("Center"))
            across->setValue((across->maximum() + across->minimum()) / 2);
        else if (s.SlateAlign == QLatin1String("Right"))
            across->setValue(across->maximum());
        else
            across->setValue(across->minimum());
    });
}

void frmSlate::oStandard_Click(int index)
{
    selection_ = SlateBoxSelection{};
    placeSelection();
    SetPositioningSlate(index);
}

// Index 15 gives the first swatch, white, and 8 the last, black; anything outside that range is
// ignored. The colour reaches the settings only when DoSlate runs.
void frmSlate::SAColor_Click(int index)
{
    const int place = 15 - index;
    if (place < 0 || place > 7)
        return;
    setEntryBack(kSwatches[place]);
    s.SlateBackColor = entryBack_;
}

void frmSlate::STColor_Click(int index)
{
    if (index < 0 || index > 7)
        return;
    colourWholeText(kSwatches[index]);
    s.SlateTextColor = kSwatches[index];
}

void frmSlate::bMoreB_Click()
{
    forms::CommonDialog dialog;
    dialog.setFlags(1);
    dialog.setColor(entryBack_);
    dialog.showColor(); // Cancel gives the starting colour back
    setEntryBack(dialog.color());
    s.SlateBackColor = entryBack_;
    raise();
}

// colourWholeText disregards the top byte by way of colourOf, so only the value kept in
// StudioState needs the mask.
void frmSlate::bMoreT_Click()
{
    forms::CommonDialog dialog;
    dialog.setFlags(1);
    dialog.setColor(s.SlateTextColor);
    dialog.showColor();
    colourWholeText(dialog.color());
    s.SlateTextColor = dialog.color() & 0xFFFFFF;
    caretAt(int(rtEnter->toPlainText().size()));
    raise();
}

// DoSlate builds its font from the text in this box, so typed text that isn't the selected entry
// is replaced by the first family before the position is saved.
void frmSlate::cFontList_LostFocus()
{
    if (cFontList->currentIndex() == -1 || cFontList->currentText() != cFontList->itemText(cFontList->currentIndex()))
        cFontList->setCurrentIndex(cFontList->count() ? 0 : -1);
    saveSetting(QStringLiteral("Font"), QString::number(cFontList->currentIndex()));
}

// Typing 13 over a selected 12 doesn't match entry 4, so the box goes back to entry 0, which is 8
// points, and "0" is saved.
void frmSlate::cPointSize_LostFocus()
{
    if (cPointSize->currentIndex() == -1
        || cPointSize->currentText() != cPointSize->itemText(cPointSize->currentIndex()))
        cPointSize->setCurrentIndex(0);
    saveSetting(QStringLiteral("Point"), QString::number(cPointSize->currentIndex()));
}

// An unknown key returns before s.SlateAlign is set, so the state only takes one of the three
// words DoSlate tests for.
void frmSlate::Toolbar1_ButtonClick(const QString& key)
{
    if (key == QLatin1String("Left"))
        LeftJust();
    else if (key == QLatin1String("Center"))
        CentJust();
    else if (key == QLatin1String("Right"))
        RightJust();
    else
        return;
    s.SlateAlign = key;
}

// Focus changes are passed on so that the combo boxes still handle them; a press on the grid is
// consumed. Its position is turned into twips, the unit of the layout: pixel 10 at 15 twips per
// pixel is 150.
bool frmSlate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == cFontList)
            cFontList_LostFocus();
        else if (watched == cPointSize)
            cPointSize_LostFocus();
    } else if (watched == pPreview && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::KeyboardModifiers m = mouse->modifiers();
        const int keys = (m & Qt::ShiftModifier ? GridShift : 0) | (m & Qt::ControlModifier ? GridCtrl : 0)
                         | (m & Qt::AltModifier ? GridAlt : 0);
        pPreview_MouseDown(int(mouse->button()), keys, mouse->position().x() * twipsX(),
                           mouse->position().y() * twipsY());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the grid ----

void frmSlate::SetPositioningSlate(int standard)
{
    // A standard without a layout leaves the old grid and selection in place.
    std::optional<SlateGridLayout> layout = slateGridLayout(standard, twipsX(), twipsY());
    if (!layout)
        return;
    layout_ = layout;
    pPreview->setFixedSize(whole(layout->width / twipsX()), whole(layout->height / twipsY()));
    // The layout is in twips and the widgets are in pixels. At 15 twips per pixel the vertical
    // lines are 2160 / 15 = 144 pixels long and the horizontal ones 3840 / 15 = 256; Qt clips
    // whatever passes the frame's edge.
    for (std::size_t k = 0; k < 3; ++k) {
        vpLine[k]->setGeometry(whole(layout->vertical[k] / twipsX()), 0, whole(kGridLineTwips / twipsX()),
                               whole(2160 / twipsY()));
        vpLine[k + 3]->setGeometry(0, whole(layout->horizontal[k] / twipsY()), whole(3840 / twipsX()),
                                   whole(kGridLineTwips / twipsY()));
    }
    // A rectangle marked on the previous grid need not match the boxes of this one.
    selection_ = SlateBoxSelection{};
    placeSelection();
}

// The mouse button is ignored, so any of them selects. Box 0 means the press hit no box. The
// rectangle is updated before the message because the message box waits for an answer.
void frmSlate::pPreview_MouseDown(int, int keys, double x, double y)
{
    if (!layout_)
        return;
    const int box = slateGridHit(*layout_, selection_, x, y);
    if (box == 0)
        return;
    const QString message = slateGridPress(selection_, *layout_, box, keys);
    placeSelection();
    if (!message.isEmpty())
        forms::MsgBox(message, forms::vbOKOnly);
}

// The only place where selection_ becomes visible, so it has to be called after each change to it.
void frmSlate::placeSelection()
{
    pLogo->setGeometry(whole(selection_.left / twipsX()), whole(selection_.top / twipsY()),
                       whole(selection_.width / twipsX()), whole(selection_.height / twipsY()));
    pLogo->setVisible(selection_.visible);
}

// ---- the slate ----

void frmSlate::DoSlate()
{
    // The pane in use is hidden while both are redrawn and shown again at the end.
    const int cur = s.CurrentLogo > 0 ? 1 : 0;
    gdi::PictureSurface& fill0 = host.Picture5(0);
    gdi::PictureSurface& fill1 = host.Picture5(1);
    fill0.cls();
    fill1.cls();
    host.Picture5(cur).setVisible(false);

    // The slate rectangle, 2 twips per sample and line.
    fill0.setTop(selection_.top / 2);
    fill0.setLeft(selection_.left / 2);
    fill0.setHeight(selection_.height / 2);
    fill0.setWidth(selection_.width / 2);
    fill0.setBackColor(gdi::ColorRef(entryBack_));
    // The text wraps at the selected width. For a selection 1440 twips wide the pane is set to
    // 720.
    gdi::Rect box{0, 0, fill0.pixelWidth(), fill0.pixelHeight()};
    fill0.setForeColor(gdi::ColorRef(s.SlateTextColor) & 0xFFFFFF);

    gdi::DeviceContext& dc = fill0.hdc();
    const double points = vb::Val(cPointSize->currentText());
    gdi::FontPtr font = slaterender::objectFont(cFontList->currentText(), points, 0);
    // The previous font is kept so it can go back into the context before this one is released.
    gdi::FontPtr kept = gdi::selectObject(&dc, font);
    // Drawn as typed: an ampersand is a letter like any other.
    int height = 0;
    const QString text = rtEnter->toPlainText();
    const unsigned flags = gdi::DtWordBreak | gdi::DtNoPrefix;
    if (s.SlateAlign == QLatin1String("Center"))
        height = gdi::drawText(&dc, text, &box, flags | gdi::DtCenter);
    else if (s.SlateAlign == QLatin1String("Left"))
        height = gdi::drawText(&dc, text, &box, flags);
    else if (s.SlateAlign == QLatin1String("Right"))
        height = gdi::drawText(&dc, text, &box, flags | gdi::DtRight);
    gdi::selectObject(&dc, kept);

    // The pane fits the text band.
    fill0.setTop(0);
    fill0.setLeft(0);
    // The marked rectangle decides only where the text wraps; its position and height are dropped
    // here. Text 120 high leaves a pane 121 high at the top left.
    fill0.setHeight(height + 1);
    fill0.setWidth(box.right);
    fill1.setTop(fill0.top() / 4);
    fill1.setLeft(fill0.left() / 4);
    fill1.setHeight(fill0.height() / 4);
    fill1.setWidth(fill0.width() / 4);
    // Done sizes the pixel buffers from these values, so they must describe the trimmed pane.
    s.DibWidth = fill0.width();
    s.DibHeight = fill0.height();
    const int w = whole(s.DibWidth), h = whole(std::abs(s.DibHeight));
    if (s.FillDC)
        gdi::bitBlt(s.FillDC.get(), 0, 0, w, h, &dc, 0, 0, gdi::SrcCopy);
    // The quarter pane averages each 4 x 4 block: the default stretch keeps only
    // the darkest pixel of a block, and light text on a dark ground vanished.
    const int mode = gdi::setStretchBltMode(&fill1.hdc(), gdi::Halftone);
    // A pane of 720 by 121 shrinks to 180 by 30. The stretch mode is put back afterwards, so other
    // drawing on this context is unaffected.
    gdi::stretchBlt(&fill1.hdc(), 0, 0, whole(s.DibWidth / 4), whole(std::abs(s.DibHeight) / 4), &dc, 0, 0, w, h,
                    gdi::SrcCopy);
    gdi::setStretchBltMode(&fill1.hdc(), mode);
    fill1.refresh();
    fill0.refresh();
    host.Picture5(cur).setVisible(true);
    // Saved here and not when picked, so colours are stored once a slate is previewed or finished.
    saveSetting(QStringLiteral("Back"), QString::number(s.SlateBackColor));
    saveSetting(QStringLiteral("Text"), QString::number(s.SlateTextColor));
}

// Cancel hides the wizard, shrinks pane 0 to nothing and returns to a fresh page one. Done draws
// again first, so edits made since the last preview, or without any preview, are included.
void frmSlate::bCancel_Click()
{
    if (bCancel->text() == kCancel) {
        hide();
        gdi::PictureSurface& fill0 = host.Picture5(0);
        fill0.setTop(0);
        fill0.setLeft(0);
        fill0.setHeight(0);
        fill0.setWidth(0);
        fill0.setVisible(false);
        setWiz1();
        return;
    }
    // Done.
    DoSlate();
    gdi::PictureSurface& fill0 = host.Picture5(0);
    s.DibHeight = fill0.height();
    s.DibWidth = fill0.width();
    // Rows as the work picture reads them: padded to 4 bytes.
    const std::size_t rowBytes = std::size_t(gdi::dibRowStride(whole(s.DibWidth), 24));
    // Both buffers get their final size, zeroed, before host.copy24BitDib runs.
    s.PixelBytes.assign(rowBytes * std::size_t(whole(std::abs(s.DibHeight))), 0);
    s.KeyBytes.assign(s.PixelBytes.size(), 0);
    host.copy24BitDib(0);
    DoSlate();
    // The key and combined panes take the full and quarter sizes before the masks are built.
    for (int e = 0; e < 2; ++e) {
        host.PictKey(e).setHeight(host.Picture5(e).height());
        host.PictCombo(e).setHeight(host.Picture5(e).height());
    }
    for (int e = 0; e < 2; ++e) {
        host.PictKey(e).setWidth(host.Picture5(e).width());
        host.PictCombo(e).setWidth(host.Picture5(e).width());
    }
    host.makeMaskBitmaps(QStringLiteral("Full"));
    // setWiz1 isn't called on this path, so the next opening finds the text page with its text
    // still there.
    hide();
    host.importScreenPicture();
    host.setStatus(QStringLiteral("Slate Created"), 2);
}
