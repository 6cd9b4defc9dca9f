/*
 * Asks what to do with a slate, turns it into formatted logo pictures, and saves or sends them as
 * a logo file. showForSend opens the dialog or, in don't-ask mode, runs the remembered action at
 * once. That path and the OK button both call sFormatSlate first, because the logo writers work on
 * the formatted pictures it prepares. MakeTempOvl then writes the file that sSendSlate hands to
 * the host. Two settings carry the choice from one run to the next: mLast (1 send, 2 save, 3 both)
 * and mPrompt (1 means don't ask).
 */
#include "studio/slatewizard/frmSaveSlate.h"

#include "library/SettingsAccess.h"
#include "studio/slatewizard/SlateFormatter.h"

#include "studio/formatting/CommandSupport.h"
#include "studio/formatting/FormatCommands.h"
#include "studio/formatting/FormattedPictures.h"
#include "studio/formatting/FormattedRelease.h"
#include "studio/formatting/SaveMessages.h"
#include "studio/model/StudioState.h"

#include "library/clsFileSystem.h"
#include "library/clsOrvansRegistry.h"
#include "platform/charset/Charset.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/gdi/GdiError.h"
#include "platform/gdi/Raster.h"
#include "platform/vb/VbError.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <set>

using formatting::ImageDone;
using formatting::ImageError;
using formatting::ImageWriting;
namespace support = formatting::support;

namespace {

// Key of this dialog in the host's window list; instance() and the OK handler must use the same
// one.
const QString kWindowName = QStringLiteral("frmSaveSlate");

// Logo files this dialog wrote in this run: only these are replaced without asking.
std::set<QString>& writtenThisRun()
{
    // Holds absolute paths. MakeTempOvl adds one after a successful write, and the send callback
    // takes it out once it has deleted the file.
    static std::set<QString> paths;
    return paths;
}

QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// Leaves the pane hidden, so the caller has to show it once its picture is ready.
void setPane(gdi::PictureSurface& pane, double left, double top, double width, double height)
{
    pane.setTop(top);
    pane.setLeft(left);
    pane.setWidth(width);
    pane.setHeight(height);
    pane.setVisible(false);
}

// Without a primary screen the window stays where it is.
void centreOnScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    forms::centreFrameOn(window, screen->availableGeometry());
}

} // namespace

frmSaveSlate::frmSaveSlate(StudioState& state, SlateWizardHost& host, QWidget* owner)
    : QDialog(owner, Qt::Dialog), s(state), host(host)
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("Please Select One..."));
    setModal(false);
    // Closing the window destroys it, while hide() does not. The window list holds a QPointer,
    // which turns null on destruction, so instance() then builds a new dialog.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Slate Name"), this);
    tSlateName = new QLineEdit(QStringLiteral("Text1"), this);
    tSlateName->setObjectName(QStringLiteral("tSlateName"));
    layout->addWidget(Label1);
    layout->addWidget(tSlateName);
    // The order matters: selectRemembered and the OK handler address the options by index, and
    // options 0 to 2 stand for the stored actions "1" to "3".
    const char* captions[4] = {"Send Slate", "Save as Logo", "Send and Save as Logo", "Don't Ask Again"};
    for (std::size_t i = 0; i < oSaveSlate.size(); ++i) {
        oSaveSlate[i] = new QRadioButton(QString::fromLatin1(captions[i]), this);
        oSaveSlate[i]->setObjectName(QStringLiteral("oSaveSlate%1").arg(i));
        layout->addWidget(oSaveSlate[i]);
    }
    oSaveSlate[0]->setChecked(true);
    auto* buttons = new QHBoxLayout;
    bSaveSlateOK = new QPushButton(QStringLiteral("OK"), this);
    bSaveSlateCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(bSaveSlateOK);
    buttons->addWidget(bSaveSlateCancel);
    layout->addLayout(buttons);
    QWidget::setTabOrder(oSaveSlate[0], oSaveSlate[2]);
    QWidget::setTabOrder(oSaveSlate[2], oSaveSlate[3]);
    QWidget::setTabOrder(oSaveSlate[3], bSaveSlateOK);
    QWidget::setTabOrder(bSaveSlateOK, bSaveSlateCancel);
    QWidget::setTabOrder(bSaveSlateCancel, oSaveSlate[1]);
    QWidget::setTabOrder(oSaveSlate[1], tSlateName);

    connect(bSaveSlateOK, &QPushButton::clicked, this, [this] { bSaveSlateOK_Click(); });
    connect(bSaveSlateCancel, &QPushButton::clicked, this, [this] { bSaveSlateCancel_Click(); });
}

