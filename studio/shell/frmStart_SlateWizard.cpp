// The main window as host of the slate menu commands, the slate save dialog
// and the slate wizard, and the wiring of Send, "Print Slate" and
// "Create-A-Slate".
#include "studio/shell/frmStart.h"

#include "studio/shell/AppInfo.h"
#include "studio/shell/PressButton.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmCheckList.h"

#include "studio/formatting/FormatCommands.h"
#include "studio/formatting/FormattingController.h"
#include "studio/formatting/FormattingHost.h"
#include "studio/formatting/SaveLogo.h"
#include "studio/imaging/ImagingController.h"
#include "studio/link/LogoTransfer.h"
#include "studio/link/SendCommand.h"
#include "studio/link/UnitLink.h"
#include "studio/link/frmProgress.h"
#include "studio/slate/SlateChoices.h"
#include "studio/slate/SlateController.h"
#include "studio/slate/SlateMenuCommands.h"
#include "studio/slatewizard/SlateWizardHost.h"
#include "studio/slatewizard/frmSaveSlate.h"
#include "studio/slatewizard/frmSlate.h"

#include "common/HandlerGuard.h"
#include "platform/serial/SerialComm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace {

// How long a slate's serial or USB send is watched for the delivery that
// deletes its file; a send that runs longer keeps its file.
constexpr int kSendResultLimitMs = 15 * 60 * 1000;

// Waits once for the end of a serial or USB transfer: the driver's last
// step, a closed link or the time limit, whichever comes first.
class SendWatch : public QObject {
public:
    // The watch is a child of the transfer and is destroyed with it, in which case the callback is
    // dropped without being called.
    SendWatch(unitlink::LogoTransfer& transfer, unitlink::UnitLink& link, std::function<void(bool)> finished)
        : QObject(&transfer), finished_(std::move(finished))
    {
        connect(&transfer, &unitlink::LogoTransfer::transferFinished, this, [this] { end(true); });
        connect(&link, &unitlink::UnitLink::linkClosed, this, [this] { end(false); });
        limit_.setSingleShot(true);
        connect(&limit_, &QTimer::timeout, this, [this] { end(false); });
        limit_.start(kSendResultLimitMs);
    }

private:
    // deleteLater leaves the object alive until control is back in the event loop, so a second
    // signal can still arrive, such as a link that closes just after the transfer finished. done_
    // makes that one return without a second report.
    void end(bool delivered)
    {
        if (done_)
            return;
        done_ = true;
        limit_.stop();
        // Moved to a local so that the call below uses nothing of this object, even if the
        // callback destroys the transfer and the watch with it.
        auto finished = std::move(finished_);
        deleteLater();
        if (finished)
            finished(delivered);
    }

    std::function<void(bool)> finished_;
    QTimer limit_;
    bool done_ = false;
};

} // namespace

// One object serves the three host interfaces through which the slate code reaches the main
// window. It keeps no data but the window reference: a call reads or sets a widget, or goes on to
// one of the window's controllers, some of them built for that one call on the shared state. It is
// a child of the window and is destroyed with it; as a QObject it also serves as event filter and
// timer context.
class frmStartSlateWizardHost : public QObject, public SlateWizardHost, public SlateMenuHost, public SlateChoiceHost {
public:
    explicit frmStartSlateWizardHost(frmStart& window) : QObject(&window), w(window)
    {
        setObjectName(QStringLiteral("slateWizardHost"));
    }

    // PicturePanes
    gdi::PictureSurface& Picture5(int i) override { return w.Picture5[element(i)]->surface(); }
    gdi::PictureSurface& PictKey(int i) override { return w.PictKey[element(i)]->surface(); }
    gdi::PictureSurface& PictCombo(int i) override { return w.PictCombo[element(i)]->surface(); }
    gdi::PictureSurface& PictPixnew(int i) override { return w.PictPixnew[element(i)]->surface(); }
    gdi::PictureSurface& PictPixnewKey(int i) override { return w.PictPixnewKey[element(i)]->surface(); }
    gdi::PictureSurface& PictPixnewCombo(int i) override { return w.PictPixnewCombo[element(i)]->surface(); }
    gdi::PictureSurface& pScanLine() override { return w.pScanLine->surface(); }

