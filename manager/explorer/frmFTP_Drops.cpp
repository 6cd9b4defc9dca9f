// The units explorer's drops: the rules of ExplorerDropRules turn each drop into queued
// actions and store changes; the Trash Can hands the selection to the commands that ask
// before they delete.
#include "manager/explorer/ExplorerSettings.h"
#include "manager/explorer/frmFTP.h"

#include "manager/explorer/ExplorerCommands.h"
#include "manager/explorer/ExplorerDropRules.h"
#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/model/FileNames.h"
#include "manager/model/LogoUploadCheck.h"
#include "manager/model/clsVirudeUnitsManager.h"

#include "common/HandlerGuard.h"
#include "common/logofile/LogoSections.h"
#include "platform/forms/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace manager {

namespace {

using explorerkeys::kProgram;

DropWorld worldOf(const clsFTPList& list, clsDeviceManager& dm, const QString& temp)
{
    DropWorld world;
    world.list.listType = list.ListType();
    world.list.folderNode = list.FolderNode();
    world.list.ipAddress = list.IPAddress();
    world.list.selected = list.SelectedItems();
    world.defaultFolderOf = [&dm](const QString& ip) -> std::optional<QString> {
        if (!dm.FTPConnections().ItemExists(ip))
            return std::nullopt;
        return dm.FTPConnections().Item(ip)->DefaultFolder();
    };
    world.tempFilesFolder = temp;
    return world;
}

bool namedAsLogo(const QString& path)
{
    return path.endsWith(QStringLiteral(".ovl"), Qt::CaseInsensitive);
}

// A file that cannot be read is left to the upload, which reports it.
bool headIsNotLogo(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return !logofile::startsWithLogoMagic(file.read(logofile::logoMagic().size()));
}

// Asks the question of each file that question() gives one for: a file the user answers No
// for leaves files. False when the refusals left nothing to upload.
template <typename Question>
bool keepConfirmed(orvanetalun::clsEntries& files, int style, Question question)
{
    bool refused = false;
    for (int i = 1; i <= files.Count();) {
        const QString text = question(*files.Item(i));
        if (!text.isEmpty() && forms::MsgBox(text, forms::vbYesNo | style) != forms::vbYes) {
            files.Remove(i);
            refused = true;
            continue;
        }
        ++i;
    }
    return !refused || files.Count() > 0;
}

// Files named as logo files whose head is not a logo file's: each is named once, and stays
// in files only when the user says so. False when the refusals left nothing to upload.
bool confirmLogoFiles(orvanetalun::clsEntries& files)
{
    return keepConfirmed(files, forms::vbExclamation, [](const orvanetalun::clsEntryInfo& entry) {
        const QString& path = entry.SourceFilePath();
        if (!namedAsLogo(path) || !headIsNotLogo(path))
            return QString();
        const QString name = entry.SourceFileName().isEmpty() ? QFileInfo(path).fileName() : entry.SourceFileName();
        return name + QStringLiteral(" is not a logo file. Upload it anyway?");
    });
}

// A drop that would upload a logo the units cannot show whole (cut inside its sections or its
// pixel data) uploads nothing: the reason is said. False then.
bool refuseCutLogos(const orvanetalun::clsEntries& files, std::shared_ptr<const UploadSources>* opened)
{
    const QString refusal = uploadRefusal(files, opened);
    if (refusal.isEmpty())
        return true;
    forms::MsgBox(refusal, forms::vbExclamation);
    return false;
}

bool uploads(const DropPlan& plan)
{
    return std::any_of(plan.steps.begin(), plan.steps.end(),
                       [](const DropStep& step) { return step.kind == DropStep::Upload; });
}

// The unit whose listed folder an upload of the plan goes to, as the connection will place it:
// into the top folder (a drop on a unit), into the folder a step before it changes to, or into
// the session's folder (its default folder while it is at the top). Empty when that is not
// the folder the list shows, or not known: nothing is known of the folders not listed.
QString uploadIntoListedFolder(const DropPlan& plan, const clsFTPList& list, clsDeviceManager& dm)
{
    const clsTreeNodePtr shown = list.FolderNode();
    if (!shown || list.IPAddress().isEmpty())
        return QString();
    const QString& ip = list.IPAddress();
    const bool showsTop = shown->NodeType() == int32_t(orvanetalun::eEntryType::tHardware);
    std::optional<QString> changedTo;
    for (const DropStep& step : plan.steps) {
        if (step.kind == DropStep::ChangeFolder && step.ipAddress == ip && step.files && step.files->Count() > 0)
            changedTo = step.files->Item(1)->DestFilePath();
        if (step.kind != DropStep::Upload || !step.units || step.units->Count() != 1
            || step.units->Item(1)->IPAddress() != ip)
            continue;
        if (step.inTopFolder)
            return showsTop ? ip : QString();
        if (changedTo)
            return !showsTop && *changedTo == shown->Path() ? ip : QString();
        if (!dm.FTPConnections().ItemExists(ip))
            return QString();
        const clsFTPConnectionPtr c = dm.FTPConnections().Item(ip);
        // At the top a unit with folders takes uploads into its default folder: not known here.
        if (c->CurrentFolder().isEmpty())
            return QString();
        return !showsTop && c->CurrentFolder() == shown->Path() ? ip : QString();
    }
    return QString();
}

// Files the listed folder holds already under the name they would be stored as: each is named
// once, and stays in files only when the user says to replace it. False when the refusals
// left nothing to upload.
bool confirmReplacements(orvanetalun::clsEntries& files, const clsFTPList& list, const QString& ip,
                         const QString& unitTitle, bool strip)
{
    return keepConfirmed(files, forms::vbQuestion, [&](const orvanetalun::clsEntryInfo& entry) {
        const QString stored = strip ? clsStripExtension::StripExtension(entry.DestFileName()) : entry.DestFileName();
        const bool held = std::any_of(list.FTPListItems().begin(), list.FTPListItems().end(), [&](const auto& row) {
            return row->EntryType() == int32_t(orvanetalun::eEntryType::tFile) && row->IPAddress() == ip
                   && row->EntryText().compare(stored, Qt::CaseInsensitive) == 0;
        });
        return held ? stored + QStringLiteral(" is already on unit ") + unitTitle + QStringLiteral(". Replace it?")
                    : QString();
    });
}

} // namespace

