#include "manager/crawls/frmDynamicCrawl.h"

#include "library/SettingsAccess.h"
#include "library/clsOrvansRegistry.h"
#include "manager/crawls/DynamicCrawlRows.h"
#include "manager/crawls/DynamicCrawlWire.h"
#include "manager/crawls/clsDynamicCrawlHistory.h"
#include "manager/model/ManagerLogging.h"
#include "platform/charset/Charset.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/StandardIcons.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/fs/AtomicFile.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using crawls::clsDynamicCrawl;
using crawls::clsDynamicCrawlHistory;
using crawls::clsDynamicCrawlList;
using crawls::clsDynamicCrawlPtr;
using crawls::clsDynamicCrawls;
using crawls::clsDynamicCrawlsPtr;
using crawls::clsTCPCrawl;

namespace {

const QString kSection = QStringLiteral("DynamicCrawl");

QToolBar* commandBar(QWidget* parent, const crawls::ImageList& images, const QString& name,
                     const std::function<void(const QString&)>& clicked)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(name);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (const QString& key : {QStringLiteral("Edit"), QStringLiteral("Delete")}) {
        QAction* a = bar->addAction(images.value(key), key);
        a->setObjectName(key);
        QObject::connect(a, &QAction::triggered, parent, [clicked, key] { clicked(key); });
    }
    return bar;
}

// The status panel: one line cut to the panel's width with "…", so that no text widens the window.
class StatusPanel : public QLabel {
public:
    // Characters of a line that are laid out at all: more than any panel shows.
    static constexpr int ShownChars = 600;

    explicit StatusPanel(QWidget* parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(1);
    }
    void setWhole(const QString& line)
    {
        whole_ = line;
        elide();
    }
    const QString& whole() const { return whole_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        if (whole_.isEmpty()) {
            clear();
            return;
        }
        const QString line = whole_.size() > ShownChars ? whole_.first(ShownChars) + u'\u2026' : whole_;
        const QString shown = fontMetrics().elidedText(line, Qt::ElideRight, std::max(1, contentsRect().width()));
        setText(shown.isEmpty() ? QStringLiteral("\u2026") : shown);
    }

    QString whole_;
};

// Control characters shown as blanks; line breaks kept when lines is set.
QString printable(QStringView text, bool lines)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const bool blank =
            !(lines && c == u'\n') && (c.category() == QChar::Other_Control || c == u'\u2028' || c == u'\u2029');
        out += blank ? QChar(u' ') : c;
    }
    return out;
}

// A list view in report view; its rows and columns come with the crawl list bound to it.
QTreeView* crawlView(QWidget* parent, const QString& name)
{
    auto* view = new QTreeView(parent);
    view->setObjectName(name);
    return view;
}

} // namespace

