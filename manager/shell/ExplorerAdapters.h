#pragma once
// The units explorer inside the main window: the explorer window made at each opening
// as a child window, the commands of the main window's menus and tool bar that go to it,
// and what the explorer asks of the main window (its caption and menu mark, the units
// list saving, the crawl, firmware and playlist windows), its reports to the status bar
// and the firmware window, and the local files pane opened beside it.
#include "manager/explorer/ExplorerHost.h"
#include "manager/explorer/ExplorerReports.h"
#include "manager/explorer/frmLocal.h"
#include "manager/shell/ShellLinks.h"
#include "platform/forms/ImageList.h"

#include <QPointer>

#include <memory>

namespace manager {

class ToolWindows;
class frmFTP;

// The local files pane as the main window opens and closes it.
class LocalPaneWindow {
public:
    virtual ~LocalPaneWindow() = default;
    // Makes and shows the pane when it is closed.
    virtual void Show() = 0;
    virtual void Close() = 0;
    // The pane while it is open; none while closed.
    virtual QWidget* Window() const = 0;
    virtual LocalFilesSource* Source() = 0;
};

// The pane frmLocal as a child window of the main window, one per opening.
class MainLocalPane : public LocalPaneWindow, public LocalPaneHost {
public:
    explicit MainLocalPane(frmMain& main);
    // A pane still open goes with its frame, unsaved: the main window is going.
    ~MainLocalPane() override;

    // Makes the pane as the main window's child and loads it; an open one comes to the front.
    void Show() override;
    void Close() override;
    QWidget* Window() const override;
    LocalFilesSource* Source() override;
    // The pane while it is open; none while closed.
    frmLocal* pane() const;

    QSize mainClientSizeTwips() const override;
    // The pane clears the mark as it closes: it is closed from then on.
    void setLocalListChecked(bool checked) override;

private:
    frmMain& main_;
    // The pane's menu pictures, its own: the explorer may close while the pane stays.
    forms::ImageList menuPictures_;
    QPointer<frmLocal> pane_;
};

// The status bar, the error indicator and the firmware upgrade window as the explorer
// reports to them.
class MainExplorerReports : public ExplorerReports {
public:
    MainExplorerReports(frmMain& main, ToolWindows& tools) : main_(main), tools_(tools) {}
    void setStatusText(const QString& text) override;
    int IndicatorColor() const override;
    void setIndicatorColor(int indicator) override;
    void SetToReady() override;
    void StartErrorIndication() override;
    void StopErrorIndication() override;
    void AddUpgradeInfo(const QString& line) override;
    void SetUpgradeNodeDone(const QString& ipAddress) override;
    void SetUpgradeNodeError(const QString& ipAddress) override;

private:
    frmMain& main_;
    ToolWindows& tools_;
};

class MainExplorerHost : public ExplorerHost {
public:
    MainExplorerHost(frmMain& main, ToolWindows& tools, LocalPaneWindow* localPane)
        : main_(main), tools_(tools), localPane_(localPane)
    {}
    void setMainCaption(const QString& caption) override;
    void setFTPListChecked(bool checked) override;
    void SaveListSettings(const QString& path) override;
    // Once the explorer's call has returned: the main window then closes with its children.
    void closeMainWindow() override;
    bool programEnding() const override;
    QSize mainClientSizeTwips() const override;
    void WriteDebug(const QString& text) override;
    LocalFilesSource* localPane() override;
    void OpenFirmwareUpgrade(const orvanetalun::clsEntries& units) override;
    void OpenCreatePlayList(const QStringList& files, const orvanetalun::clsEntryInfoPtr& unit) override;
    void CloseUnitWindows() override;

private:
    frmMain& main_;
    ToolWindows& tools_;
    LocalPaneWindow* localPane_;
};

class MainCrawlWindows : public CrawlWindowsOpener {
public:
    MainCrawlWindows(frmMain& main, ToolWindows& tools) : main_(main), tools_(tools) {}
    void OpenCrawlEditor(const orvanetalun::clsEntries& units) override;
    // The main window's animated text window, opened when needed.
    void OpenTextTeasers(const orvanetalun::clsEntries& units) override;
    void OpenDynamicCrawl(const QString& ipAddress) override;
    void CloseCrawlEditor() override;

private:
    frmMain& main_;
    ToolWindows& tools_;
};

// The explorer's window, one per opening; its commands do nothing while it is closed.
class ExplorerWindows : public ExplorerPanes {
public:
    // The local pane may be none: its commands then do nothing.
    ExplorerWindows(frmMain& main, std::shared_ptr<ToolWindows> tools, std::unique_ptr<LocalPaneWindow> localPane = {});
    ~ExplorerWindows() override;

    // Makes the window as the main window's child and loads it. An unexpected failure of
    // the load throws vb::VbError 2001; a units list that cannot be had closes the program.
    void ShowExplorer() override;
    void CloseExplorer() override;
    void ShowLocalPane() override;
    void CloseLocalPane() override;
    QWidget* Explorer() const override;
    QWidget* LocalPane() const override;
    void ExplorerArranged() override;
    void LocalPaneArranged() override;
    clsDeviceManager* DeviceManager() override;
    UnitsViewsHost* UnitsViews() override;
    void LoadUnitsList(const QString& fileName) override;
    void ClearErrorLogos() override;
    void DownloadSelectedFiles() override;
    void DeleteSelectedFiles() override;
    void LogoutAllUnits() override;
    void OpenSelectedFiles(int mode) override;
    Node CurrentNode() override;
    void setListView(qint16 view) override;
    bool InThumbnailMode() override;
    qint32 ListType() override;
    qint32 ListFileCount() override;
    void SetListForThumbnailView() override;
    void RestoreItems() override;

    // The explorer while it is open and loaded; none otherwise.
    frmFTP* ftp() const;
    MainExplorerHost& host() { return host_; }
    MainCrawlWindows& crawlWindows() { return crawls_; }
    MainExplorerReports& reports() { return reports_; }

private:
    frmMain& main_;
    std::shared_ptr<ToolWindows> tools_;
    std::unique_ptr<LocalPaneWindow> localPane_;
    MainExplorerHost host_;
    MainCrawlWindows crawls_;
    MainExplorerReports reports_;
    QPointer<frmFTP> ftp_;
};

} // namespace manager