    // Status and menus
    void setStatus(const QString& text, int image) override { w.formattingHost().setStatus(text, image); }
    void setStatusText(const QString& text) override
    {
        w.SetStatusText(3, text);
        w.RefreshStatusBar();
    }
    void refreshWindow() override { w.formattingHost().refreshWindow(); }
    bool slateBackgroundChecked() const override { return w.mnuSBack->isChecked(); }
    bool autoFilterKeysChecked() const override { return w.mnuAutoFilter->isChecked(); }
    bool autoFilterColorChecked() const override { return w.mnuAutoFC->isChecked(); }
    void setSavePromptChecked(bool checked) override { w.mnuSaveSlate->setChecked(checked); }
    void setSoftKeyMenusEnabled(bool enabled) override { w.formattingHost().setSoftKeyMenusEnabled(enabled); }
    void markKeyFillView() override { w.formattingHost().markKeyFillView(); }
    void enableFormattedMenus() override { w.formattingHost().enableFormattedMenus(); }
    void setUndoFormatEnabled(bool enabled) override { w.mnuUndoForm->setEnabled(enabled); }
    // The window's function is an optional hook, and without it the marker is not placed. It takes
    // the size first and then top before left; all four are numbers, so a swap would compile
    // unnoticed.
    void setMapMarker(double left, double top, double width, double height) override
    {
        if (w.PlaceMapLogoMarker)
            w.PlaceMapLogoMarker(width, height, top, left);
    }
    void setSegmentBoxes(const std::array<bool, 16>& ticked) override
    {
        for (std::size_t k = 0; k < ticked.size() && k < w.sGrabHand.size(); ++k)
            w.sGrabHand[k]->setChecked(ticked[k]);
    }
    void setCheckListItem(int index, int value) override { w.checkList().setValue(index, value); }
    void SetKeyFillAsPict() override { w.SetKeyFillAsPict(); }

    // The slate canvas
    qint32 slateCanvasBackColor() const override { return w.slateCanvasBackColor(); }
    void renderSlateFill(QPoint placement) override { SlateController(w.state(), w).RenderSlateFill(placement); }
    void setSlateEntryEnabled(bool enabled) override { w.setSlateEntryEnabled(enabled); }
    void repaintSlate() override
    {
        qint16 current = w.state().CurSlateObject;
        SlateController(w.state(), w).RepaintRTEnter(current);
    }

    // Pictures
    void importScreenPicture() override { w.pictures().ImportScreenPicture(); }
    void copy24BitDib(int heightAdjust) override { w.pictures().Copy24BitDib(std::int16_t(heightAdjust)); }
    void makeMaskBitmaps(const QString& mode) override { w.pictures().MakeMaskBitmaps(mode); }
    void createSoftKey2() override { w.formatCommands().CreateSoftKey2(); }
    void lowPassFilter2() override { w.formatCommands().LowPassFilter2(); }
    void resetWorkViewScroll() override
    {
        w.HScroll1->setValue(0);
        w.VScroll1->setValue(0);
    }

    // Files and sending
    QString dialogFileName() const override { return w.CD1.fileName(); }
    void setDialogFileName(const QString& path) override { w.CD1.setFileName(path); }
    void rememberLoadFolder(int mode) override { w.pictures().RememberLoadFolder(std::int16_t(mode)); }
    formatting::SaveLogoWriters logoWriters() override { return w.saveLogo().writers(); }
    void setSerialSettings(const QString& settings) override { w.MSComm1().SetSettings(settings); }
    bool maySendStart() override { return w.sendCommand().MaySendStart(); }
    void loadLogoFile() override { w.LoadLogoFile(); }
    // Presses the window's own Send button, so the send takes the same path as a click, and
    // reports the outcome through finished. The report comes after this method has returned, from
    // a zero timer or from a SendWatch.
    void pressSendButton(std::function<void(bool delivered)> finished) override
    {
        // This and refused are taken before the press: asked afterwards, SendRunning could report
        // the very send that the press started.
        const bool network = w.mnuRemote->isChecked() || w.mnuFTP->isChecked();
        // A send that runs already refuses this one; its end is not this file's.
        const bool refused = w.sendCommand().SendRunning();
        pressButton(w.btnSendCommand);
        // The network sends report their end only on the window: their file is kept.
        if (refused || network || w.unitLink().protocol().LinkState == 4) {
            // A zero timer runs the callback from the event loop, so the caller is not called back
            // in the middle of its own call. With the host as context, the callback is dropped if
            // the host goes first.
            QTimer::singleShot(0, this, [finished] { finished(false); });
            return;
        }
        // No pointer is kept: the transfer owns the watch, and the watch deletes itself once it
        // has reported.
        new SendWatch(w.logoTransfer(), w.unitLink(), std::move(finished));
    }
    void pressSaveButton() override { pressButton(w.cbSave); }

