#include "studio/formatting/SaveLogo.h"
#include "studio/formatting/SaveMessages.h"

#include "studio/logofile/HdLogoWriter.h"
#include "studio/model/StudioState.h"

#include "common/logofile/LogoEncoding.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/MsgBox.h"
#include "platform/fs/AtomicFile.h"
#include "platform/vb/VbError.h"
#include "studio/model/StudioLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace formatting {

namespace {

const QString kSource = QStringLiteral("SaveLogo");
// Base of the application's own error numbers.
constexpr int vbObjectError = -2147221504;

// A failure of the clock check; it has its own message.
struct ClockCheckFailed {
    vb::VbError error;
};

// One file to replace: prepared first, committed later.
class PreparedFile {
public:
    // A read-only file of the name is replaced all the same; it gets its mode back
    // when the replacement fails.
    PreparedFile(const QString& path, const QByteArray& bytes) : file_(path, fs::ReadOnlyTarget::Replace)
    {
        if (!file_.open() || !file_.write(bytes))
            fail();
    }
    void commit()
    {
        if (!file_.commit())
            fail();
    }

private:
    [[noreturn]] void fail()
    {
        throw vb::VbError(
            SaveWriteFailed, kSource,
            QStringLiteral("The file %1 could not be written: %2").arg(file_.path(), file_.errorString()));
    }

    fs::AtomicFile file_;
};

} // namespace

SaveWriterKind chooseSaveWriter(bool animation, std::int16_t VideoStandard, std::int32_t Platform)
{
    const bool sd = VideoStandard == 0 || VideoStandard == 1;
    if (animation)
        return sd ? SaveWriterKind::SdAnimation : SaveWriterKind::NotSupported;
    if (sd)
        return SaveWriterKind::SdStill;
    return Platform == 2 ? SaveWriterKind::HdStillWithLibrary : SaveWriterKind::HdStill;
}

const LogoWriter* SaveLogoWriters::forKind(SaveWriterKind kind) const
{
    const LogoWriter* writer = nullptr;
    switch (kind) {
    case SaveWriterKind::SdStill: writer = &WriteSdLogo; break;
    case SaveWriterKind::HdStill: writer = &WriteHdLogo; break;
    case SaveWriterKind::HdStillWithLibrary: writer = &WriteHdLogoWithLibrary; break;
    case SaveWriterKind::SdAnimation: writer = &WriteAnimationLogo; break;
    case SaveWriterKind::NotSupported: break;
    }
    return writer && *writer ? writer : nullptr;
}

QString handsFileFor(const QString& logoPath)
{
    const QFileInfo info(logoPath);
    if (info.suffix().isEmpty())
        return logoPath + QStringLiteral(".ovh");
    return logoPath.left(logoPath.size() - info.suffix().size()) + QStringLiteral("ovh");
}

void commitLogoFile(const QString& path, WrittenLogo written, bool pad)
{
    if (written.onDisk)
        return;
    if (pad)
        logofile::padToMultipleOf8(written.logo);
    PreparedFile logo(path, written.logo);
    std::optional<PreparedFile> hands;
    if (written.handsFile)
        hands.emplace(handsFileFor(path), *written.handsFile);
    logo.commit();
    if (hands)
        hands->commit();
}

SaveLogo::SaveLogo(StudioState& state, SaveLogoHost& host, SaveLogoWriters writers)
    : state_(state), host_(host), writers_(std::move(writers))
{}