// Looking up a name that is not listed adds a null entry, which fails the cast and leads to a new
// dialog. It is listed before Form_Load runs, and the list does not own it.
frmSaveSlate& frmSaveSlate::instance(StudioState& state, SlateWizardHost& host)
{
    auto& windows = host.windowList();
    if (auto* existing = qobject_cast<frmSaveSlate*>(windows[kWindowName].data()))
        return *existing;
    auto* dialog = new frmSaveSlate(state, host, host.windowOwner());
    windows[kWindowName] = dialog;
    dialog->Form_Load();
    return *dialog;
}

QString frmSaveSlate::setting(const QString& section, const QString& key, const QString& fallback) const
{
    return orvanetalun::readSetting(s.SettingsRegistry.get(), section, key, fallback);
}

void frmSaveSlate::saveSetting(const QString& section, const QString& key, const QString& value)
{
    orvanetalun::writeSetting(s.SettingsRegistry.get(), section, key, value);
}

// Maps the stored action "1", "2" or "3" to option 0, 1 or 2; other text selects nothing.
void frmSaveSlate::selectRemembered()
{
    const int index = mLast == QLatin1String("1")   ? 0
                      : mLast == QLatin1String("2") ? 1
                      : mLast == QLatin1String("3") ? 2
                                                    : -1;
    if (index < 0) {
        // No remembered action: no option is selected.
        for (QRadioButton* option : oSaveSlate)
            option->setAutoExclusive(false);
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // switched off for the whole group first and restored afterwards.
        for (QRadioButton* option : oSaveSlate) {
            option->setChecked(false);
            option->setAutoExclusive(true);
        }
        return;
    }
    oSaveSlate[std::size_t(index)]->setChecked(true);
}

// Runs once per dialog object. In don't-ask mode the options keep their initial state, as the
// dialog will not be shown.
void frmSaveSlate::Form_Load()
{
    loaded_ = true;
    mLast = setting(QStringLiteral("Slate"), QStringLiteral("mLast"), QStringLiteral("1"));
    mPrompt = setting(QStringLiteral("Slate"), QStringLiteral("mprompt"), QStringLiteral("0"));
    tSlateName->setText(s.CurrentFilePath);
    if (mPrompt != QLatin1String("1"))
        selectRemembered();
}

// Form_Activate is called directly in both modes: it refreshes the fields of a visible dialog, and
// in don't-ask mode it carries out the action without a window.
void frmSaveSlate::showForSend()
{
    if (!loaded_)
        Form_Load();
    mPrompt = setting(QStringLiteral("Slate"), QStringLiteral("mprompt"), QStringLiteral("0"));
    if (mPrompt != QLatin1String("1")) {
        show();
        raise();
        activateWindow();
    }
    Form_Activate();
}

// Settings and slate name are read afresh on each call, so a dialog reused after Cancel shows the
// current file and not the text typed earlier.
void frmSaveSlate::Form_Activate()
{
    mPrompt = setting(QStringLiteral("Slate"), QStringLiteral("mprompt"), QStringLiteral("0"));
    tSlateName->setText(s.CurrentFilePath);
    if (mPrompt == QLatin1String("1"))
        hide();
    centreOnScreen(*this);
    mLast = setting(QStringLiteral("Slate"), QStringLiteral("mLast"), QStringLiteral("1"));
    if (mPrompt != QLatin1String("1")) {
        selectRemembered();
        return;
    }
    // Don't-ask mode: the remembered action at once; a repeated Send Slate
    // keeps no file once the unit has it.
    if (sFormatSlate())
        perform(mLast, mLast == QLatin1String("1"));
    hide();
}

