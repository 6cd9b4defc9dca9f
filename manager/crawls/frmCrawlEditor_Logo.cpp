// The crawl editor's crawl logo commands: the controls as the crawl logo code reads them, Send,
// the crawl source files, and a crawl logo shown in the controls.
#include "manager/crawls/frmCrawlEditor.h"

#include "manager/crawls/CrawlLogo.h"
#include "manager/crawls/CrawlSend.h"
#include "manager/crawls/CrawlSourceFiles.h"
#include "manager/units/clsCheckedTree.h"

#include "platform/forms/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

using namespace crawleditor;

namespace {

const QString kNoExplorerMessage = QStringLiteral("The units explorer is not open, so the crawl logo cannot be sent.");

// The window's parts a crawl logo command uses.
CrawlCommandSetup commandSetup(frmCrawlEditor& w)
{
    // The settings and font catalogue go in as plain pointers and the converter as the address of
    // the window's own, so the result is for one command and must not outlive the window.
    CrawlCommandSetup s;
    s.settings = w.setup().settings.get();
    s.fonts = w.CrawlFontManager();
    s.converter = &w.WinQRV1();
    s.crawlFilesFolder = w.setup().crawlFilesFolder;
    // An empty std::function throws when called, so a setup without stripExtensionOn counts as
    // off. The option is asked afresh for each command.
    s.stripExtension = w.setup().stripExtensionOn && w.setup().stripExtensionOn();
    return s;
}

// The window as the Open and Save commands see it.
class EditorSourceHost : public CrawlSourceHost {
public:
    explicit EditorSourceHost(frmCrawlEditor& w) : w_(w) {}
    QString EnterText() override { return w_.EntryText(); }
    void setEnterText(const QString& text) override { w_.setEntryText(text); }
    void ShowCrawlLogo(const CrawlLogoContents& logo) override { w_.ShowCrawlLogo(logo); }
    CrawlControls Controls() override { return w_.Controls(); }
    void KeepCrawlParameters(const CrawlParams& params) override { w_.KeepCrawlParameters(params); }

private:
    // Not owned: a host lives on the stack of one Open or Save call, and its window must outlast
    // it.
    frmCrawlEditor& w_;
};

// Splits a word high byte first: 300 (0x012C) becomes {1, 44}, and 60 becomes {0, 60}.
std::array<uint8_t, 2> wordBytes(uint16_t value)
{
    return {uint8_t(value >> 8), uint8_t(value & 0xFF)};
}

} // namespace

CrawlControls frmCrawlEditor::Controls() const
{
    CrawlControls c;
    c.rateText = cmbRate->currentText();
    c.fontSizeText = cmbFontSize->currentText();
    c.repeatText = cmbRepeat->currentText();
    c.pauseText = cmbPause->currentText();
    // With no font selected the item data is an invalid QVariant, which toInt() turns into 0.
    c.fontItemData = cmbFontName->currentData().toInt();
    c.fontListText = cmbFontName->currentText();
    c.fontKind = fontKind_;
    c.textColor = crawlTextColor_;
    c.backColor = crawlBackColor_;
    c.textOpacity = sldTextTrans->value();
    c.backOpacity = sldBackTrans->value();
    c.verticalLineText = txtVericalLine->text();
    c.placementIndex = cmbVericalPlacement->currentIndex();
    // crawlStandard_ counts from 1 and the index from 0; the initial standard 0 therefore gives
    // -1.
    c.videoStandardIndex = crawlStandard_ - 1;
    c.createOvl = chkCreateOvl->isChecked();
    c.fadeIn = chkFadeIn->isChecked();
    c.fileNameText = txtFileName->text();
    c.enterText = EntryText();
    c.direction = direction_;
    return c;
}

void frmCrawlEditor::KeepCrawlParameters(const CrawlParams& params)
{
    fontKind_ = params.fontKind;
    // Gathered rate and pause are single bytes, so the high byte is 0 here; only a shown logo can
    // fill it, through wordBytes.
    rateBytes_ = {0, params.rate};
    pauseBytes_ = {0, params.pause};
}