void SaveLogo::cbSave_Click()
{
    if (!state_.LogoFormatted) {
        forms::MsgBox(kFormatBeforeSave, forms::vbOKOnly);
        return;
    }
    try {
        save();
        return;
    } catch (const ClockCheckFailed& e) {
        // The refusal names what is missing after the message.
        forms::setScreenMousePointer(forms::vbDefault);
        forms::MsgBox(QStringLiteral("Error creating clock Logo, Please try again") + QStringLiteral("\n\n")
                          + e.error.description(),
                      forms::vbCritical);
        return;
    } catch (const HdLibraryError& e) {
        // The YCbCr library's own failure text.
        forms::setScreenMousePointer(forms::vbDefault);
        forms::MsgBox(e.description(), forms::vbCritical);
        return;
    } catch (const vb::VbError& e) {
        // A cancelled save dialog is the user's choice, not an error: nothing was touched.
        if (e.number() == forms::cdlCancel) {
            forms::setScreenMousePointer(forms::vbDefault);
            return;
        }
        qCDebug(lcStudioFormatting) << "SaveLogo::cbSave_Click failed:" << e.what();
    } catch (const std::exception& e) {
        qCDebug(lcStudioFormatting) << "SaveLogo::cbSave_Click failed:" << e.what();
    }
    forms::setScreenMousePointer(forms::vbDefault);
    forms::MsgBox(kLogoWriteFailed, forms::vbCritical);
}

void SaveLogo::clockCheck()
{
    SaveClockHands* clock = host_.clockHands();
    if (!clock)
        throw ClockCheckFailed{vb::VbError(91, kSource, QStringLiteral("There is no clock model."))};
    if (clock->customHandsChosen()) {
        clock->setAutoHands(false);
        clock->setGenerateAutoHands(false);
        QString description;
        const int number = clock->CheckHandsFiles(description);
        if (number != 0)
            throw ClockCheckFailed{vb::VbError(vbObjectError + number, kSource, description)};
    } else if ((!clock->AutoHands() && !clock->GenerateAutoHands())
               || (clock->AutoHands() && !clock->handsFileImagesLoaded())) {
        // A hands file source with no images read is no source either.
        throw ClockCheckFailed{vb::VbError(vbObjectError + 1001, kSource,
                                           QStringLiteral("Automatic Analog Clock Hands File is not loaded."))};
    }
}

QString askOvlSavePath(forms::CommonDialog& cd, QString& currentFilePath)
{
    cd.setCancelError(true);
    cd.setFilter(QStringLiteral("Orvane Logo File|*.ovl"));
    cd.setFilterIndex(1);
    cd.setFlags(forms::cdlOFNHideReadOnly);
    cd.setFileName(currentFilePath);
    cd.setDialogTitle(QStringLiteral("Save OVL"));
    // A name given without an extension becomes a logo file.
    cd.setDefaultExt(QStringLiteral("ovl"));
    try {
        cd.showSave();
    } catch (...) {
        cd.setDefaultExt(QString());
        throw;
    }
    cd.setDefaultExt(QString());
    currentFilePath = cd.fileName();
    return currentFilePath;
}

void SaveLogo::save()
{
    forms::CommonDialog& cd = host_.CD1();
    const QString path = askOvlSavePath(cd, state_.CurrentFilePath);

    // Every refusal comes before the file on disk is touched.
    if (state_.ACLKChoosen)
        clockCheck();
    host_.RememberLoadFolder(1);
    const SaveWriterKind kind = chooseSaveWriter(host_.cAnni1Checked(), state_.VideoStandard, state_.Platform);
    const LogoWriter* writer = writers_.forKind(kind);
    if (!writer) {
        forms::MsgBox(QStringLiteral("Function not supported"), forms::vbOKOnly);
        return;
    }
    commitLogoFile(path, (*writer)(path));
    // A writer that loads frames through the dialog leaves it on the saved file.
    cd.setFileName(path);

    host_.setCheckListItem(5, 1);
    forms::setScreenMousePointer(forms::vbDefault);
    host_.setUndoFormatEnabled(false);

    if (forms::MsgBox(kSendLogoNow, forms::vbYesNo) != forms::vbYes)
        return;
    // A refused send changes nothing: not the port, not the file to send.
    if (!host_.maySendStart())
        return;
    host_.setSerialSettings(QStringLiteral("9600,n,8,2"));
    // Only a read-back of this file lets the send start.
    state_.LogoFileLoaded = false;
    host_.LoadLogoFile();
    if (!state_.LogoFileLoaded) {
        forms::MsgBox(kNoCommunications, forms::vbOKOnly);
        return;
    }
    host_.setCheckListItem(6, 1);
    host_.setCheckListItem(8, 0);
    host_.pressSendButton();
}

} // namespace formatting