// True does not mean that a logo was sent or saved: sSaveSlate reports nothing, and sSendSlate
// also returns true when the host refuses the send. An unknown action does nothing and gives
// false.
bool frmSaveSlate::perform(const QString& last, bool deleteAfterSend)
{
    if (last == QLatin1String("1"))
        return sSendSlate(deleteAfterSend);
    if (last == QLatin1String("2")) {
        sSaveSlate(0);
        return true;
    }
    if (last == QLatin1String("3"))
        return sSendandSave();
    return false;
}

// Formats first and acts only if that worked. The cleanup at the end runs either way, so a failed
// format still hides the panes, re-enables slate entry and unloads the dialog, but leaves the
// stored choice as it was.
void frmSaveSlate::bSaveSlateOK_Click()
{
    hide();
    if (sFormatSlate()) {
        const QString prompt = QStringLiteral("mPrompt");
        // The three plain actions store their own number and keep the prompt on, whatever the
        // action itself returned.
        if (oSaveSlate[0]->isChecked()) {
            sSendSlate();
            saveSetting(QStringLiteral("Slate"), prompt, QStringLiteral("0"));
            host.setSavePromptChecked(true);
            saveSetting(QStringLiteral("Slate"), QStringLiteral("mLast"), QStringLiteral("1"));
        } else if (oSaveSlate[1]->isChecked()) {
            sSaveSlate(0);
            saveSetting(QStringLiteral("Slate"), prompt, QStringLiteral("0"));
            host.setSavePromptChecked(true);
            saveSetting(QStringLiteral("Slate"), QStringLiteral("mLast"), QStringLiteral("2"));
        } else if (oSaveSlate[2]->isChecked()) {
            sSendandSave();
            saveSetting(QStringLiteral("Slate"), prompt, QStringLiteral("0"));
            host.setSavePromptChecked(true);
            saveSetting(QStringLiteral("Slate"), QStringLiteral("mLast"), QStringLiteral("3"));
        } else if (oSaveSlate[3]->isChecked()) {
            // "Don't Ask Again" is not an action of its own: it repeats the stored one, "1" if
            // there is none, and leaves mLast unchanged. From then on showForSend runs that action
            // without showing the dialog.
            mLast = setting(QStringLiteral("Slate"), QStringLiteral("mLast"), QStringLiteral("1"));
            perform(mLast, false);
            saveSetting(QStringLiteral("Slate"), prompt, QStringLiteral("1"));
            host.setSavePromptChecked(false);
        }
    }
    host.rememberLoadFolder(2);
    TurnOffPics();
    host.setSlateEntryEnabled(true);
    host.repaintSlate();
    // Unloaded: the next opening loads it afresh.
    auto& windows = host.windowList();
    // The entry is removed only if it still points to this dialog, so a newer one under the same
    // name stays listed.
    if (windows[kWindowName] == this)
        windows.erase(kWindowName);
    // Deletion waits for the event loop, because this code runs inside the click signal of a
    // button that the dialog owns.
    deleteLater();
}

// Only hides the dialog. It stays in the window list, and instance() returns the same object next
// time without another Form_Load.
void frmSaveSlate::bSaveSlateCancel_Click()
{
    TurnOffPics();
    hide();
}

