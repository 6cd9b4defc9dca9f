/*
 * Lets the user type or edit one line of animated text and previews the chosen font and size in
 * the text box itself. The constructor builds the controls, restores the position and fills the
 * lists before it connects the preview handlers. An edit starts with GetTextLine, which copies an
 * element into the fields and remembers its key; the caller sets the entry state separately. OK
 * checks the fields, builds a fresh element and passes it to the receiver according to that state.
 * The position is written back once, on closing or at the latest on destruction.
 */
#include "manager/crawls/frmEnterElementText.h"

#include "library/SettingsAccess.h"
#include "manager/model/ManagerLogging.h"
#include "platform/charset/Charset.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/vb/Vb.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

using orvanetalun::clsOrvansRegistry;

namespace {

const QString kAnimText = QStringLiteral("AnimText");
// Text of row 0 in the font box; FillFontList inserts it and the preview compares against it, so
// both have to use this one constant.
const QString kDefaultFont = QStringLiteral("Default Font");

// The whole number at the start of a text, halves to even; 0 without one. Nothing when it
// does not fit a 16-bit field.
std::optional<int16_t> wholeNumber(const QString& text)
{
    // The range is checked after rounding, so the cast to int16_t is defined: "2.5" gives 2 and
    // "3.5" gives 4, while "32767.5" rounds to 32768 and is refused.
    double value = 0;
    try {
        value = vb::RoundHalfEven(vb::Val(text));
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "wholeNumber: vb::RoundHalfEven failed:" << e.what();
        return std::nullopt;
    }
    if (!std::isfinite(value) || value < -32768 || value > 32767)
        return std::nullopt;
    return int16_t(value);
}

} // namespace

