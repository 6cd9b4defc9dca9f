// libFuzzer target of a unit's whole listing on its road through the unit connection: the
// input is the listing's bytes, sent by a small FTP server on loopback in this process and
// answered 226 (so a listing cut inside a line, or whose last line has no line end, arrives
// as a unit sends it). The connection's owner takes the listing in the report, as the
// explorer does. Every listing must end in one report, its entries named by its complete
// lines; a cut one in one error that counts the entries shown, and a whole one with lines in
// no known form (as the listing reader alone reads its complete lines) in one error that
// counts those lines, quotes the first and counts the entries shown.
#include "common/UnitListing.h"
#include "manager/engine/clsFTPConnection.h"
#include "platform/charset/Charset.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace manager;

namespace {

// One FTP session at a time: login, TYPE, PASV and LIST, whose data is the listing given.
class ListingServer : public QObject {
public:
    ListingServer()
    {
        control_.listen(QHostAddress::LocalHost);
        data_.listen(QHostAddress::LocalHost);
        connect(&control_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = control_.nextPendingConnection()) {
                if (session_)
                    session_->deleteLater();
                session_ = s;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onCommands(s); });
                s->write("220 ready\r\n");
            }
        });
        connect(&data_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = data_.nextPendingConnection()) {
                if (transfer_)
                    transfer_->deleteLater();
                transfer_ = s;
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    if (s == transfer_ && listed_ && session_)
                        session_->write("226 Transfer complete.\r\n");
                    listed_ = false;
                    s->deleteLater();
                    if (s == transfer_)
                        transfer_ = nullptr;
                });
                sendIfReady();
            }
        });
    }
    quint16 port() const { return control_.serverPort(); }
    void setListing(QByteArray bytes) { listing_ = std::move(bytes); }

private:
    void onCommands(QTcpSocket* s)
    {
        while (s->canReadLine()) {
            const QByteArray line = s->readLine().trimmed();
            const QByteArray word = line.split(' ').value(0).toUpper();
            if (word == "USER")
                s->write("331 password\r\n");
            else if (word == "PASS")
                s->write("230 logged in\r\n");
            else if (word == "PASV") {
                const quint16 p = data_.serverPort();
                s->write(QStringLiteral("227 Entering Passive Mode (127,0,0,1,%1,%2)\r\n")
                             .arg(p >> 8)
                             .arg(p & 0xFF)
                             .toLatin1());
            } else if (word == "LIST") {
                s->write("150 listing\r\n");
                listed_ = true;
                sendIfReady();
            } else if (word == "QUIT") {
                s->write("221 bye\r\n");
                s->disconnectFromHost();
            } else {
                s->write("200 ok\r\n");
            }
        }
    }
    void sendIfReady()
    {
        if (!listed_ || !transfer_)
            return;
        transfer_->write(listing_);
        transfer_->disconnectFromHost();
    }

    QTcpServer control_;
    QTcpServer data_;
    QTcpSocket* session_ = nullptr;
    QTcpSocket* transfer_ = nullptr;
    QByteArray listing_;
    bool listed_ = false;
};

// Takes the listing on the report, as the explorer's ListComplete does.
class TakingOwner : public ConnectionParent {
public:
    clsFTPConnection* connection = nullptr;
    int listReports = 0;
    int errors = 0;
    qint32 entries = -1;
    QStringList names;

    void ConnectionRaiseEvents(const QString&, qint32 operation, qint32, qint32, const QVariant&, const QVariant&, bool,
                               qint32) override
    {
        if (operation != net::FtpOpList || !connection)
            return;
        ++listReports;
        const orvanetalun::clsEntriesPtr listing = connection->Listing();
        entries = listing ? listing->Count() : 0;
        if (listing) {
            for (const orvanetalun::clsEntryInfoPtr& e : *listing)
                names << e->EntryText();
        }
        connection->setListing(nullptr);
    }
    void ConnectionRaiseError(const QString&, qint32) override { ++errors; }
    void ConnectionRaiseDebug(const QString&) override {}
    void ConnectionRaiseFirmwareUpgrade(const QString&, qint32, qint32, qint32, qint32, const QString&) override {}
    void DoLog(const QString&, const QString&) override {}
    void ProcessThumbnail(const QString&, const QString&, const QString&, qint32, QByteArray& data) override
    {
        data.clear();
    }
    bool StripExtensionFlag() const override { return false; }
};