// False means that the logo file was not written. True covers the other outcomes: the send was
// refused, the read-back failed, or the send button was pressed.
bool frmSaveSlate::sSendSlate(bool deleteAfterSend)
{
    if (!MakeTempOvl())
        return false;
    // A refused send changes nothing: not the file to send, not its name, not the port.
    if (!host.maySendStart())
        return true;
    // Gives the path that MakeTempOvl just wrote, as long as the name field and the folder setting
    // have not changed since.
    const QString path = logoPath();
    host.setDialogFileName(path);
    s.CurrentFilePath = host.dialogFileName();
    host.setSerialSettings(QStringLiteral("9600,n,8,2"));
    host.rememberLoadFolder(1);
    // Only this file's read-back may start the send.
    s.LogoFileLoaded = false;
    host.loadLogoFile();
    // The written file stays on disk here, so the user can still transfer it by hand.
    if (!s.LogoFileLoaded) {
        forms::MsgBox(QStringLiteral("File Slate.ovl created, but communications not established, use File Tab to "
                                     "transfer logo"),
                      forms::vbOKOnly);
        return true;
    }
    host.setCheckListItem(6, 1);
    host.setCheckListItem(8, 0);
    // The callback runs later, when this dialog may already be deleted. It therefore captures the
    // path and the flag by value and must not use the dialog's members.
    host.pressSendButton([path, deleteAfterSend](bool delivered) {
        if (!deleteAfterSend || !delivered)
            return;
        QFile file(path);
        // Windows refuses to delete a read-only file, so write permission is added first.
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        if (file.remove())
            writtenThisRun().erase(absolute(path));
    });
    return true;
}

// Mode 0 passes the typed name to the host's Save command through CurrentFilePath.
void frmSaveSlate::sSaveSlate(int mode)
{
    if (mode == 0) {
        s.CurrentFilePath = tSlateName->text();
        host.pressSaveButton();
    }
    // Mode 1: the file the send wrote stays where it is.
}

// Sending without deletion leaves the .ovl file on disk, and that file is the saved logo, so mode
// 1 has nothing more to write.
bool frmSaveSlate::sSendandSave()
{
    const bool sent = sSendSlate(false);
    sSaveSlate(1);
    return sent;
}

// Hides both sizes of the six panes: element 0 is the full picture, element 1 the quarter one.
void frmSaveSlate::TurnOffPics()
{
    for (int e = 0; e < 2; ++e) {
        host.PictCombo(e).setVisible(false);
        host.Picture5(e).setVisible(false);
        host.PictKey(e).setVisible(false);
        host.PictPixnew(e).setVisible(false);
        host.PictPixnewKey(e).setVisible(false);
        host.PictPixnewCombo(e).setVisible(false);
    }
}

// Returns the message to show, or an empty text for a usable name.
QString frmSaveSlate::slateNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("Please enter a Slate Name.");
    // The name is appended to a folder path, so a separator or a dot name would lead out of that
    // folder.
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        return QStringLiteral("The Slate Name must be a file name without a folder: ") + name;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("The Slate Name holds a control character.");
    if (!charset::isAnsi(name))
        return QStringLiteral("The Slate Name holds characters a logo file name cannot hold: ") + name;
    return {};
}

// The folder is the one stored under File/load, or the application data folder if none is stored.
// The name "News" becomes News.ovl in that folder.
QString frmSaveSlate::logoPath() const
{
    const QString folder = orvanetalun::AddTrailingBackslash(
        setting(QStringLiteral("File"), QStringLiteral("load"), s.AppDataFolder + QLatin1Char('/')));
    return folder + tSlateName->text() + QStringLiteral(".ovl");
}