// A dialog-type window, so that it stays in front of the main window (the
// window manager sees it as the main window's transient), with the buttons of
// a main window.
frmDynamicCrawl::frmDynamicCrawl(Setup setup, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint),
      setup_(std::move(setup))
{
    setObjectName(QStringLiteral("frmDynamicCrawl"));
    showUnitInTitle();
    resize(720, 560);

    // Read as the main window's tool bar reads them: the image plugins stay unloaded.
    ImageList1.insert(QStringLiteral("LCrawl"), forms::standardIcon(QStyle::SP_FileIcon));
    ImageList1.insert(QStringLiteral("Delete"), forms::standardIcon(QStyle::SP_TrashIcon));
    ImageList1.insert(QStringLiteral("Edit"), forms::standardIcon(QStyle::SP_FileDialogDetailedView));

    Frame1 = new QGroupBox(QStringLiteral("Active Crawls"), this);
    Toolbar2 = commandBar(Frame1, ImageList1, QStringLiteral("Toolbar2"),
                          [this](const QString& key) { Toolbar2_ButtonClick(key); });
    lvActiveCrawl = crawlView(Frame1, QStringLiteral("lvActiveCrawl"));
    auto* f1 = new QVBoxLayout(Frame1);
    f1->addWidget(Toolbar2);
    f1->addWidget(lvActiveCrawl);

    Frame3 = new QGroupBox(QStringLiteral("Resources"), this);
    Toolbar1 = commandBar(Frame3, ImageList1, QStringLiteral("Toolbar1"),
                          [this](const QString& key) { Toolbar1_ButtonClick(key); });
    Toolbar1->addSeparator()->setObjectName(QStringLiteral("SP1"));
    SSTab1 = new QTabWidget(Frame3);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    lvHistoryCrawl = crawlView(SSTab1, QStringLiteral("lvHistoryCrawl"));
    lvServicesCrawl = crawlView(SSTab1, QStringLiteral("lvServicesCrawl"));
    SSTab1->addTab(lvHistoryCrawl, QStringLiteral("History"));
    SSTab1->addTab(lvServicesCrawl, QStringLiteral("Services "));
    auto* f3 = new QVBoxLayout(Frame3);
    f3->addWidget(Toolbar1);
    f3->addWidget(SSTab1);

    Frame2 = new QGroupBox(QStringLiteral("Crawl Message"), this);
    Label1 = new QLabel(QStringLiteral("ID"), Frame2);
    txtID = new QLineEdit(Frame2);
    txtID->setObjectName(QStringLiteral("txtID"));
    Label2 = new QLabel(QStringLiteral("Group"), Frame2);
    txtGroup = new QLineEdit(Frame2);
    txtGroup->setObjectName(QStringLiteral("txtGroup"));
    Label3 = new QLabel(QStringLiteral("Message"), Frame2);
    txtMessage = new QLineEdit(Frame2);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setFont(QFont(QStringLiteral("Arial")));
    cmdAdd = new QPushButton(QStringLiteral("Add to List"), Frame2);
    cmdChange = new QPushButton(QStringLiteral("Apply Changes"), Frame2);
    auto* f2 = new QGridLayout(Frame2);
    f2->addWidget(Label1, 0, 0);
    f2->addWidget(txtID, 0, 1);
    f2->addWidget(Label2, 0, 2);
    f2->addWidget(txtGroup, 0, 3);
    f2->addWidget(Label3, 1, 0);
    f2->addWidget(txtMessage, 1, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdChange);
    f2->addLayout(buttons, 2, 0, 1, 4);

    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    stat = new StatusPanel(StatusBar1);
    stat->setObjectName(QStringLiteral("stat"));
    stat->setTextInteractionFlags(Qt::TextSelectableByMouse);
    StatusBar1->addWidget(stat, 1);

    auto* lists = new QHBoxLayout;
    lists->addWidget(Frame1, 1);
    lists->addWidget(Frame3, 1);
    auto* exitRow = new QHBoxLayout;
    exitRow->addStretch();
    exitRow->addWidget(cmdExit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(lists, 1);
    main->addWidget(Frame2);
    main->addLayout(exitRow);
    main->addWidget(StatusBar1);

    connect(cmdAdd, &QPushButton::clicked, this, &frmDynamicCrawl::cmdAdd_Click);
    connect(cmdChange, &QPushButton::clicked, this, &frmDynamicCrawl::cmdChange_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmDynamicCrawl::cmdExit_Click);
    fillTimer_.setSingleShot(true);
    fillTimer_.setInterval(0);
    connect(&fillTimer_, &QTimer::timeout, this, &frmDynamicCrawl::fillActiveRows);
}

frmDynamicCrawl::~frmDynamicCrawl()
{
    // Destroyed while open (the program ends): the history is kept all the same.
    if (loaded_)
        saveHistory(false);
    endDefaultWrite(false);
}

QString frmDynamicCrawl::HistoryFile() const
{
    return QDir(setup_.appDataFolder).filePath(clsDynamicCrawlHistory::kFileName);
}

QString frmDynamicCrawl::statusText() const
{
    return stat->text().isEmpty() ? QString() : static_cast<StatusPanel*>(stat)->whole();
}

QString frmDynamicCrawl::statusToolTip() const
{
    return stat->text().isEmpty() ? QString() : stat->toolTip();
}

void frmDynamicCrawl::setIPAddress(const QString& value)
{
    const bool another = value != ipAddress_;
    ipAddress_ = value;
    showUnitInTitle();
    if (!tcpCrawl_ || !another)
        return;
    // Commands and lists of the unit before must not reach this one, nor this
    // one's the unit before: a new connection, an empty list until it answers.
    reportUnsent(QStringLiteral("as the window was opened for %1").arg(value));
    releaseClient();
    clearActiveRows();
    markActiveListStale(false);
    setStatus(QString());
    createClient();
    tcpCrawl_->List();
}

void frmDynamicCrawl::showUnitInTitle()
{
    const QString caption = QStringLiteral("Dynamic Crawls");
    setWindowTitle(ipAddress_.isEmpty() ? caption : caption + QStringLiteral(" - ") + ipAddress_);
}

void frmDynamicCrawl::createClient()
{
    tcpCrawl_ = new clsTCPCrawl(this);
    tcpCrawl_->setIPAddress(ipAddress_);
    tcpCrawl_->setPort(setup_.port);
    tcpCrawl_->setTimeLimits(setup_.connectTimeoutMs, setup_.replyTimeoutMs, 0, setup_.replyStallMs);
    tcpCrawl_->setListGaps(setup_.listGapMs, setup_.listSettleMs);
    connect(tcpCrawl_, &clsTCPCrawl::CommandError, this, &frmDynamicCrawl::TCPCrawl_CommandError);
    connect(tcpCrawl_, &clsTCPCrawl::CommandFailed, this, &frmDynamicCrawl::TCPCrawl_CommandFailed);
    connect(tcpCrawl_, &clsTCPCrawl::CommandSuccessful, this, &frmDynamicCrawl::TCPCrawl_CommandSuccessful);
    connect(tcpCrawl_, &clsTCPCrawl::ListRetreived, this, &frmDynamicCrawl::TCPCrawl_ListRetreived);
}

void frmDynamicCrawl::releaseClient()
{
    if (!tcpCrawl_)
        return;
    clsTCPCrawl* client = std::exchange(tcpCrawl_, nullptr);
    QObject::disconnect(client, nullptr, this, nullptr);
    client->Disconnect();
    client->deleteLater();
}

QString frmDynamicCrawl::setting(const QString& key, const QString& fallback) const
{
    return orvanetalun::readSetting(setup_.settings.get(), kSection, key, fallback);
}

void frmDynamicCrawl::saveSetting(const QString& key, const QString& value) const
{
    orvanetalun::writeSetting(setup_.settings.get(), kSection, key, value);
}

void frmDynamicCrawl::showEvent(QShowEvent* event)
{
    if (!loaded_)
        Form_Load();
    QWidget::showEvent(event);
}

void frmDynamicCrawl::Form_Load()
{
    if (loaded_)
        return;
    loaded_ = true;
    // A stored position that is not a number, or too large to hold, counts as 0.
    const auto edge = [this](const QString& key) {
        try {
            return forms::twipsToPixels(vb::Val(setting(key, QStringLiteral("0"))));
        } catch (const vb::VbError& e) {
            qCDebug(lcManagerCrawls) << "frmDynamicCrawl: the stored" << key << "was not used:" << e.what();
            return 0;
        }
    };
    if (setting(QStringLiteral("DynamicCrawlLeft"), QString()).isEmpty()
        && setting(QStringLiteral("DynamicCrawlTop"), QString()).isEmpty() && parentWidget())
        // Never placed before: over the main window, clear of nothing it needs.
        forms::centreOnOwner(*this, *parentWidget()->window());
    else
        move(edge(QStringLiteral("DynamicCrawlLeft")), edge(QStringLiteral("DynamicCrawlTop")));
    forms::keepInsideWorkArea(*this);
    txtID->setText(setting(QStringLiteral("ID"), QStringLiteral("1")));
    txtGroup->setText(setting(QStringLiteral("Group"), QStringLiteral("1")));

    activeCrawlList_ = std::make_unique<clsDynamicCrawlList>();
    activeCrawlList_->setListType(clsDynamicCrawlList::ActiveList);
    activeCrawlList_->setImageViewControl(&ImageList1);
    activeCrawlList_->setListControl(lvActiveCrawl);
    connect(activeCrawlList_.get(), &clsDynamicCrawlList::ItemClicked, this,
            [this](const clsDynamicCrawlPtr& c) { ShowCrawl(c); });

    historyCrawls_ = std::make_unique<clsDynamicCrawlList>();
    historyCrawls_->setListType(clsDynamicCrawlList::HistoryList);
    historyCrawls_->setImageViewControl(&ImageList1);
    historyCrawls_->setListControl(lvHistoryCrawl);
    connect(historyCrawls_.get(), &clsDynamicCrawlList::ItemClicked, this,
            [this](const clsDynamicCrawlPtr& c) { ShowCrawl(c); });

    if (QFileInfo::exists(HistoryFile()))
        LoadHistory();
    else
        LoadDefaultHistory();

    createClient();
    tcpCrawl_->List();
}

// The program's first run: the default history is shown from its bytes and written, atomically,
// on a thread of its own, so that the window paints and reads the unit's list meanwhile (a sync
// on a busy disk takes a tenth of a second and more).
void frmDynamicCrawl::LoadDefaultHistory()
{
    const QByteArray bytes = clsDynamicCrawlHistory::DefaultHistoryXML();
    clsDynamicCrawlHistory history;
    history.GetHistoryCrawlsFrom(bytes);
    if (const crawls::clsDynamicCrawlsPtr& read = history.HistoryCrawls(); read && read->Count() > 0)
        defaultCrawl_ = read->Item(1);
    historyCrawls_->AddCrawlGroup(history.HistoryCrawls());
    endDefaultWrite(false); // (none is under way: the file would exist)
    defaultWrite_ = std::async(std::launch::async, [this, path = HistoryFile(), bytes] {
        QString error;
        if (!fs::writeFileAtomically(path, bytes, &error) && error.isEmpty())
            error = QStringLiteral("The file could not be written.");
        // Waited for by the window before it goes, so it is here to take this.
        QMetaObject::invokeMethod(
            this, [this] { endDefaultWrite(true); }, Qt::QueuedConnection);
        return error;
    });
}

// Waits for the default history's write, when one is under way. When it failed, the
// window's history starts empty, as it would with no file to read.
void frmDynamicCrawl::endDefaultWrite(bool report)
{
    if (!defaultWrite_.valid())
        return;
    const QString error = defaultWrite_.get();
    const crawls::clsDynamicCrawlPtr crawl = std::exchange(defaultCrawl_, nullptr);
    if (error.isEmpty() || !report)
        return;
    // The default alone: the user may have deleted it meanwhile, and a crawl added since may
    // have taken its key.
    if (historyCrawls_ && crawl) {
        const crawls::clsDynamicCrawlsPtr list = historyCrawls_->DynamicCrawls();
        if (list->ItemExists(crawl->InListKey()) && list->Item(crawl->InListKey()) == crawl)
            historyCrawls_->RemoveCrawl(crawl);
    }
    const QString text =
        QStringLiteral("The crawl history could not be written: %1\n\nThe history starts empty.").arg(error);
    // Shown once the handler that took it has returned.
    QTimer::singleShot(0, this, [text] { forms::MsgBox(text, forms::vbExclamation); });
}

void frmDynamicCrawl::LoadHistory()
{
    clsDynamicCrawlHistory history;
    history.setHistoryFilename(HistoryFile());
    try {
        history.GetHistoryCrawls();
        historyCrawls_->AddCrawlGroup(history.HistoryCrawls());
        return;
    } catch (const vb::VbError& e) {
        // The window goes on with an empty history; the damaged file is set
        // aside, so that closing cannot overwrite what it held.
        QString text = QStringLiteral("The crawl history could not be read: %1").arg(e.description());
        const QString bad = HistoryFile() + QStringLiteral(".bad");
        if (QFileInfo::exists(HistoryFile())) {
            QFile::remove(bad);
            if (QFile::rename(HistoryFile(), bad))
                text += QStringLiteral("\n\nIt was renamed %1, and the history starts empty.")
                            .arg(QFileInfo(bad).fileName());
            else
                text += QStringLiteral("\n\nIt could not be renamed %1; the history starts empty.")
                            .arg(QFileInfo(bad).fileName());
        } else {
            text += QStringLiteral("\n\nThe history starts empty.");
        }
        // Shown once the window is up, not from inside its loading.
        QTimer::singleShot(0, this, [text] { forms::MsgBox(text, forms::vbExclamation); });
    }
}

void frmDynamicCrawl::ShowCrawl(const clsDynamicCrawlPtr& crawl)
{
    if (!crawl)
        return;
    txtID->setText(QString::number(crawl->ID()));
    txtGroup->setText(crawl->CrawlGroup());
    txtMessage->setText(crawl->CrawlText());
}

bool frmDynamicCrawl::readId(int16_t* id)
{
    if (crawls::parseCrawlId(txtID->text(), id))
        return true;
    forms::MsgBox(QStringLiteral("The ID must be a whole number from -32768 to 32767."), forms::vbCritical);
    return false;
}

bool frmDynamicCrawl::sendChecked(const std::function<void()>& send)
{
    try {
        send();
        return true;
    } catch (const vb::VbError& e) {
        forms::MsgBox(e.description(), forms::vbCritical);
        return false;
    }
}

void frmDynamicCrawl::saveEntrySettings()
{
    saveSetting(QStringLiteral("ID"), txtID->text());
    saveSetting(QStringLiteral("Group"), txtGroup->text());
}

void frmDynamicCrawl::cmdAdd_Click()
{
    if (!loaded_)
        return;
    int16_t id = 0;
    if (!readId(&id))
        return;
    const QString group = txtGroup->text();
    const QString text = txtMessage->text();
    if (!sendChecked([&] { tcpCrawl_->AddMessage(id, group, text); }))
        return;
    historyCrawls_->AddCrawl(clsDynamicCrawl::create(id, group, text));
    saveEntrySettings();
}

void frmDynamicCrawl::cmdChange_Click()
{
    if (!loaded_)
        return;
    int16_t id = 0;
    if (!readId(&id))
        return;
    if (!sendChecked([&] { tcpCrawl_->ChangeMessage(id, txtGroup->text(), txtMessage->text()); }))
        return;
    saveEntrySettings();
}

void frmDynamicCrawl::cmdExit_Click()
{
    close();
}

void frmDynamicCrawl::Toolbar2_ButtonClick(const QString& key)
{
    if (!loaded_)
        return;
    const QString k = key.toUpper();
    if (k == QLatin1String("EDIT")) {
        ShowCrawl(activeCrawlList_->SelectedCrawl());
    } else if (k == QLatin1String("DELETE")) {
        if (const auto crawl = activeCrawlList_->SelectedCrawl())
            tcpCrawl_->RemoveMessage(crawl->ID());
    }
}

void frmDynamicCrawl::Toolbar1_ButtonClick(const QString& key)
{
    if (!loaded_)
        return;
    const auto crawl = historyCrawls_->SelectedCrawl();
    if (!crawl || SSTab1->currentIndex() != 0)
        return;
    const QString k = key.toUpper();
    if (k == QLatin1String("EDIT"))
        ShowCrawl(crawl);
    else if (k == QLatin1String("DELETE"))
        historyCrawls_->RemoveCrawl(crawl);
}

void frmDynamicCrawl::setStatus(const QString& prefix, const QString& reply)
{
    // The panel shows the reply's first line; the tool tip all of it, up to a bound.
    const QStringView body(reply);
    qsizetype end = 0;
    while (end < body.size() && body[end] != u'\r' && body[end] != u'\n')
        ++end;
    const QString line = printable(prefix + body.first(end).trimmed().toString(), false).trimmed();
    static_cast<StatusPanel*>(stat)->setWhole(line);
    if (line.isEmpty()) {
        stat->setToolTip(QString());
        return;
    }
    QString whole = prefix + body.trimmed().toString();
    whole.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    whole.replace(u'\r', u'\n');
    if (whole.size() > StatusTipChars)
        whole = whole.first(StatusTipChars) + u'\u2026';
    stat->setToolTip(
        QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(printable(whole, true).toHtmlEscaped()));
}

void frmDynamicCrawl::markActiveListStale(bool stale)
{
    if (stale == activeListStale_)
        return;
    activeListStale_ = stale;
    Frame1->setTitle(stale ? QStringLiteral("Active Crawls (not refreshed)") : QStringLiteral("Active Crawls"));
    // Every row, and those that come while the list is stale.
    if (crawls::DynamicCrawlRows* rows = crawls::DynamicCrawlRows::of(lvActiveCrawl))
        rows->setRowForeground(stale ? lvActiveCrawl->palette().brush(QPalette::Disabled, QPalette::Text) : QBrush());
}

void frmDynamicCrawl::reportUnsent(const QString& why)
{
    if (!tcpCrawl_)
        return;
    QStringList lines;
    for (const auto& [kind, command] : tcpCrawl_->waitingCommands()) {
        if (kind == clsTCPCrawl::Command::List)
            continue; // the window's own refresh
        const qsizetype eol = command.indexOf("\r\n");
        lines << printable(charset::fromAnsi(QByteArrayView(command).first(eol < 0 ? command.size() : eol)), false);
    }
    if (lines.isEmpty())
        return;
    const QString text =
        QStringLiteral("%1 not sent to %2, %3:\n\n%4")
            .arg(lines.size() == 1 ? QStringLiteral("This command was") : QStringLiteral("These commands were"),
                 tcpCrawl_->IPAddress(), why, lines.join(u'\n'));
    // Shown once the handler that let the client go has returned.
    QTimer::singleShot(0, this, [text] { forms::MsgBox(text, forms::vbExclamation); });
}

void frmDynamicCrawl::TCPCrawl_CommandError(qint32 number, const QString& description)
{
    setStatus(QStringLiteral("Command Error: ") + description);
    if (number == clsTCPCrawl::ErrListIncomplete)
        markActiveListStale(true);
}

void frmDynamicCrawl::TCPCrawl_CommandFailed(const QString& reply)
{
    setStatus(QStringLiteral("Command Failed: "), reply);
}

void frmDynamicCrawl::TCPCrawl_CommandSuccessful(const QString& reply)
{
    setStatus(QStringLiteral("Command Successful: "), reply);
    if (tcpCrawl_->LastCommand() == clsTCPCrawl::Command::List) {
        // A unit without crawls answers the list with a status line: asking
        // again would go round for ever.
        clearActiveRows();
        return;
    }
    tcpCrawl_->List();
}

void frmDynamicCrawl::TCPCrawl_ListRetreived(const clsDynamicCrawlsPtr& crawls)
{
    markActiveListStale(false);
    std::vector<clsDynamicCrawlPtr> rows;
    if (crawls) {
        rows.reserve(size_t(crawls->Count()));
        rows.assign(crawls->begin(), crawls->end());
    }
    // A list that goes on from the rows shown (the same reply, with its late
    // entries) adds only its new rows: the rows come out the same, and the
    // selection stays. The rows in the view are compared, not the list held:
    // the rows of that list may still be going in.
    const clsDynamicCrawlsPtr shown = activeCrawlList_->DynamicCrawls();
    const crawls::DynamicCrawlRows* inView = activeCrawlList_->Rows();
    const size_t shownRows = inView ? size_t(inView->rowCount()) : 0;
    size_t from = 0;
    if (shownRows > 0 && shownRows <= rows.size() && shownRows <= size_t(shown->Count())) {
        bool same = true;
        for (const auto& row : *shown) {
            if (from == shownRows)
                break;
            const clsDynamicCrawl& c = *rows[from++];
            if (row->ID() != c.ID() || row->CrawlGroup() != c.CrawlGroup() || row->CrawlText() != c.CrawlText()) {
                same = false;
                break;
            }
        }
        if (!same)
            from = 0;
    }
    if (from == 0)
        clearActiveRows();
    // The list holds the unit's list as it came, its records under their keys, not a copy:
    // only the rows go in.
    activeCrawlList_->setDynamicCrawls(crawls ? crawls : clsDynamicCrawls::create());
    pendingRows_.assign(rows.begin() + qsizetype(from), rows.end());
    pendingAt_ = 0;
    // Room for them all at once: growing by doubling as they go in would copy what is in.
    if (crawls::DynamicCrawlRows* shownRows = activeCrawlList_->Rows())
        shownRows->reserve(int(pendingRows_.size()));
    fillActiveRows();
}

void frmDynamicCrawl::clearActiveRows()
{
    fillTimer_.stop();
    pendingRows_.clear();
    pendingAt_ = 0;
    if (activeCrawlList_)
        activeCrawlList_->RemoveAll();
}

void frmDynamicCrawl::fillActiveRows()
{
    if (!activeCrawlList_)
        return;
    // A slice of rows at a time, so that a list of any length leaves the window free in between.
    // The slice is counted in rows, not time: the view lays out every row it holds at each turn
    // that brings it rows, so a slice cut short by a busy machine would cost a layout more.
    const size_t last = std::min(pendingRows_.size(), pendingAt_ + FillSliceRows);
    while (pendingAt_ < last) {
        const size_t end = std::min(last, pendingAt_ + FillChunkRows);
        activeCrawlList_->AddRows(pendingRows_.data() + pendingAt_, pendingRows_.data() + end);
        pendingAt_ = end;
    }
    if (pendingAt_ < pendingRows_.size()) {
        fillTimer_.start();
    } else {
        pendingRows_.clear();
        pendingAt_ = 0;
    }
}

void frmDynamicCrawl::closeEvent(QCloseEvent* event)
{
    if (loaded_) {
        Form_QueryUnload();
        Form_Unload();
    }
    event->accept();
}

void frmDynamicCrawl::Form_QueryUnload()
{
    if (!isMinimized()) {
        saveSetting(QStringLiteral("DynamicCrawlLeft"), QString::number(forms::pixelsToTwips(x())));
        saveSetting(QStringLiteral("DynamicCrawlTop"), QString::number(forms::pixelsToTwips(y())));
    }
    saveHistory(true);
}

void frmDynamicCrawl::saveHistory(bool report)
{
    endDefaultWrite(report); // the default goes first, so that this write comes after it
    clsDynamicCrawlHistory history;
    history.setHistoryFilename(HistoryFile());
    if (!history.SaveHistoryCrawls(historyCrawls_->DynamicCrawls(), clsDynamicCrawlHistory::SaveCrawls) && report)
        forms::MsgBox(QStringLiteral("The crawl history could not be saved: %1\n\nThe file keeps its previous crawls.")
                          .arg(history.errorString()),
                      forms::vbCritical);
}

void frmDynamicCrawl::Form_Unload()
{
    reportUnsent(QStringLiteral("as the window was closed"));
    clearActiveRows();
    activeCrawlList_.reset();
    historyCrawls_.reset();
    releaseClient();
    markActiveListStale(false);
    // The rows stay in the controls when the lists end: they go with the window's unloading.
    for (QTreeView* view : {lvActiveCrawl, lvHistoryCrawl})
        if (crawls::DynamicCrawlRows* rows = crawls::DynamicCrawlRows::of(view))
            rows->clear();
    setStatus(QString());
    loaded_ = false;
}
