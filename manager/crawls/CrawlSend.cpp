/*
 * Runs the crawl editor's Send and its save of a logo to a chosen path as plain functions that
 * reach the unit tree and the action queue through an interface. Both commands pass one result
 * record along: gathering fills in the parameters, the crawl settings are saved, then the logo is
 * written where one is wanted. A refusal marks that same record. Send reads the ticked units
 * before it locks the tree, and notes which have no connection before it queues anything.
 */
#include "manager/crawls/CrawlSend.h"

#include "manager/crawls/CrawlLogo.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/model/FileNames.h"
#include "manager/model/LogoUploadCheck.h"
#include "manager/units/clsCheckedTree.h"

#include <QDir>

using orvanetalun::clsEntries;
using orvanetalun::clsEntriesPtr;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;

namespace crawleditor {

// ---- links on the unit tree and the device manager -------------------------------

clsEntriesPtr CheckedTreeCrawlLinks::CheckedNodes()
{
    clsEntriesPtr picked = tree_.CheckedNodes();
    return picked ? picked : std::make_shared<clsEntries>();
}

void CheckedTreeCrawlLinks::setLockTree(bool locked)
{
    tree_.setLockTree(locked);
}

bool CheckedTreeCrawlLinks::HasConnection(const QString& ip)
{
    return dm_.FTPConnections().ItemExists(ip);
}

void CheckedTreeCrawlLinks::QueueLogoState(const clsEntries& units, const clsEntries& files)
{
    manager::QueueLogoState(dm_, units, files);
}

void CheckedTreeCrawlLinks::QueueUpload(const clsEntries& units, const clsEntries& files,
                                        std::shared_ptr<const UploadSources> sources)
{
    manager::QueueUpload(dm_, units, files, false, std::move(sources));
}

void CheckedTreeCrawlLinks::QueueCrawlState(const clsEntries& units)
{
    manager::QueueCrawlState(dm_, units);
}

void CheckedTreeCrawlLinks::QueueFadeIn(const clsEntries& units, const clsEntries& files)
{
    manager::QueueFadeIn(dm_, units, files);
}

void CheckedTreeCrawlLinks::QueueLogout(const QString& ip)
{
    manager::QueueLogout(dm_, ip);
}

// ---- commands ----------------------------------------------------------------------

namespace {

// Keeps the tree locked for the length of a send, whatever way it ends.
class TreeLock {
public:
    explicit TreeLock(CrawlSendLinks& links) : links_(links) { links_.setLockTree(true); }
    ~TreeLock() { links_.setLockTree(false); }
    // A copy would unlock the tree in its own destructor while the send is still running.
    TreeLock(const TreeLock&) = delete;
    TreeLock& operator=(const TreeLock&) = delete;

private:
    CrawlSendLinks& links_;
};

// Works on a copy of the result, so names and parameters gathered before the refusal still reach
// the caller.
CrawlCommandResult refused(CrawlCommandResult r, const QString& message)
{
    r.outcome = CrawlCommandResult::Outcome::Refused;
    r.message = message;
    return r;
}

// Blank name, plain name and gathering: the checks both commands make first.
bool gather(const CrawlControls& controls, const CrawlCommandSetup& setup, CrawlCommandResult& r)
{
    // Returns false with r untouched, so the outcome stays Nothing. The two failures below also
    // return false but mark r as Refused; callers return r either way.
    if (controls.fileNameText.trimmed().isEmpty())
        return false;
    const QString nameProblem = CrawlFileNameProblem(controls.fileNameText);
    if (!nameProblem.isEmpty()) {
        r = refused(r, nameProblem);
        return false;
    }
    GatheredCrawl g = GatherCrawlParameters(controls, setup.fonts);
    if (!g.params) {
        r = refused(r, g.error);
        return false;
    }
    // From here on r.params is set, which write relies on when it dereferences it.
    r.params = std::move(g.params);
    return true;
}

bool write(const CrawlCommandSetup& setup, const QString& path, CrawlCommandResult& r)
{
    RtlConverter fresh;
    RtlConverter& converter = setup.converter ? *setup.converter : fresh;
    QString error;
    if (WriteCrawlLogo(*r.params, path, converter, &error))
        return true;
    // Both values go in with one arg call, so a percent sign followed by a digit in the path is
    // not taken for a place marker.
    r = refused(
        r, QStringLiteral("The crawl logo %1 could not be written: %2").arg(QDir::toNativeSeparators(path), error));
    return false;
}

} // namespace

// Builds a list with a single OVL entry. The source name keeps its ending whatever the flag says;
// only the destination name passes through StripExtension.
clsEntriesPtr CrawlFileEntries(const QString& logoPath, const QString& logoName, bool stripExtension)
{
    auto file = clsEntryInfo::create();
    file->setSourceFilePath(logoPath);
    file->setEntryType(orvanetalun::eEntryType::tFile);
    file->setSourceFileName(logoName);
    file->setDestFileName(stripExtension ? manager::clsStripExtension::StripExtension(logoName) : logoName);
    file->setFileType(orvanetalun::eFileType::tOVL);
    auto files = std::make_shared<clsEntries>();
    files->Add(file, logoPath);
    return files;
}

CrawlCommandResult SendCrawl(const CrawlControls& controls, CrawlSendLinks& links, const CrawlCommandSetup& setup)
{
    CrawlCommandResult r;
    if (!gather(controls, setup, r))
        return r;
    const clsEntriesPtr units = links.CheckedNodes();
    if (!units || units->Count() == 0)
        return refused(r, kNoUnitsMessage);

    // Taken after the early returns, so a blank name or an empty selection never touches the lock;
    // from here each return unlocks through the destructor.
    TreeLock lock(links);
    r.logoName = controls.fileNameText + QStringLiteral(".ovl");
    r.logoPath = QDir(setup.crawlFilesFolder).filePath(r.logoName);
    // Stored before the file is written, so the settings stay saved even when the write or the
    // upload check then fails.
    CrawlSettingsSave(setup.settings, controls, *r.params);

    // Looked up before anything is queued, so the answer reflects the connections that existed
    // before this send. With unit A connected and unit B not, only B gets a logout.
    std::vector<QString> withoutConnection;
    if (controls.fadeIn)
        for (const clsEntryInfoPtr& unit : *units)
            if (!links.HasConnection(unit->IPAddress()))
                withoutConnection.push_back(unit->IPAddress());

    // Built even when no logo is created, because the fade in has to name the file too.
    const clsEntriesPtr files = CrawlFileEntries(r.logoPath, r.logoName, setup.stripExtension);
    if (controls.createOvl) {
        QDir().mkpath(setup.crawlFilesFolder);
        if (!write(setup, r.logoPath, r))
            return r;
        // Opened and checked once: the upload sends those bytes.
        std::shared_ptr<const UploadSources> sources;
        if (const QString refusal = uploadRefusal(*files, &sources); !refusal.isEmpty())
            return refused(r, refusal);
        links.QueueLogoState(*units, *files);
        links.QueueUpload(*units, *files, std::move(sources));
    }
    if (controls.fadeIn) {
        links.QueueCrawlState(*units);
        links.QueueFadeIn(*units, *files);
        for (const QString& ip : withoutConnection)
            links.QueueLogout(ip);
    }
    r.outcome = CrawlCommandResult::Outcome::Done;
    return r;
}

CrawlCommandResult SaveCrawlLogoAs(const QString& path, const CrawlControls& controls, const CrawlCommandSetup& setup)
{
    CrawlCommandResult r;
    if (!gather(controls, setup, r))
        return r;
    r.logoName = controls.fileNameText + QStringLiteral(".ovl");
    r.logoPath = path;
    CrawlSettingsSave(setup.settings, controls, *r.params);
    // On failure write has already set Refused and the message, so r can be returned as it is.
    if (write(setup, path, r))
        r.outcome = CrawlCommandResult::Outcome::Done;
    return r;
}

} // namespace crawleditor
