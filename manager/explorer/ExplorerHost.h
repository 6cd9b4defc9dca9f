#pragma once
// What the units explorer needs of the program around it. The main window implements these;
// tests hand the explorer recording fakes. Every call returns at once.
#include "library/clsEntries.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace manager {

// The crawl windows, opened for units chosen in the explorer. The explorer does not know the
// windows themselves.
class CrawlWindowsOpener {
public:
    virtual ~CrawlWindowsOpener() = default;
    // Loads the crawl editor when needed, shows it modeless, then checks the units in its
    // unit tree.
    virtual void OpenCrawlEditor(const orvanetalun::clsEntries& units) = 0;
    // The same for the animated text window ("Text Teasers").
    virtual void OpenTextTeasers(const orvanetalun::clsEntries& units) = 0;
    // Shows the one dynamic crawl window, modeless, for the unit at that address (set
    // before it shows; an open window takes the new address and comes forward).
    virtual void OpenDynamicCrawl(const QString& ipAddress) = 0;
    // Unloads the crawl editor, whose units belong to a units list that is going.
    virtual void CloseCrawlEditor() = 0;
};

// The local files pane as the explorer reads it.
class LocalFilesSource {
public:
    struct Item {
        QString path; // the item's full path
        QString text; // its text in the pane (the file name)
    };
    virtual ~LocalFilesSource() = default;
    // The folder the pane's file view shows.
    virtual QString LocalFolder() = 0;
    // The selected items, in list order.
    virtual std::vector<Item> SelectedItems() = 0;
    // Shows the folder's files anew (a download has completed).
    virtual void RefreshFileView() {}
};

class ExplorerHost {
public:
    virtual ~ExplorerHost() = default;

    // The main window's title.
    virtual void setMainCaption(const QString& caption) = 0;
    // The tick of the main window's "FTP List" item.
    virtual void setFTPListChecked(bool checked) = 0;
    // Saves the units list to the path (the main window's SaveListSettings).
    virtual void SaveListSettings(const QString& path) = 0;
    // Closes the main window, which ends the program.
    virtual void closeMainWindow() = 0;
    // True while the main window closes and the program ends with it: the explorer's close then
    // leaves the units store to the process's end (leaveToTheProcessEnd).
    virtual bool programEnding() const { return false; }
    // The main window's inner width and height in twips.
    virtual QSize mainClientSizeTwips() const = 0;
    // A line for the debug window (shown only in debug mode).
    virtual void WriteDebug(const QString& text) = 0;

    // The local files pane; none while it is closed.
    virtual LocalFilesSource* localPane() = 0;

    // The firmware upgrade window: loaded when needed, shown modeless, then the units are
    // checked in its unit tree.
    virtual void OpenFirmwareUpgrade(const orvanetalun::clsEntries& units) = 0;
    // The unit playlist window for the unit, offered the text of every row of the explorer's
    // list in list order (its FTPFiles), shown modeless.
    virtual void OpenCreatePlayList(const QStringList& files, const orvanetalun::clsEntryInfoPtr& unit) = 0;
    // Unloads the firmware upgrade and playlist windows, which hold units of the old list.
    virtual void CloseUnitWindows() = 0;
};

} // namespace manager