void frmCrawlEditor::GatherCrawlParameters()
{
    // The qualified name is needed: inside the class, the member of the same name hides the
    // namespace function. The Open and Save calls below need it for the same reason.
    const GatheredCrawl gathered = crawleditor::GatherCrawlParameters(Controls(), crawlFontManager_.get());
    if (gathered.params)
        KeepCrawlParameters(*gathered.params);
}

void frmCrawlEditor::cmdSend_Click()
{
    if (!unitTree_ || txtFileName->text().trimmed().isEmpty())
        return;
    // Asked for only after the checks above, since asking may load the units explorer. A missing
    // callback and a null manager end in the same message.
    manager::clsDeviceManager* dm = setup_.deviceManager ? setup_.deviceManager() : nullptr;
    if (!dm) {
        forms::MsgBox(kNoExplorerMessage, forms::vbOKOnly | forms::vbCritical);
        return;
    }
    CheckedTreeCrawlLinks links(*unitTree_, *dm);
    const CrawlCommandResult r = SendCrawl(Controls(), links, commandSetup(*this));
    // Kept whatever the outcome, before any message box, so the form state matches what was
    // gathered even when the send is refused.
    if (r.params)
        KeepCrawlParameters(*r.params);
    if (r.outcome == CrawlCommandResult::Outcome::Refused)
        forms::MsgBox(r.message, forms::vbOKOnly | forms::vbCritical);
}

void frmCrawlEditor::OpenCrawlFile()
{
    EditorSourceHost host(*this);
    crawleditor::OpenCrawlFile(host, commandSetup(*this), setup_.appDataFolder);
}

void frmCrawlEditor::SaveCrawlFile()
{
    EditorSourceHost host(*this);
    crawleditor::SaveCrawlFile(host, commandSetup(*this), setup_.appDataFolder);
}

void frmCrawlEditor::ShowCrawlLogo(const CrawlLogoContents& logo)
{
    // Each value is optional, and one the logo lacks leaves its control and form state alone.
    if (logo.rate) {
        cmbRate->setCurrentText(QString::number(*logo.rate));
        // Stored after the box is set, so the logo's whole word is what stays in the form state:
        // 300 is kept as {1, 44}.
        rateBytes_ = wordBytes(*logo.rate);
    }
    if (logo.fontSize)
        cmbFontSize->setCurrentText(QString::number(*logo.fontSize)); // the preview's size follows
    if (logo.repeat)
        cmbRepeat->setCurrentText(QString::number(*logo.repeat));
    if (logo.pause) {
        cmbPause->setCurrentText(QString::number(*logo.pause));
        pauseBytes_ = wordBytes(*logo.pause);
    }
    if (logo.textColour) {
        SetCrawlColor(1, logo.textColour->colour, true);
        sldTextTrans->setValue(logo.textColour->opacity);
    }
    if (logo.backColour) {
        // True keeps the colour dialog closed, but the background colour still goes to the
        // settings, so showing a logo changes the stored one.
        SetCrawlColor(2, logo.backColour->colour, true);
        sldBackTrans->setValue(logo.backColour->opacity);
    }
    if (logo.fontName) {
        // findText gives -1 for a font that is not in the list; the current font then stays
        // selected.
        const int entry = cmbFontName->findText(CrawlFontListName(*logo.fontName, crawlFontManager_.get()));
        if (entry >= 0)
            cmbFontName->setCurrentIndex(entry);
    }
    // The direction before the text: the preview shows the text for its direction.
    if (logo.direction && *logo.direction >= DirectionLeftToRight && *logo.direction <= DirectionBottomToTop) {
        // Set first, because ShowDirection presses the button that direction_ names and then
        // applies it.
        direction_ = *logo.direction;
        ShowDirection();
    }
    if (logo.text)
        setEntryText(*logo.text);
}
