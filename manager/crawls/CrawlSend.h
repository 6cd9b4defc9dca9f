#pragma once
// The crawl editor's Send and "save as crawl logo" commands without the window: the controls
// come in as a CrawlControls value, the units and the action queue through CrawlSendLinks.
//
// Send writes the crawl logo into the crawl folder and queues, for the ticked units, the logo
// state queries and the upload ("Upload OVL"), then the crawl state queries, the fade in and
// a logout for every unit that had no connection before ("Fade In"). Nothing is queued when
// the logo could not be written.
#include "library/clsEntries.h"
#include "library/clsOrvansRegistry.h"
#include "manager/crawls/CrawlEditorModel.h"
#include "manager/crawls/CrawlParams.h"

#include <QString>

#include <memory>

class UploadSources;

namespace orvanetalun {
class clsFontManager;
}

namespace manager {
class clsCheckedTree;
class clsDeviceManager;
} // namespace manager

namespace crawleditor {

// What Send needs of the window's unit tree and of the device manager.
class CrawlSendLinks {
public:
    virtual ~CrawlSendLinks() = default;
    // A new list of the ticked units with their logins, in tree order; empty when none is.
    virtual orvanetalun::clsEntriesPtr CheckedNodes() = 0;
    // While locked the tree ignores clicks on its check boxes.
    virtual void setLockTree(bool locked) = 0;
    // True when the device manager holds a connection to the unit.
    virtual bool HasConnection(const QString& ipAddress) = 0;
    virtual void QueueLogoState(const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files) = 0;
    // The upload of the files as sources opened and checked them (uploadRefusal).
    virtual void QueueUpload(const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files,
                             std::shared_ptr<const UploadSources> sources) = 0;
    virtual void QueueCrawlState(const orvanetalun::clsEntries& units) = 0;
    virtual void QueueFadeIn(const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files) = 0;
    virtual void QueueLogout(const QString& ipAddress) = 0;
};

// The links of the window: its unit tree and the units explorer's device manager.
class CheckedTreeCrawlLinks : public CrawlSendLinks {
public:
    CheckedTreeCrawlLinks(manager::clsCheckedTree& tree, manager::clsDeviceManager& dm) : tree_(tree), dm_(dm) {}
    orvanetalun::clsEntriesPtr CheckedNodes() override;
    void setLockTree(bool locked) override;
    bool HasConnection(const QString& ipAddress) override;
    void QueueLogoState(const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files) override;
    void QueueUpload(const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files,
                     std::shared_ptr<const UploadSources> sources) override;
    void QueueCrawlState(const orvanetalun::clsEntries& units) override;
    void QueueFadeIn(const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files) override;
    void QueueLogout(const QString& ipAddress) override;

private:
    manager::clsCheckedTree& tree_;
    manager::clsDeviceManager& dm_;
};

// The program's parts a command uses.
struct CrawlCommandSetup {
    const orvanetalun::clsOrvansRegistry* settings = nullptr;
    orvanetalun::clsFontManager* fonts = nullptr; // the window's font catalogue
    RtlConverter* converter = nullptr;            // the window's converter; a fresh one when none
    QString crawlFilesFolder;                     // setting Data/CrawlFilePath
    bool stripExtension = false;                  // setting Data/StripExtension
};

struct CrawlCommandResult {
    enum class Outcome {
        Nothing, // a blank file name: nothing happens and nothing is said
        Refused, // message says why; nothing was queued
        Done,
    };
    Outcome outcome = Outcome::Nothing;
    QString message; // for Refused: shown with the critical icon
    // The gathered values, for the window's form state (the font kind among them); set from the
    // gathering on.
    std::optional<CrawlParams> params;
    QString logoName; // file name box + ".ovl"
    QString logoPath; // in the crawl folder
};

inline const QString kNoUnitsMessage = QStringLiteral("Add unit(s) to send the crawl logo to");

// The file entry the queued actions carry.
orvanetalun::clsEntriesPtr CrawlFileEntries(const QString& logoPath, const QString& logoName, bool stripExtension);

CrawlCommandResult SendCrawl(const CrawlControls& controls, CrawlSendLinks& links, const CrawlCommandSetup& setup);

// Save as crawl logo to a chosen path: gathers, saves the crawl settings and writes the file.
CrawlCommandResult SaveCrawlLogoAs(const QString& path, const CrawlControls& controls, const CrawlCommandSetup& setup);

} // namespace crawleditor