QString frmFTP::TempFilesFolder() const
{
    const QString chosen = setup_.tempFilesFolder ? setup_.tempFilesFolder() : QString();
    return chosen.isEmpty() ? QDir(setup_.appDataFolder).filePath(QStringLiteral("Temp")) : chosen;
}

void frmFTP::connectDrops()
{
    auto guard = [](auto&& body) { guardedHandler(kProgram, body); };
    connect(ftpTree_.get(), &clsFTPTree::FilesDragDrop, this,
            [this, guard](const clsTreeNodePtr& n) { guard([&] { FTPTree_FilesDragDrop(n); }); });
    connect(ftpTree_.get(), &clsFTPTree::FilesDragDropShift, this,
            [this](const clsTreeNodePtr& n) { FTPTree_FilesDragDropShift(n); });
    connect(ftpTree_.get(), &clsFTPTree::LocalControlsDragDrop, this,
            [this, guard](const clsTreeNodePtr& n) { guard([&] { FTPTree_LocalControlsDragDrop(n); }); });
    connect(ftpTree_.get(), &clsFTPTree::ControlsDragDrop, this,
            [this, guard](const clsTreeNodePtr& n) { guard([&] { FTPTree_ControlsDragDrop(n); }); });
    connect(ftpTree_.get(), &clsFTPTree::ControlsDragDropShift, this,
            [this](const clsTreeNodePtr& n) { FTPTree_ControlsDragDropShift(n); });
    connect(ftpList_.get(), &clsFTPList::ItemsDragDrop, this,
            [this, guard](const clsFTPListItemPtr& t, int source, int button, int shift) {
                guard([&] { FTPList_ItemsDragDrop(t, source, button, shift); });
            });
}