    // Windows
    std::map<QString, QPointer<QWidget>>& windowList() override { return w.windows; }
    QWidget* windowOwner() override { return &w; }

    // SlateMenuHost
    void openSlateSaveDialog(bool centred) override
    {
        frmSaveSlate& dialog = frmSaveSlate::instance(w.state(), *this);
        Q_UNUSED(centred); // the dialog centres itself on every opening
        dialog.showForSend();
    }
    QImage slateCanvasImage() const override { return w.pbSlate->surface().image(); }
    QString windowCaption() const override { return w.windowTitle(); }
    bool printSlatePage(const QImage& page, const QRect& textBox, const QString& text, QString& failure) override
    {
        // The form is a child of the main window and is also deleted on closing, so it is not
        // freed here on either outcome.
        auto* form = new frmPrint(&w);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->setWindowTitle(w.windowTitle());
        form->resizeSurface(page.width(), page.height());
        form->surface() = page;
        form->setFooter(textBox, text);
        return form->PrintMe(w.slatePrinter, &failure);
    }
    void releaseWorkPictures() override { FormattingController(w.state(), w.keyCommands()).resetDIBs(); }
    void ClearPictPixNew() override { w.ClearPictPixNew(); }
    void hideCurrentLogoPanes() override
    {
        const std::size_t e = element(w.state().CurrentLogo);
        for (auto* panes : {&w.PictKey, &w.PictCombo, &w.Picture5, &w.PictPixnew, &w.PictPixnewKey, &w.PictPixnewCombo})
            (*panes)[e]->surface().setVisible(false);
    }
    void setKeyOnlyEnabled(bool enabled) override { w.mnuKeyOnly->setEnabled(enabled); }
    void setDropShadowChecked(bool checked) override { w.cDropShad->setChecked(checked); }
    // The progress window is up before the wizard is fetched and its fonts are loaded, and it is
    // hidden again before the wizard shows, so that the two do not compete for the screen.
    void openSlateWizard() override
    {
        unitlink::frmProgress& progress = w.progressWindow();
        // The callback given to LoadFonts returns nothing and so cannot stop the load; a Cancel
        // button would have no effect here.
        progress.SetCancelVisible(false);
        progress.SetActivityText(QStringLiteral("Loading Environment, Please Wait"));
        progress.setValue(0);
        progress.ShowProgress();
        frmSlate& wizard = frmSlate::instance(w.state(), *this);
        // The bar follows the fonts as they are added, painted at each step.
        wizard.LoadFonts([&progress](int value, int maximum) {
            progress.setMaximum(maximum);
            progress.setValue(value);
            // repaint draws at once, whereas update would wait for the event loop to get its turn.
            progress.repaint();
        });
        w.HideProgressWindow();
        wizard.showWizard();
    }

    // SlateChoiceHost
    QString slateFontListText() const override { return w.cFontList->currentText(); }
    int slateFontListIndex() const override { return w.cFontList->currentIndex(); }
    // In an editable combo box a new index changes the edit text and emits editTextChanged, which
    // is wired to cFontList_Change. Without the blocker, a change made by the program would be
    // handled like typing.
    void setSlateFontListIndex(int index) override
    {
        const QSignalBlocker quiet(w.cFontList);
        w.cFontList->setCurrentIndex(index);
    }
    void refreshSlateEntry() override { w.rtEnter[0]->update(); }
    int slateEntrySelStart() const override { return w.rtEnter[0]->textCursor().selectionStart(); }
    // Both ends are clamped to the text. With 10 characters, start 8 and length 5 put the anchor
    // at 8 and the cursor at 10, so two characters are selected. The cursor is a copy, so it must
    // be handed back for the selection to show.
    void setSlateEntrySelection(int start, int length) override
    {
        QTextCursor c = w.rtEnter[0]->textCursor();
        const int end = int(w.rtEnter[0]->toPlainText().size());
        c.setPosition(std::clamp(start, 0, end));
        c.setPosition(std::clamp(start + length, 0, end), QTextCursor::KeepAnchor);
        w.rtEnter[0]->setTextCursor(c);
    }
    // Merging changes only the properties set in format, here the font family, so the size and
    // colour of the selected text stay. With nothing selected, no text in the document changes.
    void setSlateEntrySelectionFont(const QString& face) override
    {
        QTextCharFormat format;
        format.setFontFamilies({face});
        w.rtEnter[0]->textCursor().mergeCharFormat(format);
    }
    void setSlateEntrySelectionColor(qint32 colour) override
    {
        QTextCharFormat format;
        format.setForeground(colourOf(colour));
        w.rtEnter[0]->textCursor().mergeCharFormat(format);
    }
    // A text edit fills its page with the Base colour, not with Window, which paint uses for the
    // two colour boxes.
    void setSlateEntryBackColor(qint32 colour) override
    {
        QPalette p = w.rtEnter[0]->palette();
        p.setColor(QPalette::Base, colourOf(colour));
        w.rtEnter[0]->setPalette(p);
    }
    qint32 slateBackBoxColor() const override { return valueOf(w.sBack->palette().color(QPalette::Window)); }
    void setSlateBackBoxColor(qint32 colour) override { paint(w.sBack, colour); }
    qint32 slateTextBoxColor() const override { return valueOf(w.sFill->palette().color(QPalette::Window)); }
    void setSlateTextBoxColor(qint32 colour) override { paint(w.sFill, colour); }