// Checks the name, asks before replacing a file, picks the writer for the standard and writes.
// False means that no new logo file was made, and the user has been told why or has declined.
bool frmSaveSlate::MakeTempOvl()
{
    const QString problem = slateNameProblem(tSlateName->text());
    if (!problem.isEmpty()) {
        forms::MsgBox(problem, forms::vbOKOnly);
        return false;
    }
    const QString path = logoPath();
    host.setDialogFileName(path);
    s.CurrentFilePath = host.dialogFileName();
    // A file from this run is replaced without asking, which lets repeated sends reuse one name.
    // Paths are compared in absolute form so that a relative spelling still matches.
    if (QFileInfo::exists(path) && !writtenThisRun().contains(absolute(path))) {
        const QString question = QStringLiteral("The file ") + path + QStringLiteral(" already exists. Replace it?");
        if (forms::MsgBox(question, forms::vbYesNo | forms::vbQuestion) != forms::vbYes)
            return false;
    }

    // Has to stay in scope until the write is done, because writer points into it.
    const formatting::SaveLogoWriters writers = host.logoWriters();
    const formatting::LogoWriter* writer = nullptr;
    if (s.VideoStandard == 0 || s.VideoStandard == 1)
        writer = &writers.WriteSdLogo;
    else if (s.VideoStandard == 2 || s.VideoStandard == 3)
        writer = &writers.WriteHdLogoWithLibrary;
    // Catches an unknown video standard as well as a writer that the host has left unset.
    if (!writer || !*writer) {
        forms::MsgBox(QStringLiteral("Function not supported"), forms::vbOKOnly);
        return false;
    }
    try {
        // The writer runs before commitLogoFile is entered, so if it throws, commitLogoFile is not
        // called.
        formatting::commitLogoFile(path, (*writer)(path));
    } catch (const vb::VbError& e) {
        forms::MsgBox(e.description(), forms::vbCritical);
        return false;
    } catch (const std::exception&) {
        forms::MsgBox(formatting::kLogoWriteFailed, forms::vbCritical);
        return false;
    }
    // Recorded only after a successful write, so a failed attempt does not lose the question for
    // an existing file.
    writtenThisRun().insert(absolute(path));
    host.setCheckListItem(5, 1);
    host.setUndoFormatEnabled(false);
    return true;
}

// Turns exceptions into a message and false. The lines after the handlers run only after an
// exception; a plain false from buildFormattedLogo is returned directly.
bool frmSaveSlate::sFormatSlate()
{
    try {
        return buildFormattedLogo();
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler must come first to report
        // lack of memory.
        support::pictureError(support::kErrorLoadingDib, gdi::ErrorNotEnoughMemory);
    } catch (const vb::VbError& e) {
        forms::MsgBox(e.description(), forms::vbCritical);
    } catch (const std::exception&) {
        support::pictureError(support::kErrorLoadingDib, gdi::ErrorInvalidParameter);
    }
    s.LogoFormatted = false;
    return false;
}