// The receiver is a plain pointer the dialog does not own, so it has to stay alive as long as OK
// can be pressed. It may be null; OK then only hides the dialog.
frmEnterElementText::frmEnterElementText(Setup setup, crawls::ElementTextReceiver* receiver, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), receiver_(receiver)
{
    setWindowTitle(QStringLiteral("Text Teaser"));
    setAttribute(Qt::WA_DeleteOnClose); // closing unloads it; OK and Cancel only hide it

    txtAnimText = new QTextEdit(this);
    txtAnimText->setAcceptRichText(false);
    txtAnimText->setPlainText(QStringLiteral("Enter Text Here"));
    txtAnimText->setFont(QFont(QStringLiteral("MS Sans Serif")));
    cmbFontName = new QComboBox(this);
    cmbFontName->setEditable(true);
    // Without NoInsert, Enter would add the typed text as a new row. Such a row would carry no
    // serial number, which chosenFontName reads from the row's data.
    cmbFontName->setInsertPolicy(QComboBox::NoInsert);
    cmbFontSize = new QComboBox(this);
    cmbFontSize->setEditable(true);
    cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    cmbJustification = new QComboBox(this);
    txtH = new QLineEdit(QStringLiteral("64"), this);
    txtV = new QLineEdit(QStringLiteral("253"), this);
    Frame1 = new QGroupBox(QStringLiteral("Enter Line details"), this);
    Command2 = new QPushButton(QStringLiteral("OK"), this);
    Command1 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setDefault(true);

    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(txtAnimText, 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Font Type"), Frame1), 1, 0);
    grid->addWidget(cmbFontName, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Font Size"), Frame1), 2, 0);
    grid->addWidget(cmbFontSize, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Justfication"), Frame1), 2, 2);
    grid->addWidget(cmbJustification, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("H"), Frame1), 3, 0);
    grid->addWidget(txtH, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("V"), Frame1), 3, 2);
    grid->addWidget(txtV, 3, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);

    // Placed at the animated text window's top left the first time, later where it was.
    if (setup_.settings) {
        const int left =
            int(vb::Val(orvanetalun::readSetting(setup_.settings.get(), kAnimText, QStringLiteral("EnterAnimTextLeft"),
                                                 QString::number(setup_.ownerTwips.x()))));
        const int top =
            int(vb::Val(orvanetalun::readSetting(setup_.settings.get(), kAnimText, QStringLiteral("EnterAnimTextTop"),
                                                 QString::number(setup_.ownerTwips.y()))));
        move(forms::twipsToPixels(left), forms::twipsToPixels(top));
    }

    FillLists();

    // Connected only now, so clearing and filling the boxes above does not run the preview
    // handlers.
    connect(cmbFontName, &QComboBox::currentTextChanged, this, [this] { cmbFontName_Change(); });
    connect(cmbFontSize, &QComboBox::currentTextChanged, this, [this] { cmbFontSize_Change(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// Covers a dialog destroyed without being closed, for instance along with its parent; after a
// close that saved the position this does nothing.
frmEnterElementText::~frmEnterElementText()
{
    saveSettings();
}

void frmEnterElementText::FillFontList()
{
    fontManager_ = std::make_unique<orvanetalun::clsFontManager>();
    fontManager_->setFontFolders(setup_.fontFolders);
    const QString enhanced = orvanetalun::readSetting(setup_.settings.get(), QStringLiteral("Crawl"),
                                                      QStringLiteral("UseEnhancedFont"), QStringLiteral("1"));
    // Stays 1 when the setting cannot be converted, so the enhanced fonts are then on, as they are
    // when the setting is absent.
    double mode = 1;
    try {
        mode = vb::Val(enhanced);
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "frmEnterElementText::FillFontList: vb::Val failed:" << e.what();
    }
    // A failure is logged and the filling goes on, so the dialog still opens and offers at least
    // the default entry.
    try {
        fontManager_->RetrieveFontInfo(mode != 0 ? orvanetalun::eEnhancedFonts::tEnhancedFontsOn
                                                 : orvanetalun::eEnhancedFonts::tEnhancedFontsOff);
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "frmEnterElementText::FillFontList: RetrieveFontInfo failed:" << e.what();
    }
    cmbFontName->clear();
    for (const auto& font : *fontManager_->Fonts())
        cmbFontName->addItem(font->FullName(), int(font->SerialNumber()));
    // Inserted after the catalogue fonts, pushing them down by one: chosenFontName relies on index
    // 0 being the default. The first font added became the current row, hence the explicit
    // selection that follows.
    cmbFontName->insertItem(0, kDefaultFont, 0);
    cmbFontName->setCurrentIndex(0);
}

void frmEnterElementText::FillLists()
{
    FillFontList();
    for (int size = 3; size <= 90; ++size)
        cmbFontSize->addItem(QString::number(size));
    cmbFontSize->setCurrentText(QStringLiteral("38"));
    // The row number is what the element stores: 0 left, 1 center, 2 right. Reordering the rows
    // would change the meaning of existing elements.
    cmbJustification->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    cmbJustification->setCurrentIndex(0);
}

void frmEnterElementText::cmbFontName_Change()
{
    const QString text = cmbFontName->currentText();
    if (text.isEmpty())
        return;
    QFont font = txtAnimText->font();
    // The default entry is no font family, so Arial stands in for it in the preview; the name
    // stored by OK comes from chosenFontName instead.
    font.setFamily(text == kDefaultFont ? QStringLiteral("Arial") : text);
    txtAnimText->setFont(font);
}

void frmEnterElementText::cmbFontSize_Change()
{
    const QString text = cmbFontSize->currentText();
    if (text.isEmpty())
        return;
    double size = 0;
    try {
        size = vb::Val(text);
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "frmEnterElementText::cmbFontSize_Change: vb::Val failed:" << e.what();
    }
    // Sizes outside this range leave the preview as it is, since Qt needs a point size above zero.
    // Fractions are previewed but not stored: "12.5" shows at 12.5 points, and OK rounds it to 12.
    if (size > 0 && size < 1000) {
        QFont font = txtAnimText->font();
        font.setPointSizeF(size);
        txtAnimText->setFont(font);
    }
}

// Setting the two font boxes fires their change signals, so the preview follows the element
// whenever a text actually changes. The entry state is left alone; unless it is EditLine, OK will
// not use the key kept here.
void frmEnterElementText::GetTextLine(const crawls::clsAnimTextElement& element)
{
    txtAnimText->setPlainText(element.AnimText());
    cmbFontName->setCurrentText(fontManager_->FindFontNameFromPostscript(element.FontName()));
    cmbFontSize->setCurrentText(QString::number(element.FontSize()));
    txtH->setText(QString::number(element.H()));
    txtV->setText(QString::number(element.V()));
    const int j = element.Justification();
    // A value with no matching row, such as 5, shows an empty selection instead of a wrong one.
    cmbJustification->setCurrentIndex(j >= 0 && j < cmbJustification->count() ? j : -1);
    key_ = element.Key();
    setWindowModality(Qt::NonModal);
    show();
}

QString frmEnterElementText::chosenFontName() const
{
    const QString text = cmbFontName->currentText();
    // The row is searched by text because the box is editable: typed text, or text set by
    // GetTextLine, need not match currentIndex().
    const int index = cmbFontName->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index == 0)
        return QStringLiteral("LuxiSerif");
    // Text that matches no row exactly, case included, is left to the font manager to translate.
    if (index < 0)
        return fontManager_->FindPostscriptFromFontName(text);
    // Fonts are keyed by serial number padded to five digits, so serial 7 is looked up as
    // "FONT00007". If the lookup fails, the name comes back empty.
    const QString key =
        QStringLiteral("FONT") + vb::Format(cmbFontName->itemData(index).toInt(), QStringLiteral("00000"));
    try {
        return fontManager_->Fonts()->Item(key)->PostscriptName();
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "frmEnterElementText::chosenFontName: Fonts failed:" << e.what();
        return QString();
    }
}

// Every check comes before the element is built and the dialog hidden, so after a refusal the
// dialog stays open with the user's entries intact.
void frmEnterElementText::Command2_Click()
{
    const QString text = txtAnimText->toPlainText();
    if (text.isEmpty()) {
        forms::MsgBox(QStringLiteral("Please enter the text of the line."), forms::vbExclamation);
        return;
    }
    const QString fontName = chosenFontName();
    // Measures the name in its ANSI form, not in QString characters: a size of 32 passes, 33 is
    // refused.
    if (charset::toAnsi(fontName).size() > 32) {
        forms::MsgBox(QStringLiteral("The font name %1 is longer than 32 characters.").arg(fontName),
                      forms::vbExclamation);
        return;
    }
    const auto size = wholeNumber(cmbFontSize->currentText());
    const auto h = wholeNumber(txtH->text());
    const auto v = wholeNumber(txtV->text());
    if (!size || !h || !v) {
        forms::MsgBox(QStringLiteral("Font Size, H and V must lie between -32768 and 32767."), forms::vbExclamation);
        return;
    }

    auto element = std::make_shared<crawls::clsAnimTextElement>();
    element->setAnimText(text);
    element->setFontName(fontName);
    element->setFontSize(*size);
    element->setH(*h);
    element->setV(*v);
    // With nothing selected the index is -1, which is stored as 0, left.
    element->setJustification(int16_t(std::max(0, cmbJustification->currentIndex())));

    hide();
    if (!receiver_)
        return;
    // Any state other than these two, including the initial 0, hands nothing over. An edited
    // element is a new object, so it takes the old key to replace the line it came from.
    if (textEntryState_ == AddLine) {
        receiver_->ReceiveNewElemnt(element);
    } else if (textEntryState_ == EditLine) {
        element->setKey(key_);
        receiver_->ModifyElement(element, key_);
    }
}

void frmEnterElementText::Command1_Click()
{
    hide();
}

void frmEnterElementText::saveSettings()
{
    // A minimized window does not count as saved, so a later call can still write the position
    // once the window is restored.
    if (saved_ || !setup_.settings || isMinimized())
        return;
    saved_ = true;
    orvanetalun::writeSetting(setup_.settings.get(), kAnimText, QStringLiteral("EnterAnimTextLeft"),
                              QString::number(forms::pixelsToTwips(x())));
    orvanetalun::writeSetting(setup_.settings.get(), kAnimText, QStringLiteral("EnterAnimTextTop"),
                              QString::number(forms::pixelsToTwips(y())));
}

void frmEnterElementText::closeEvent(QCloseEvent* event)
{
    saveSettings();
    QDialog::closeEvent(event);
    // The base handler may ignore the event if the dialog is still visible; accepting it last
    // makes the close go through, and with it the deletion set up in the constructor.
    event->accept();
}