    // The font list's lost focus.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == w.cFontList && event->type() == QEvent::FocusOut)
            guardedHandler(studio::kAppTitle, [&] { SlateChoices(w.state(), w, *this).cFontList_LostFocus(); });
        return QObject::eventFilter(watched, event);
    }

private:
    // An index above 0 means element 1 and anything else element 0, so a negative or larger number
    // cannot select a third element.
    static std::size_t element(int index) { return index > 0 ? 1u : 0u; }
    // Red is in the lowest byte of the colour number: 255 is pure red and 16711680 (0xFF0000) pure
    // blue.
    static QColor colourOf(qint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
    // The inverse of colourOf: red 255, green 128 and blue 0 give 255 + 32768 = 33023. Alpha is
    // not kept.
    static qint32 valueOf(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
    static void paint(QWidget* widget, qint32 colour)
    {
        // A plain child widget does not paint its Window colour unless told to fill its
        // background, so the palette alone might not show.
        widget->setAutoFillBackground(true);
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, colourOf(colour));
        widget->setPalette(p);
    }

    frmStart& w;
};

// Must run once, after the widgets are built: a second call would add another host and a second
// set of connections, and a click would then be handled twice.
void frmStart::wireSlateWizard()
{
    auto* host = new frmStartSlateWizardHost(*this);
    // Turns a SlateMenuCommands method into a slot. The inner lambda captures by value because it
    // outlives this method, and each click builds a fresh command object on the shared state.
    auto menu = [this, host](auto command) {
        return [this, host, command] {
            guardedHandler(studio::kAppTitle, [&] {
                SlateMenuCommands commands(state_, *host);
                (commands.*command)();
            });
        };
    };
    connect(bSendSlate, &QPushButton::clicked, this, menu(&SlateMenuCommands::bSendSlate_Click));
    connect(mnuPrtS, &QAction::triggered, this, menu(&SlateMenuCommands::mnuPrtS_Click));
    connect(mnuSlate, &QAction::triggered, this, menu(&SlateMenuCommands::mnuSlate_Click));

    // The slate editor's font list and custom colour buttons.
    auto choice = [this, host](auto body) {
        return [this, host, body] {
            guardedHandler(studio::kAppTitle, [&] {
                SlateChoices choices(state_, *this, *host);
                body(choices);
            });
        };
    };
    connect(cFontList, &QComboBox::activated, this, choice([](SlateChoices& c) { c.cFontList_Click(); }));
    connect(cFontList, &QComboBox::editTextChanged, this, choice([](SlateChoices& c) { c.cFontList_Change(); }));
    // QComboBox has no signal for losing the focus, so the host watches its events and calls
    // cFontList_LostFocus itself.
    cFontList->installEventFilter(host);
    // Looked up by name and skipped if there is no such button. Both buttons use bMoreB_Click and
    // differ only in the index, 0 here and 1 for bMoreT.
    if (auto* more = findChild<QPushButton*>(QStringLiteral("bMoreB")))
        connect(more, &QPushButton::clicked, this, choice([](SlateChoices& c) { c.bMoreB_Click(0); }));
    if (auto* more = findChild<QPushButton*>(QStringLiteral("bMoreT")))
        connect(more, &QPushButton::clicked, this, choice([](SlateChoices& c) { c.bMoreB_Click(1); }));
}
