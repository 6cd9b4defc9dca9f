// The units explorer following the device manager's work: progress records and the status
// indicator, thumbnails, state pictures after errors, schedule confirmations and firmware
// upgrade reports. Questions and confirmations asked inside an event never wait in it: they
// open without blocking and the answer looks the unit up again.
#include "manager/explorer/ExplorerSettings.h"
#include "manager/explorer/frmFTP.h"

#include "manager/engine/Firmware.h"
#include "manager/explorer/ThumbManager.h"
#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/units/clsProgress.h"

#include "common/HandlerGuard.h"
#include "manager/model/ManagerLogging.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Vb.h"

#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cmath>

using orvanetalun::eStateIcon;

namespace manager {

namespace {

using explorerkeys::kProgram;
// Error kind of a unit that does not answer.
constexpr qint32 kUnitDown = 8;
// blink() lets this many events pass and acts on the next one: the counter runs from 0 to 20, so
// the lamp changes on the 21st, the 42nd and so on.
constexpr int16_t kBlinkEvery = 20;

// A reply of several lines as the status bar shows it: one line, its lines joined by blanks.
QString oneLine(const QString& text)
{
    // A run of line ends counts as one break, so CR LF pairs and empty lines leave no empty parts.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.trimmed();
    // Lines that held only blanks are empty after the trimming and would leave double blanks in
    // the joined text: "Failed\r\n  \r\n try later" becomes "Failed try later".
    lines.removeAll(QString());
    return lines.join(u' ');
}

} // namespace

// Call it once, after deviceManager_ is set: a second call would connect each lambda again and run
// its handler twice per event. The form is the context object of the connections, so they end with
// it.
void frmFTP::connectWorkEvents()
{
    clsDeviceManager* dm = deviceManager_.get();
    // Each lambda keeps its own copy of guard, since this local is gone by the time a signal
    // arrives. An exception in a handler thus ends in guardedHandler and does not travel back
    // through the signal.
    auto guard = [](auto&& body) { guardedHandler(kProgram, body); };
    connect(dm, &clsDeviceManager::DownLoadComplete, this,
            [this, guard](const QString& ip) { guard([&] { DeviceManager_DownLoadComplete(ip); }); });
    connect(dm, &clsDeviceManager::UploadComplete, this,
            [this, guard](const QString& ip) { guard([&] { DeviceManager_UploadComplete(ip); }); });
    connect(dm, &clsDeviceManager::DownloadProgress, this, [this, guard](const QString& ip, qint32 done, qint32 other) {
        guard([&] { DeviceManager_DownloadProgress(ip, done, other); });
    });
    connect(dm, &clsDeviceManager::UploadProgress, this, [this, guard](const QString& ip, qint32 done, qint32 total) {
        guard([&] { DeviceManager_UploadProgress(ip, done, total); });
    });
    connect(dm, &clsDeviceManager::ThumbnailProgress, this,
            [this, guard](const QString& ip, qint32, qint32) { guard([&] { DeviceManager_ThumbnailProgress(ip); }); });
    connect(dm, &clsDeviceManager::ThumbnailComplete, this,
            [this, guard](const QString& ip) { guard([&] { DeviceManager_ThumbnailComplete(ip); }); });
    connect(
        dm, &clsDeviceManager::ThumbnailDownloaded, this,
        [this, guard](const QString& ip, const QString& key, const QString& name, qint32 type, const QByteArray& data) {
            guard([&] { DeviceManager_ThumbnailDownloaded(ip, key, name, type, data); });
        });
    connect(dm, &clsDeviceManager::FTPError, this, [this, guard](const QString& ip, qint32 kind, const QString& text) {
        guard([&] { DeviceManager_FTPError(ip, kind, text); });
    });
    // Three signals of the same shape share one handler; the text beside each becomes the start of
    // the success message, as in "Cue done on ...".
    const std::pair<void (clsDeviceManager::*)(const QString&), QString> logoCommands[] = {
        {&clsDeviceManager::FadeInComplete, QStringLiteral("Fade In")},
        {&clsDeviceManager::FadeOutComplete, QStringLiteral("Fade Out")},
        {&clsDeviceManager::CueComplete, QStringLiteral("Cue")}};
    for (const auto& [signal, command] : logoCommands) {
        // The command is copied into the lambda, because the table it comes from lives only as
        // long as this function.
        connect(dm, signal, this, [this, guard, command = command](const QString& ip) {
            guard([&] { DeviceManager_LogoCommandComplete(ip, command); });
        });
    }
    connect(dm, &clsDeviceManager::SchedualeEnableComplete, this,
            [this, guard](const QString& ip) { guard([&] { DeviceManager_SchedualeEnableComplete(ip); }); });
    connect(dm, &clsDeviceManager::SchedualeDisableComplete, this,
            [this, guard](const QString& ip) { guard([&] { DeviceManager_SchedualeDisableComplete(ip); }); });
    connect(dm, &clsDeviceManager::FirmwareUpgradeDone, this, [this, guard](const QString& ip, qint32 kind) {
        guard([&] { DeviceManager_FirmwareUpgradeDone(ip, kind); });
    });
    connect(dm, &clsDeviceManager::FirmwareUpgradeError, this,
            [this, guard](const QString& ip, qint32 kind, qint32 unit, qint32 file, const QString& text) {
                guard([&] { DeviceManager_FirmwareUpgradeError(ip, kind, unit, file, text); });
            });
    connect(dm, &clsDeviceManager::FirmwareUpgradeQuestion, this,
            [this, guard](const QString& ip, qint32 kind, qint32 unit, qint32 file) {
                guard([&] { DeviceManager_FirmwareUpgradeQuestion(ip, kind, unit, file); });
            });
}

// ---- transfers ----

std::optional<float> frmFTP::TransferPercent(double done, double total)
{
    // No percentage comes from a total of zero or from values that are not finite; the progress
    // handlers then keep the one the record has. The result is not limited to 100: 1 of 3 gives
    // 33.33, but 150 of 100 gives 150.
    if (total == 0 || !std::isfinite(done) || !std::isfinite(total))
        return std::nullopt;
    return float(vb::Round(done / total * 100.0, 2));
}

// Shows that work is going on by switching the lamp between yellow and unlit, called through
// blink() for transfers and directly for thumbnails.
void frmFTP::toggleIndicator()
{
    if (!setup_.reports)
        return;
    // A standing failure keeps the lamp red: it shows the worst state standing.
    if (!unitErrors_.isEmpty()) {
        setup_.reports->setIndicatorColor(ExplorerReports::Red);
        return;
    }
    // Yellow goes to unlit and whatever else goes to yellow, so a lamp that was green starts its
    // blinking with yellow.
    const int now = setup_.reports->IndicatorColor();
    setup_.reports->setIndicatorColor(now == ExplorerReports::Unlit    ? ExplorerReports::Yellow
                                      : now == ExplorerReports::Yellow ? ExplorerReports::Unlit
                                                                       : ExplorerReports::Yellow);
}

// The caller's counter is changed in place. Downloads and uploads have one each, shared by all
// units, so two units uploading at once make the lamp change twice as fast.
void frmFTP::blink(int16_t& counter)
{
    if (counter < kBlinkEvery) {
        ++counter;
        return;
    }
    counter = 0;
    toggleIndicator();
    // A unit's failure text stays until its unit gets over it: a transfer never covers it.
    if (setup_.reports && statusErrorUnit_.isEmpty())
        setup_.reports->setStatusText(QStringLiteral("Transferring Files..."));
}

namespace {

// The record of the unit, made on its first progress event.
clsProgressPtr progressOf(clsProgressManager& manager, const QString& ip)
{
    // The record lasts until transferDone() or a failure of the unit removes it. A progress event
    // that comes after that starts a new one.
    if (!manager.Progresses().ItemExists(ip))
        manager.AddNew(ip);
    return manager.Progresses().Item(ip);
}

// otherUnitShown: another unit's failure text is shown, and stays.
void transferDone(clsProgressManager* manager, ExplorerReports* reports, const QString& ip, bool unitsFailed,
                  bool otherUnitShown)
{
    // Red is set after SetToReady(), so that a failure still standing has the last word on the
    // lamp. Either pointer may be null, and its half is then left out.
    if (reports) {
        if (!otherUnitShown)
            reports->SetToReady();
        // Ready for this unit, but other units' failures still stand.
        if (unitsFailed)
            reports->setIndicatorColor(ExplorerReports::Red);
    }
    if (manager && manager->Progresses().ItemExists(ip))
        manager->Progresses().Remove(ip);
}

} // namespace

void frmFTP::DeviceManager_DownLoadComplete(const QString& ip)
{
    // The local pane is read again so that the file just downloaded shows in it.
    if (LocalFilesSource* pane = setup_.host ? setup_.host->localPane() : nullptr)
        pane->RefreshFileView();
    // This must come before transferDone(): the two flags passed there are to tell what still
    // stands once the failures this work made good are gone.
    clearUnitErrorsDoneBy(ip);
    transferDone(progressManager_.get(), setup_.reports, ip, !unitErrors_.isEmpty(), !statusErrorUnit_.isEmpty());
}

void frmFTP::DeviceManager_UploadComplete(const QString& ip)
{
    clearUnitErrorsDoneBy(ip);
    transferDone(progressManager_.get(), setup_.reports, ip, !unitErrors_.isEmpty(), !statusErrorUnit_.isEmpty());
    // The end of every upload is shown, also of one too short to blink the lamp.
    QString name;
    // The file name comes from the connection. When the unit has none any more the name stays
    // empty and no success is reported.
    if (deviceManager_ && deviceManager_->FTPConnections().ItemExists(ip))
        name = deviceManager_->FTPConnections().Item(ip)->CurrentFileName();
    // The words go out after transferDone(), which may have set the bar to ready and would
    // otherwise replace them.
    if (!name.isEmpty())
        showSuccess(QStringLiteral("Uploaded file: ") + name + QStringLiteral(" to ") + unitTitle(ip) + u'.');
}

// The full size is taken from the connection's text and not from the signal, whose last number is
// unused here; uploads get their total from the signal.
void frmFTP::DeviceManager_DownloadProgress(const QString& ip, qint32 done, qint32)
{
    if (!progressManager_ || !deviceManager_)
        return;
    const clsProgressPtr record = progressOf(*progressManager_, ip);
    record->setOperation(ActionDownload);
    clsFTPConnections& connections = deviceManager_->FTPConnections();
    if (connections.ItemExists(ip)) {
        const clsFTPConnectionPtr c = connections.Item(ip);
        record->setFileName(c->CurrentFileName());
        // A size that is no number leaves the percentage as it was.
        bool number = false;
        const double size = c->CurrentFileSize().trimmed().toDouble(&number);
        if (number) {
            // With "2048" as the size and 512 done the record gets 25. A size of "0" is a number,
            // but TransferPercent() gives nothing for it and the old percentage stays.
            if (const std::optional<float> percent = TransferPercent(done, vb::RoundHalfEven(size)))
                record->setPercentDone(*percent);
        }
    }
    blink(downloadBlinks_);
}

void frmFTP::DeviceManager_UploadProgress(const QString& ip, qint32 done, qint32 total)
{
    if (!progressManager_ || !deviceManager_)
        return;
    const clsProgressPtr record = progressOf(*progressManager_, ip);
    record->setOperation(ActionUpload);
    clsFTPConnections& connections = deviceManager_->FTPConnections();
    if (connections.ItemExists(ip))
        record->setFileName(connections.Item(ip)->CurrentFileName());
    if (const std::optional<float> percent = TransferPercent(done, total))
        record->setPercentDone(*percent);
    blink(uploadBlinks_);
}

// ---- thumbnails ----

void frmFTP::DeviceManager_ThumbnailProgress(const QString&)
{
    // Thumbnails change the lamp on each event, without the counter that slows it down for
    // transfers.
    toggleIndicator();
    if (setup_.reports && statusErrorUnit_.isEmpty())
        setup_.reports->setStatusText(QStringLiteral("Preparing thumbnails, please wait..."));
}

void frmFTP::DeviceManager_ThumbnailComplete(const QString&)
{
    // With a failure standing, its text and red lamp come back in place of the thumbnail message.
    // Without reports the else branch is taken too, and showStandingFailure() returns at once.
    if (setup_.reports && unitErrors_.isEmpty())
        setup_.reports->SetToReady();
    else
        showStandingFailure();
}

void frmFTP::DeviceManager_ThumbnailDownloaded(const QString& ip, const QString& key, const QString& fileName,
                                               qint32 thumbnailType, const QByteArray& data)
{
    if (!thumbManager_)
        return;
    QByteArray head = data;
    const auto type = orvanetalun::eThumbnailType(thumbnailType);
    const std::optional<clsThumbnailInfo> info = thumbManager_->ProcessThumbnail(ip, key, fileName, type, head);
    // Property thumbnails are processed above but get no row in the list. For the other types the
    // list is told even when info is empty.
    if (type != orvanetalun::eThumbnailType::tProperty && ftpList_)
        ftpList_->AddThumbnailItem(key, info);
}

// ---- errors ----

void frmFTP::setStateIcon(const QString& ip, int32_t state)
{
    // The state is kept twice, on the tree node and in the units manager's hardware list. Both are
    // set here so that they agree; a unit found in only one of them is set there alone.
    if (ftpTree_) {
        if (const clsTreeNodePtr node = ftpTree_->TreeNodes().Item(ip))
            node->setStateIcon(state);
    }
    if (UnitsManager && UnitsManager->HardwareList()->ItemExists(ip))
        UnitsManager->HardwareList()->Item(ip)->setStateIcon(eStateIcon(state));
}

QString frmFTP::unitTitle(const QString& ip) const
{
    const clsTreeNodePtr node = ftpTree_ ? ftpTree_->TreeNodes().Item(ip) : nullptr;
    // A unit without a name of its own is shown by its address alone, which avoids the address
    // twice. One named "Studio" reads "Studio" with the address in brackets after it.
    if (!node || node->NodeText().isEmpty() || node->NodeText() == ip)
        return ip;
    return node->NodeText() + QStringLiteral(" (") + ip + u')';
}

// An empty reason takes the tip away. The unit's address finds its node, and the node's control
// key finds the widget item that carries the tip.
void frmFTP::showUnitErrorTip(const QString& ip, const QString& reason)
{
    if (!ftpTree_)
        return;
    if (const clsTreeNodePtr node = ftpTree_->TreeNodes().Item(ip)) {
        if (QTreeWidgetItem* item = ftpTree_->node(node->ControlKey()))
            item->setToolTip(0, reason);
    }
}

// Adds a failure to those standing for the unit. They stay until the unit does the same work, see
// clearUnitErrorsDoneBy(), or until clearUnitErrors() drops them all.
void frmFTP::keepUnitError(const QString& ip, int32_t state, const QString& reason, const ActionWork& work)
{
    QList<UnitError>& errors = unitErrors_[ip];
    // The same work failing again stands once, with its latest reason.
    errors.removeIf([&](const UnitError& e) { return e.work.known() && sameWorkDone(e.work, work); });
    // Appending with a rising number keeps the list in order of time, so back() is the unit's
    // latest failure. If failures 3 and 5 stand and the work of 3 fails again as 6, the list holds
    // 5 and 6. The numbers run across all units, which lets latestFailedUnit() compare them.
    errors.append(UnitError{state, reason, work, ++errorOrder_});
    showUnitErrorTip(ip, reason);
}

// Removes only the failures of the work the device manager is reporting now, so it belongs inside
// the completion event. A finished upload does not clear the failure of some other work on the
// same unit.
void frmFTP::clearUnitErrorsDoneBy(const QString& ip)
{
    const auto found = unitErrors_.find(ip);
    if (found == unitErrors_.end() || !deviceManager_)
        return;
    const ActionWork& done = deviceManager_->ReportedWork();
    // Nothing removed means that nothing shown has changed, so the text, tip and lamp are left
    // alone.
    if (found->removeIf([&](const UnitError& e) { return sameWorkDone(e.work, done); }) == 0)
        return;
    if (found->isEmpty()) {
        // The entry must go with its last failure: other methods take a found entry as a standing
        // failure and read back() from its list. The iterator is not valid after this, so
        // unitErrorsChanged() looks the unit up again.
        unitErrors_.erase(found);
        // The unit did the work: it is on line, whatever its picture said.
        setStateIcon(ip, int32_t(eStateIcon::tConnectedUnit));
    }
    unitErrorsChanged(ip);
}

// Drops the unit's failures whatever work they belong to, and leaves its state picture as it is.
void frmFTP::clearUnitErrors(const QString& ip)
{
    // The second test covers a unit with no failure kept whose text is still in the status bar;
    // that text has to give way too.
    if (unitErrors_.remove(ip) > 0 || statusErrorUnit_ == ip)
        unitErrorsChanged(ip);
}

// Brings tip, status text and lamp in line with unitErrors_, so call it after the map has changed.
// The tip is set even when there are no reports.
void frmFTP::unitErrorsChanged(const QString& ip)
{
    const auto left = unitErrors_.constFind(ip);
    const bool failed = left != unitErrors_.cend();
    showUnitErrorTip(ip, failed ? left->back().reason : QString());
    if (!setup_.reports)
        return;
    // The lamp needs no change here, as the unit still has a failure. The text is replaced only if
    // it is this unit's: another unit's text stays.
    if (failed) {
        // Another failure of the unit still stands: the text says the latest.
        if (statusErrorUnit_ == ip)
            setup_.reports->setStatusText(left->back().reason);
        return;
    }
    if (statusErrorUnit_ == ip) {
        // The unit's error text gives way to another unit's standing failure, or to Ready.
        statusErrorUnit_.clear();
        showStandingFailure();
    }
    // Only the last failure of all units ends the error indication. If A and B have failed and B
    // recovers, the lamp stays red for A.
    if (unitErrors_.isEmpty()) {
        setup_.reports->StopErrorIndication();
        // Only red turns green, so the yellow or unlit lamp of a running transfer is not
        // disturbed.
        if (setup_.reports->IndicatorColor() == ExplorerReports::Red)
            setup_.reports->setIndicatorColor(ExplorerReports::Green);
    }
}

// The newest failure takes over the status text, whichever unit's text was there. statusErrorUnit_
// remembers whose it is, and while it is set the progress messages leave the text alone.
void frmFTP::DeviceManager_FTPError(const QString& ip, qint32 kind, const QString& text)
{
    const QString message = oneLine(text);
    try {
        // Text and lamp are set first, so the failure is on show even if one of the later steps
        // throws.
        if (setup_.reports) {
            setup_.reports->StartErrorIndication();
            setup_.reports->setStatusText(message);
            setup_.reports->setIndicatorColor(ExplorerReports::Red);
            statusErrorUnit_ = ip;
        }
        // A failure ends the unit's transfer and its window with it: the failure stands in the
        // status text and the lamp, and no window is left over the user's work.
        if (progressManager_ && progressManager_->Progresses().ItemExists(ip))
            progressManager_->Progresses().Remove(ip);
        // A unit that is down keeps its folders and the list: the user's place stands, and the
        // next command logs in again.
        const int32_t state = int32_t(kind == kUnitDown ? eStateIcon::tUnitError : eStateIcon::tWarning);
        setStateIcon(ip, state);
        keepUnitError(ip, state, message, deviceManager_ ? deviceManager_->ReportedWork() : ActionWork{});
    } catch (const vb::VbError& e) {
        // Only a VbError ends here; other exceptions go on to the guard set up in
        // connectWorkEvents().
        qCDebug(lcManagerExplorer) << "frmFTP::DeviceManager_FTPError failed:" << e.what();
        if (setup_.debugMode)
            WriteDebug(QStringLiteral("Err frmFTP DVM_FTPError Sub#  %1 %2").arg(e.number()).arg(e.description()));
    }
}

void frmFTP::DeviceManager_LogoCommandComplete(const QString& ip, const QString& command)
{
    clearUnitErrorsDoneBy(ip);
    const auto failed = unitErrors_.constFind(ip);
    // clearUnitErrorsDoneBy() sets the picture only when it removes the last failure. Here it is
    // set in either case: to the state of the latest failure still standing, or to connected.
    setStateIcon(ip, failed != unitErrors_.cend() ? failed->back().state : int32_t(eStateIcon::tConnectedUnit));
    showSuccess(command + QStringLiteral(" done on ") + unitTitle(ip) + u'.');
}

// Gives an empty string when no unit has a failure. If A holds failures 2 and 7 and B holds 5, the
// answer is A; the order of the map plays no part.
QString frmFTP::latestFailedUnit() const
{
    QString unit;
    quint64 latest = 0;
    for (auto it = unitErrors_.cbegin(); it != unitErrors_.cend(); ++it) {
        for (const UnitError& e : it.value()) {
            if (e.order >= latest) {
                latest = e.order;
                unit = it.key();
            }
        }
    }
    return unit;
}

// Puts the latest failure of all units into the status bar, or sets it to ready when none is left.
// statusErrorUnit_ is kept in step with the text.
void frmFTP::showStandingFailure()
{
    if (!setup_.reports)
        return;
    const QString unit = latestFailedUnit();
    if (unit.isEmpty()) {
        statusErrorUnit_.clear();
        setup_.reports->SetToReady();
        return;
    }
    // The unit was just found in the map, so the subscript adds no entry, and its list is not
    // empty, which the use of latest below relies on.
    const QList<UnitError>& errors = unitErrors_[unit];
    const auto latest = std::max_element(errors.cbegin(), errors.cend(),
                                         [](const UnitError& a, const UnitError& b) { return a.order < b.order; });
    statusErrorUnit_ = unit;
    setup_.reports->setStatusText(latest->reason);
    setup_.reports->setIndicatorColor(ExplorerReports::Red);
}

// Shows the words alone only when no failure stands and the status text belongs to no failed unit.
void frmFTP::showSuccess(const QString& words)
{
    if (!setup_.reports)
        return;
    if (unitErrors_.isEmpty()) {
        if (statusErrorUnit_.isEmpty())
            setup_.reports->setStatusText(words);
        return;
    }
    // The failure first: a success elsewhere does not make it go away.
    statusErrorUnit_ = latestFailedUnit();
    const QList<UnitError>& errors = unitErrors_[statusErrorUnit_];
    const auto latest = std::max_element(errors.cbegin(), errors.cend(),
                                         [](const UnitError& a, const UnitError& b) { return a.order < b.order; });
    // A reason "No answer." and the words "Cue done on Studio." give "No answer. Since then: Cue
    // done on Studio." The next success starts again from the bare reason, so the text does not
    // grow.
    setup_.reports->setStatusText(latest->reason + QStringLiteral(" Since then: ") + words);
    setup_.reports->setIndicatorColor(ExplorerReports::Red);
}

// ---- schedules and firmware ----

void frmFTP::DeviceManager_SchedualeEnableComplete(const QString&)
{
    // There is no callback, as nothing depends on how the box is closed.
    forms::OpenMsgBox(this, QStringLiteral("Schedule was enabled successfully."), forms::vbInformation, QString(),
                      nullptr);
}

void frmFTP::DeviceManager_SchedualeDisableComplete(const QString&)
{
    forms::OpenMsgBox(this, QStringLiteral("Schedule was disabled successfully."), forms::vbInformation, QString(),
                      nullptr);
}

void frmFTP::DeviceManager_FirmwareUpgradeDone(const QString& ip, qint32)
{
    // Done before the test for reports, so that the failures made good are removed from the unit
    // even when there is nowhere to report to.
    clearUnitErrorsDoneBy(ip);
    if (!setup_.reports)
        return;
    setup_.reports->AddUpgradeInfo(QStringLiteral("Firmware in ") + ip
                                   + QStringLiteral(" was upgraded successfully. "));
    setup_.reports->SetUpgradeNodeDone(ip);
}

void frmFTP::DeviceManager_FirmwareUpgradeError(const QString& ip, qint32, qint32, qint32, const QString& message)
{
    if (!setup_.reports)
        return;
    // The message goes to the upgrade report only. It is not added to unitErrors_ here, so this
    // handler changes neither the lamp nor the status text.
    setup_.reports->AddUpgradeInfo(QStringLiteral("Error in ") + ip + QStringLiteral(": ") + message);
    setup_.reports->SetUpgradeNodeError(ip);
}

void frmFTP::DeviceManager_FirmwareUpgradeQuestion(const QString& ip, qint32, qint32 unitProduct,
                                                   qint32 firmwareProduct)
{
    // The text names the firmware's product first and the unit's second, the reverse of the order
    // in which the signal gives them.
    const QString text = QStringLiteral("Firmware type selected ") + clsStrings::ToString(firmwareProduct, 2)
                         + QStringLiteral(" not combatable with product ") + clsStrings::ToString(unitProduct, 2)
                         + QStringLiteral(". Do you want to continue the firmware upgrade?");
    // The connection waits in its question state meanwhile; other units go on.
    QPointer<frmFTP> self(this);
    // The answer comes after this handler has returned, so address and product are copied into the
    // callback, and the form is held by a QPointer that turns null if it is destroyed meanwhile.
    forms::OpenMsgBox(this, text, forms::vbYesNo | forms::vbQuestion, QString(), [self, ip, unitProduct](int answer) {
        // The callback runs outside the guard of the event that asked, so it needs one of its own.
        guardedHandler(kProgram, [&] {
            if (!self || !self->deviceManager_)
                return;
            clsFTPConnections& connections = self->deviceManager_->FTPConnections();
            // The unit may have been removed while the question was open; the answer is then
            // dropped.
            if (!connections.ItemExists(ip))
                return;
            const clsFTPConnectionPtr c = connections.Item(ip);
            // Only Yes goes on with the upgrade. Whatever else the box returns aborts it, with the
            // unit's own product passed along.
            if (answer == forms::vbYes)
                c->ContinueFirmwareUpgrade();
            else
                c->AbortFirmwareUpgrade(unitProduct);
        });
    });
}

} // namespace manager
