#pragma once
// "Dynamic Crawls": manages the dynamic crawls of one unit. It shows the
// crawls on the unit (the active list), adds, changes and removes them over
// the unit's crawl service, keeps a local history of the crawls added in
// DynamicCrawlHistory.xml in the program's data folder, and reports every
// command result in its status bar.
//
// The opener sets IPAddress and shows the window; the first show loads it
// (settings, lists, history, the client and a list request), closing unloads
// it (position, history) and the next show loads it afresh. With no history
// file (the program's first run) the default history is shown at once and
// written on a thread of its own beside the first painting; every later write
// of the history (the close, the window's end) waits for that one first.
//
// The window talks to the unit it was last opened for, named in its title:
// opened for another unit, it lets go of the connection to the one before,
// empties the active list and asks the new unit for its list.
#include "manager/crawls/clsDynamicCrawlList.h"
#include "manager/crawls/clsTCPCrawl.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <future>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QTreeView;

namespace orvanetalun {
class clsOrvansRegistry;
}

class frmDynamicCrawl : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        std::shared_ptr<orvanetalun::clsOrvansRegistry> settings; // the program's settings store
        QString appDataFolder;                                    // where the history file lives
        quint16 port = crawls::clsTCPCrawl::DefaultPort;          // of the unit's crawl service
        int connectTimeoutMs = 0;                                 // 0: the client's defaults
        int replyTimeoutMs = 0;
        int replyStallMs = 0;
        int listGapMs = 0;
        int listSettleMs = 0;
    };

    explicit frmDynamicCrawl(Setup setup, QWidget* parent = nullptr);
    ~frmDynamicCrawl() override;

    const QString& IPAddress() const { return ipAddress_; }
    void setIPAddress(const QString& value);

    QString HistoryFile() const;
    bool isLoaded() const { return loaded_; }
    // The text of the status panel "stat", whole; on screen it is cut to the
    // panel's width, and its tool tip holds the reply (up to StatusTipChars).
    QString statusText() const;
    QString statusToolTip() const;
    static constexpr int StatusTipChars = 1000;
    // The active list's rows are those of an earlier list: the last one was cut short.
    bool activeListStale() const { return activeListStale_; }
    // The rows of a list that go into the active list's view at a turn, at most.
    static constexpr size_t FillSliceRows = 32768;

    // Handlers.
    void Form_Load();
    void cmdAdd_Click();
    void cmdChange_Click();
    void cmdExit_Click();
    void Toolbar1_ButtonClick(const QString& key);
    void Toolbar2_ButtonClick(const QString& key);

    // What the window holds while loaded, for the tests.
    crawls::clsDynamicCrawlList* ActiveCrawlList() const { return activeCrawlList_.get(); }
    crawls::clsDynamicCrawlList* HistoryCrawls() const { return historyCrawls_.get(); }
    crawls::clsTCPCrawl* TCPCrawl() const { return tcpCrawl_; }

    // Controls.
    QGroupBox* Frame1;
    QToolBar* Toolbar2;
    QTreeView* lvActiveCrawl;
    QGroupBox* Frame3;
    QToolBar* Toolbar1;
    QTabWidget* SSTab1;
    QTreeView* lvHistoryCrawl;
    QTreeView* lvServicesCrawl;
    QGroupBox* Frame2;
    QLabel* Label1;
    QLineEdit* txtID;
    QLabel* Label2;
    QLineEdit* txtGroup;
    QLabel* Label3;
    QLineEdit* txtMessage;
    QPushButton* cmdAdd;
    QPushButton* cmdChange;
    QPushButton* cmdExit;
    QStatusBar* StatusBar1;
    QLabel* stat;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowCrawl(const crawls::clsDynamicCrawlPtr& crawl);
    void LoadDefaultHistory();
    void endDefaultWrite(bool report);
    void LoadHistory();
    void Form_QueryUnload();
    // Writes the history list to the file; on failure tells the user when report is set.
    void saveHistory(bool report);
    void Form_Unload();
    // The client of the unit at IPAddress, its events wired to the handlers.
    void createClient();
    // Closes the client's connection and lets it go; none of its events arrive after.
    void releaseClient();
    void showUnitInTitle();
    // The ID box as a number; false, with a message, when it holds none.
    bool readId(int16_t* id);
    // Runs an add or change; false, with the reason shown, when the client refused it.
    bool sendChecked(const std::function<void()>& send);
    void saveEntrySettings();
    // Shows a line and, when given, the reply it ends with.
    void setStatus(const QString& prefix, const QString& reply = QString());
    void markActiveListStale(bool stale);
    // The active list's rows: emptied, and filled from pendingRows_ a slice at a time.
    void clearActiveRows();
    void fillActiveRows();
    // Says which of the client's commands will not reach its unit (why: the window's reason).
    void reportUnsent(const QString& why);
    void TCPCrawl_CommandError(qint32 number, const QString& description);
    void TCPCrawl_CommandFailed(const QString& reply);
    void TCPCrawl_CommandSuccessful(const QString& reply);
    void TCPCrawl_ListRetreived(const crawls::clsDynamicCrawlsPtr& crawls);
    QString setting(const QString& key, const QString& fallback) const;
    void saveSetting(const QString& key, const QString& value) const;

    Setup setup_;
    QString ipAddress_;
    bool loaded_ = false;
    // The default history's write (a first run's), on a thread of its own; what it ends with
    // (empty: written) is taken on the window's thread before any other write of the history.
    std::future<QString> defaultWrite_;
    crawls::clsDynamicCrawlPtr defaultCrawl_;
    bool activeListStale_ = false;
    static constexpr size_t FillChunkRows = 512;
    std::vector<crawls::clsDynamicCrawlPtr> pendingRows_; // of the last list, not in the view yet
    size_t pendingAt_ = 0;
    QTimer fillTimer_;
    crawls::ImageList ImageList1;
    std::unique_ptr<crawls::clsDynamicCrawlList> activeCrawlList_;
    std::unique_ptr<crawls::clsDynamicCrawlList> historyCrawls_;
    crawls::clsTCPCrawl* tcpCrawl_ = nullptr; // a child, released with deleteLater
};