// Builds the fill, key and combined pictures in numbered steps whose order matters: the rectangle
// sizes the panes, the rendered fill yields the key, and the combined picture needs both after
// filtering. Each return of false ends the build where it stands.
bool frmSaveSlate::buildFormattedLogo()
{
    // Picks which pane of each pair is worked on for display: 0 full size, 1 quarter size.
    const int cur = support::element(s);
    // 1. Start.
    host.setStatus(QStringLiteral("Formating Slate"), ImageWriting);
    host.refreshWindow();

    // 2. The boxes the slate touches.
    const bool slateBackground = host.slateBackgroundChecked();
    const slatewizard::SlateSelection selection =
        slatewizard::slateSelection(s.SlateObjects, s.VideoStandard, slateBackground);
    // The selection is copied to the shared state and to the host's segment boxes even if the
    // rectangle is refused below.
    s.SegUsed = selection.SegUsed;
    host.setSegmentBoxes(selection.SegUsed);
    s.SegColumnMask = selection.SegColumnMask;
    s.SegRowMask = selection.SegRowMask;
    forms::BusyPointer pointer;

    const slatewizard::SlateFormatRect rect = slatewizard::slateFormatRect(selection, s.VideoStandard);
    // Tested before step 4, so a refused selection leaves the previous formatted pictures
    // unreleased, though LogoFormatted is cleared.
    if (!rect.ok()) {
        host.Picture5(cur).setVisible(true);
        s.LogoFormatted = false;
        host.setStatus(QStringLiteral("Selection Not Correct"), ImageError);
        host.refreshWindow();
        forms::MsgBox(rect.error, forms::vbOKOnly);
        return false;
    }
    const std::int32_t w = rect.width, h = rect.height;
    // Keeps the three colour bytes and drops the top one. The same value colours the panes and is
    // compared in slateKey.
    const gdi::ColorRef background = gdi::ColorRef(host.slateCanvasBackColor()) & 0x00FFFFFF;

    // 3. The unformatted panes go; the formatted ones are cleared.
    host.Picture5(cur).setVisible(false);
    host.PictKey(cur).setVisible(false);
    host.PictCombo(cur).setVisible(false);
    host.PictPixnew(0).cls();
    host.PictPixnewKey(0).cls();
    host.PictPixnewCombo(0).cls();

    // 4. The previous formatted pictures are released.
    formatting::releaseFormattedPictures(s);

    // 5. Pane geometry, all hidden.
    for (gdi::PictureSurface* full : {&host.PictPixnew(0), &host.PictPixnewKey(0), &host.PictPixnewCombo(0)})
        setPane(*full, rect.left, rect.top, w, h);
    for (gdi::PictureSurface* quarter : {&host.PictPixnew(1), &host.PictPixnewKey(1), &host.PictPixnewCombo(1)})
        setPane(*quarter, formatting::quarterFloor(rect.left), formatting::quarterFloor(rect.top),
                formatting::quarterFloor(w), formatting::quarterFloor(h));

    // 6. The source panes at the origin, on the slate background.
    gdi::PictureSurface& source0 = host.Picture5(0);
    for (int e = 0; e < 2; ++e) {
        host.PictKey(e).setHeight(host.Picture5(e).height());
        host.PictKey(e).setWidth(host.Picture5(e).width());
        host.PictCombo(e).setHeight(host.Picture5(e).height());
        host.PictCombo(e).setWidth(host.Picture5(e).width());
    }
    source0.move(0, 0);
    host.Picture5(1).move(0, 0);
    // The quarter pane is sized from the full one, a fourth in each direction: 720 wide becomes
    // 180.
    host.Picture5(1).setHeight(source0.height() / 4);
    host.Picture5(1).setWidth(source0.width() / 4);
    source0.setBackColor(background);

    // 7. The fill.
    gdi::PictureSurface& fill0 = host.PictPixnew(0);
    // The pane must have the very colour that slateKey looks for, or the empty slate area would
    // not come out black in the key.
    fill0.setBackColor(background);
    host.renderSlateFill(QPoint(rect.left, rect.top));
    // 24 bits are required by slateKey. The state and this function share the picture, which also
    // lets the check after the filters notice a replacement.
    auto fill = std::make_shared<gdi::Dib>(w, h, 24);
    s.FormattedDibInfo = gdi::makeBitmapInfo(w, h, 24);
    s.FormattedRowBytes = fill->stride();
    s.FormattedFillDC = gdi::createCompatibleDC();
    s.FormattedFillOld = gdi::selectObject(s.FormattedFillDC.get(), fill);
    s.FormattedFillDib = fill;
    // Has to follow renderSlateFill, as it copies the pane's pixels into the picture that the key
    // and combination are built from.
    if (!gdi::bitBlt(s.FormattedFillDC.get(), 0, 0, w, h, &fill0.hdc(), 0, 0, gdi::SrcCopy)) {
        support::pictureError(support::kErrorLoadingDib, gdi::getLastError());
        return false;
    }
    support::quarterCopy(fill0, host.PictPixnew(1), w, h);
    host.PictPixnew(1).refresh();
    fill0.refresh();
    host.PictPixnew(cur).setVisible(true);

    // 8. The key.
    gdi::DibPtr key = slatewizard::slateKey(*fill, background, slateBackground);
    // The key was taken before the filters of step 10, while background pixels still equal the
    // background colour exactly.
    s.FormattedKeyDC = gdi::createCompatibleDC();
    s.FormattedKeyOld = gdi::selectObject(s.FormattedKeyDC.get(), key);
    s.FormattedKeyDib = key;
    if (slateBackground)
        host.setSoftKeyMenusEnabled(true);

    // 9. The fill as the work picture, and both shown.
    host.importScreenPicture();
    host.setStatusText(QStringLiteral("screen to array"));
    if (!support::showWithQuarter(fill0, host.PictPixnew(1), s.FormattedFillDC, w, h)
        || !support::showWithQuarter(host.PictPixnewKey(0), host.PictPixnewKey(1), s.FormattedKeyDC, w, h))
        return false;
    // Copies all h rows of the fill to FormattedPixels before the filters run.
    gdi::getDIBits(*fill, 0, h, s.FormattedPixels, s.FormattedDibInfo);

    // 10. Soft key and soft colour.
    const bool softKey = host.autoFilterKeysChecked();
    // Both choices are read before the first filter starts, so a menu click handled during that
    // filter cannot change the second one.
    const bool softColour = host.autoFilterColorChecked();
    if (softKey) {
        host.createSoftKey2();
        host.setStatusText(QStringLiteral("Soft Key Created"));
    } else {
        host.setStatusText(QStringLiteral("Soft Key Skipped"));
    }
    if (softColour) {
        host.lowPassFilter2();
        host.setStatusText(QStringLiteral("Soft Color Created"));
    }
    // A command run while a filter let events through may have replaced the pictures.
    if (s.FormattedFillDib != fill || s.FormattedKeyDib != key)
        return false;

    // 11. The combined picture.
    gdi::DibPtr combo = slatewizard::slateCombo(*fill, *key);
    // The combined picture is not kept in the state: it is copied into the pane, and this DC lasts
    // only until the function ends.
    gdi::DcPtr comboDC = gdi::createCompatibleDC();
    gdi::DibPtr comboOld = gdi::selectObject(comboDC.get(), combo);
    const bool shown = gdi::bitBlt(&host.PictPixnewCombo(0).hdc(), 0, 0, w, h, comboDC.get(), 0, 0, gdi::SrcCopy);
    // The old bitmap goes back before the result is tested, so success and failure both leave the
    // DC without the combined picture.
    gdi::selectObject(comboDC.get(), comboOld);
    if (!shown) {
        support::pictureError(support::kDibCopyError, gdi::getLastError());
        return false;
    }
    support::quarterCopy(host.PictPixnewCombo(0), host.PictPixnewCombo(1), w, h);
    host.PictPixnewCombo(0).refresh();
    host.PictPixnewCombo(1).refresh();

    // 12. The window shows the formatted logo.
    host.PictPixnew(0).setVisible(false);
    host.PictPixnewCombo(0).setVisible(true);
    host.markKeyFillView();
    {
        const gdi::PictureSurface& pane = host.PictPixnew(cur);
        // A divisor of 0 counts as 1, so the marker keeps a size. At divisor 1 a pane 512 wide
        // gives a marker 1024 wide.
        const double zoom = std::max<int>(1, s.ViewZoomDivisor);
        host.setMapMarker(pane.left() * 2, pane.top() * 2, pane.width() * 2 * zoom, pane.height() * 2 * zoom);
    }
    host.enableFormattedMenus();
    host.PictPixnew(cur).setVisible(false);
    // Set only now, past the last point where the build can return false, so the flag stands for a
    // complete set of pictures.
    s.LogoFormatted = true;
    host.SetKeyFillAsPict();
    host.setStatus(QStringLiteral("Logo Reformatted"), ImageDone);
    host.setCheckListItem(1, 1);
    host.PictPixnew(cur).refresh();
    host.PictPixnewCombo(cur).setVisible(true);
    host.refreshWindow();
    host.setStatus(QStringLiteral("Slate Created"), ImageDone);
    // The full fill pane, hidden at the start of step 12, ends up visible again together with the
    // combined one.
    host.PictPixnew(0).setVisible(true);
    return true;
}