QCoreApplication* g_app = nullptr;
ListingServer* g_server = nullptr;
QTemporaryDir* g_logs = nullptr;

clsActionPtr step(qint32 code)
{
    auto a = std::make_shared<clsAction>();
    a->Action = code;
    return a;
}

// The complete lines of a listing, as the unit sent them (the cut last line left out).
QList<QByteArray> completeLines(QByteArray bytes)
{
    if (!bytes.endsWith('\n'))
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    QList<QByteArray> out;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_app = new QCoreApplication(*argc, *argv);
    g_server = new ListingServer;
    g_logs = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray listing(reinterpret_cast<const char*>(data), qsizetype(size));
    g_server->setListing(listing);
    TakingOwner owner;
    std::shared_ptr<clsFTPConnection> c = clsFTPConnection::create(g_logs->path());
    owner.connection = c.get();
    c->setIPAddress(QStringLiteral("127.0.0.1"));
    c->setUserName(QStringLiteral("Orvane"));
    c->setPassword(QStringLiteral("pw"));
    c->setParent(&owner);
    c->FTP().setPort(g_server->port());
    // The server runs in this process, so a limit can run out only while the machine holds the
    // process back; the limits are wide, and they end the wait. A session that never ends is
    // libFuzzer's -timeout to report.
    net::FtpTimeouts t;
    t.connectMs = 600000;
    t.replyMs = 600000;
    t.transferIdleMs = 600000;
    c->FTP().setTimeouts(t);
    c->Actions().Add(step(ActionLogin));
    c->Actions().Add(step(ActionList));
    c->SetNextAction();
    while (owner.listReports == 0 && c->FTP().State() != net::FtpStateClosed)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (owner.listReports != 1)
        __builtin_trap();
    const QList<QByteArray> lines = completeLines(listing);
    const bool cut = !listing.isEmpty() && !listing.endsWith('\n');
    // The header is no entry; every other complete line is one entry at most.
    if (owner.entries < 0 || owner.entries > lines.size() || owner.names.size() != owner.entries)
        __builtin_trap();
    // The lines in no known form, read by the listing reader alone, as the client decodes them.
    unitlisting::ListingReader reader;
    QStringList unreadable;
    for (const QByteArray& line : lines) {
        const QString text = charset::fromAnsi(line);
        if (reader.next(text).kind == unitlisting::LineKind::Unreadable)
            unreadable << text;
    }
    if (owner.errors != (cut || !unreadable.isEmpty() ? 1 : 0))
        __builtin_trap();
    if (cut && !c->LastError().endsWith(QStringLiteral("(%1 entries shown)").arg(owner.entries)))
        __builtin_trap();
    if (!cut && !unreadable.isEmpty()) {
        // Made by joining its pieces, so that a "%1" in the quoted line is only text.
        const QString expected =
            QStringLiteral("Error List: The listing could not be read: ") + QString::number(unreadable.size())
            + (unreadable.size() == 1 ? QStringLiteral(" of its lines is") : QStringLiteral(" of its lines are"))
            + QStringLiteral(" in no form known here (the first: \"") + unreadable.first().left(120)
            + QStringLiteral("\"); ") + QString::number(owner.entries) + QStringLiteral(" entries shown");
        if (c->LastError() != expected || owner.entries + unreadable.size() > lines.size())
            __builtin_trap();
    }
    for (const QString& name : owner.names) {
        if (name.isEmpty())
            __builtin_trap();
    }
    c->setParent(nullptr);
    c->FTP().Abort();
    c.reset();
    QCoreApplication::processEvents();
    return 0;
}