void frmFTP::FTPTree_FilesDragDrop(const clsTreeNodePtr& node)
{
    if (!node || !ftpTree_ || !ftpList_ || !deviceManager_)
        return;
    orvanetalun::clsEntries& files = *ftpTree_->DropedItems();
    DropPlan plan = FilesOnNode(*node, files, worldOf(*ftpList_, *deviceManager_, TempFilesFolder()));
    std::shared_ptr<const UploadSources> sources;
    if (uploads(plan)) {
        if (!refuseCutLogos(files, &sources) || !confirmLogoFiles(files) || !confirmReplacedFiles(plan, files))
            return;
        plan = FilesOnNode(*node, files, worldOf(*ftpList_, *deviceManager_, TempFilesFolder()));
    }
    RunDropPlan(*deviceManager_, plan, sources);
}

bool frmFTP::confirmReplacedFiles(const DropPlan& plan, orvanetalun::clsEntries& files)
{
    const QString ip = uploadIntoListedFolder(plan, *ftpList_, *deviceManager_);
    if (ip.isEmpty())
        return true;
    // The question needs every row of the folder.
    ftpList_->FinishFilling();
    return confirmReplacements(files, *ftpList_, ip, unitTitle(ip), deviceManager_->StripExtensionFlag());
}

void frmFTP::FTPTree_LocalControlsDragDrop(const clsTreeNodePtr& node)
{
    if (!node || !ftpTree_)
        return;
    GetLocalSelection(*ftpTree_->DropedItems());
    FTPTree_FilesDragDrop(node);
}

void frmFTP::FTPTree_ControlsDragDrop(const clsTreeNodePtr& node)
{
    if (!node || !ftpList_ || !deviceManager_)
        return;
    const DropPlan plan = ControlsOnNode(*node, worldOf(*ftpList_, *deviceManager_, TempFilesFolder()));
    RunDropPlan(*deviceManager_, plan);
    if (plan.trash)
        TrashSelectedItems();
}

void frmFTP::FTPList_ItemsDragDrop(const clsFTPListItemPtr& target, int source, int, int)
{
    if (!ftpList_ || !deviceManager_)
        return;
    const orvanetalun::clsEntriesPtr files = ftpList_->DropedItems();
    if (source == int(orvanetalun::eSourceType::tLocalControlSource))
        GetLocalSelection(*files);
    DropPlan plan = ItemsOnList(target.get(), *files, worldOf(*ftpList_, *deviceManager_, TempFilesFolder()));
    std::shared_ptr<const UploadSources> sources;
    if (uploads(plan)) {
        if (!refuseCutLogos(*files, &sources) || !confirmLogoFiles(*files) || !confirmReplacedFiles(plan, *files))
            return;
        plan = ItemsOnList(target.get(), *files, worldOf(*ftpList_, *deviceManager_, TempFilesFolder()));
    }
    RunDropPlan(*deviceManager_, plan, sources);
}

void frmFTP::TrashSelectedItems()
{
    if (!ftpList_)
        return;
    DropListContext context;
    context.folderNode = ftpList_->FolderNode();
    context.selected = ftpList_->SelectedItems();
    const TrashPlan plan = PlanTrash(context);
    switch (plan.what) {
    case TrashPlan::DeleteFiles: DeleteSelectedFiles(*this); break;
    case TrashPlan::RemoveGroupMembers:
        for (const clsFTPListItemPtr& row : *context.selected) {
            RemoveFromGroup(plan.groupName, {row->IPAddress()});
            ftpList_->RemoveItem(row);
        }
        if (UnitsManager)
            UnitsManager->setDirtyUnitsFlag(true);
        break;
    case TrashPlan::DeleteUnits:
        for (const QString& ip : plan.keys)
            DeleteHardware(*this, ip);
        break;
    case TrashPlan::RemoveGroups:
        for (const QString& key : plan.keys)
            RemoveSelectedGroup(*this, key);
        break;
    case TrashPlan::Nothing: break;
    }
}

} // namespace manager
