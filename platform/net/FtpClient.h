#pragma once
// An asynchronous FTP client session (RFC 959, passive mode only), for the
// units' FTP servers. One FtpClient is one session; many sessions run side by
// side on the one UI thread, each with its own sockets and timer, and nothing
// here blocks.
//
// Every operation returns at once and reports through the three signals:
//
//   Progress(operation, status, reply, done, total)
//       status FtpStatusProgress (1): a server reply on the way, or bytes moved;
//       status FtpStatusFinished (0): the operation succeeded, with its final reply;
//       status FtpStatusCancelled (2): a transfer ended by CancelTransfer (operation 22).
//     What each operation reports:
//       Login          1 for the greeting (220) and for 331, then 0 with the 230 reply
//       Logout         0 with the 221 reply (empty when the server just closed)
//       Command, ChangeFolder, ParentFolder
//                      1 and then 0, both with the positive reply
//       Site, Delete   0 with the positive reply
//       Retrieve       1 with the 150 reply, then 1 with bytes received of the size
//                      (SIZE, or "(n bytes)" in the 150 reply; 0 when unknown),
//                      0 with the 226 reply
//       Store          1 with the 150 reply, then 1 with bytes the server has
//                      taken of the file's size (acknowledged, less what its end
//                      still holds unread as its window shows it), and, when it
//                      stored less than the file, 1 with the size SIZE gave;
//                      when it took the whole file, the last 1 has the whole size;
//                      0 with the 226 reply
//       List           0 with the 226 reply; the lines are in Listing() (ListingLinesCame
//                      tells as whole lines come, ListingSoFar() holds them)
//     A transfer succeeds only when its data connection has ended AND the server
//     confirmed it with a positive reply (and, where the size is known, every
//     byte moved); a retrieval to a file replaces the file only then. A store
//     counts the bytes the server's end of the data connection acknowledged
//     (not those merely handed to the socket), closes the data connection only
//     once every byte is acknowledged, and after the server's confirmation asks
//     SIZE of the stored file: any shortfall is error 12002, and so is a data
//     connection the server ended (or a confirmation it sent) before the client
//     closed it, whatever the reply. The words of such an error say what the server kept
//     and never quote its confirmation of the transfer (StoreConfirmation() holds it);
//     callers: the manager's unit sessions (clsFTPConnection), the studio's FTP send and its
//     FTP browser. A store whose SIZE is refused or gives no
//     number succeeds with StoredSize() empty: the caller confirms it its own way.
//     So does one whose SIZE has no reply within storedSizeMs (StoredSizeLate()):
//     the server confirmed the transfer, so a slow reply does not end the session;
//     the late reply, when it comes, is passed over as the reply it is.
//     A store sends exactly the length it takes when it starts (the file's size as it
//     opens it, or the length given with a file the caller holds open and checked),
//     read by offset from that one open file. A read that comes short of that length,
//     or a file whose size is no longer that length once the last byte is read, ends the
//     store with ABOR while its data connection is held open (its end would tell the server
//     the file is complete), and is error FtpErrLocalFile naming the file once the ABOR is
//     answered, however many replies the server gives it (a refused ABOR resets the data
//     connection); the next command gets its own reply.
//     A retrieval whose SIZE has no reply within sizeMs goes on as one whose SIZE
//     was refused (the opening reply's or the listing's size is checked), and
//     its late reply is passed over the same way: a slow unit is not a lost one.
//     A listing whose last line has no line end leaves that line out (ListingCut()). A
//     listing is read ListingReadBytes at most at a turn of the event loop (what waits is
//     read at the next), and the lines of a listing let go of (a failed one, one replaced by
//     the next, or held when the session is destroyed) are freed ListingFreeLines at a turn:
//     no turn costs a whole long listing.
//
//   Error(number, description)
//       a refusal (4xx, 5xx): the reply code, and the reply text as description
//       (so the description starts with the code); the session stays open,
//       except for 421 and a refused login. Otherwise one of FtpErrorNumber.
//       Errors that end the session set State() to closed before Error is
//       emitted; StateChanged follows.
//
//   StateChanged(): State() changed (FtpSessionState).
//
// Operations asked for while another one runs wait their turn in order (so a
// Store asked for during the login starts once the login has succeeded).
// Every wait has a time limit (FtpTimeouts); running over it is error 10060
// and ends the session. A transfer's idle limit (transferIdleMs) ends it only after
// that long with no data: every read of a listing's or a retrieval's data, and every
// growth of what a store's server acknowledged, starts it again; a stall's words name
// the transfer ("The listing stalled: ..."). Callers: the manager's unit sessions
// (clsFTPConnection), the studio's FTP browser and its FTP send. A limit that runs out first takes what the connections
// already hold (net::ReplyTimer), so a reply that has arrived is never late. Text arguments holding CR, LF or NUL are
// refused with vb::VbError 5 before anything is sent, as are operations with bad arguments. Commands travel in the ANSI
// code page.
//
// Handlers may call any member, Abort and a new Login included, from inside
// these signals; the session stops what it was doing when they do.
#include "platform/net/FtpReply.h"
#include "platform/net/ReplyTimer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QFile;
class QIODevice;
class QSocketNotifier;
class QTcpSocket;
namespace fs {
class AtomicFile;
}

namespace net {

// Operation codes of Progress.
enum FtpOperation : qint32 {
    FtpOpRawCommand = 0,
    FtpOpLogin = 2,
    FtpOpChangeFolder = 4,
    FtpOpParentFolder = 5,
    FtpOpLogout = 7,
    FtpOpRetrieve = 14,
    FtpOpStore = 15,
    FtpOpCancelTransfer = 22,
    FtpOpDelete = 23,
    FtpOpList = 27,
    FtpOpSiteCommand = 29,
};

enum FtpProgressStatus : qint32 {
    FtpStatusFinished = 0,
    FtpStatusProgress = 1,
    FtpStatusCancelled = 2,
};

enum FtpSessionState : qint32 {
    FtpStateClosed = 0,
    FtpStateConnecting = 1, // from Login until the server accepted the login
    FtpStateConnected = 2,  // logged in, ready for commands
    FtpStateClosing = 3,    // QUIT sent
};

// Error numbers other than reply codes.
enum FtpErrorNumber : qint32 {
    FtpErrConnectionAborted = 10053, // the server closed or reset the connection
    FtpErrNotConnected = 10057,      // no session; also a unit that cannot be reached
                                     // (refused, unreachable, unknown host)
    FtpErrTimedOut = 10060,          // a wait ran over its time limit
    FtpErrCancelled = 11103,         // CancelTransfer ended the transfer
    FtpErrProtocol = 12001,          // a reply or a data size outside the rules
    FtpErrPartialTransfer = 12002,   // confirmed, but not every byte moved
    FtpErrLocalFile = 12003,         // the local file could not be read or written
};

struct FtpTimeouts {
    int connectMs = 15000;      // the control connection with its greeting; a data connection
    int replyMs = 30000;        // each reply to a command
    int transferIdleMs = 60000; // a transfer during which no byte moves
    int storedSizeMs = 30000;   // the reply to SIZE of a file the server has just confirmed
    int sizeMs = 30000;         // the reply to SIZE before a retrieval
};

class FtpClient : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 21;
    // Largest listing and largest retrieval to memory.
    static constexpr qint64 MaxListingBytes = 16 * 1024 * 1024;
    // The most of a listing read (and its lines decoded) at one turn of the event loop.
    static constexpr qint64 ListingReadBytes = 128 * 1024;
    // The most lines of listings let go of that are freed at one turn of the event loop.
    static constexpr qsizetype ListingFreeLines = 16384;
    // Lines of listings held by sessions that have been destroyed, not freed yet (a session's
    // end hands its lines on, to be freed ListingFreeLines at a turn of its thread's loop).
    static qsizetype EndedSessionsLines();
    static constexpr qint64 MaxMemoryRetrieveBytes = 256 * 1024 * 1024;

    explicit FtpClient(QObject* parent = nullptr);
    ~FtpClient() override;

    // Raises now what the connections already hold, as their events would (the data
    // connection's first): a caller's own limit on a reply calls it before it gives up.
    void TakeWaiting();
    void setTimeouts(const FtpTimeouts& t) { timeouts_ = t; }
    const FtpTimeouts& timeouts() const { return timeouts_; }
    // The server's control port for the next Login.
    void setPort(quint16 port) { port_ = port; }
    quint16 port() const { return port_; }

    qint32 State() const { return state_; }
    // An operation runs or waits.
    bool Busy() const { return current_.has_value() || !queue_.empty(); }
    const QString& Host() const { return host_; }

    // Opens a session and logs in. Refused (VbError 5) while connecting or
    // connected; a session that is closing is ended first.
    void Login(const QString& host, const QString& user, const QString& password);
    // QUIT after the operations asked for before it; nothing when closed.
    void Logout();
    // Immediate end: both connections are dropped, waiting operations too.
    void Abort();
    // Ends the running retrieval, store or listing: its data connection is
    // closed and the server's reply to the transfer awaited; then Error 11103
    // and Progress(22, 2). The bytes received so far stay in ReceivedData().
    // (A cancelled store leaves what the server took of the file.)
    void CancelTransfer();

    void Command(const QString& text);        // a raw command line
    void ChangeFolder(const QString& folder); // CWD
    void ParentFolder();                      // CDUP
    void Site(const QString& text);           // SITE <text>
    void List(const QString& argument = QString());
    void Retrieve(const QString& remote, const QString& localPath);
    // The same for a file a listing gave listedSize for (negative: the listing gave
    // none). The file is taken only when the bytes received equal every size
    // known of it (SIZE's, the opening reply's, the listing's), and never when
    // none is known.
    void Retrieve(const QString& remote, const QString& localPath, qint64 listedSize);
    void RetrieveToMemory(const QString& remote);
    void Store(const QString& remote, const QString& localPath);
    // The same from an open device, read by offset from its start to the size() it has when
    // Store is called: a read that comes short of it, or a size that changes, fails the store
    // (error 12003) as below.
    void Store(const QString& remote, std::shared_ptr<QIODevice> source);
    // Stores the first `length` bytes of a file the caller holds open (and checked through
    // that open file); the client reads it by offset, so stores of one open file to several
    // sessions go side by side. A file that reads short or whose length changes ends the
    // store unfinished: ABOR with the data connection held open, then error 12003. shownName, when
    // given, names the file in the messages (a file opened from a descriptor has no name of its own).
    void Store(const QString& remote, std::shared_ptr<QFile> source, qint64 length, const QString& shownName = {});
    void Delete(const QString& remote);

    // Lines of the last finished listing.
    const QStringList& Listing() const { return listing_; }
    // The whole lines of the running listing so far: once it finishes they lead Listing(), in
    // the same order. ListingLinesCame says when more have come.
    const QStringList& ListingSoFar() const { return listingLines_; }
    // Bytes of the running (or last) listing read so far.
    qint64 ListingBytesRead() const { return listingRead_; }
    // Lines the session holds besides Listing(): those of a listing under way, and those of
    // listings it has let go of that are not freed yet.
    qsizetype ListingLinesHeld() const;
    // The last finished listing ended inside a line, which Listing() leaves out.
    bool ListingCut() const { return listingCut_; }
    // Of the last store: the size SIZE gave for the stored file (empty when SIZE
    // was refused or gave no number), and SIZE's reply.
    const std::optional<qint64>& StoredSize() const { return storedSize_; }
    const QString& StoredSizeReply() const { return storedSizeReply_; }
    // SIZE of the last store had no reply in time.
    bool StoredSizeLate() const { return storedSizeLate_; }
    // The server's reply that confirmed the last store (empty when none came).
    const QString& StoreConfirmation() const { return storeConfirmation_; }
    // The bytes of the last retrieval to memory (so far, after a cancel).
    const QByteArray& ReceivedData() const { return received_; }
    QByteArray TakeReceivedData() { return std::exchange(received_, {}); }
    // The session was ended by a transfer's idle limit: the server had answered the
    // transfer's command, it is no unit that cannot be reached. Cleared by Login.
    bool Stalled() const { return stalled_; }
    // The session was ended by the limit on the server's reply to a store whose every byte
    // the server had acknowledged, its data connection closed by the client: the server may
    // well hold the whole file (a caller asks, on a session of its own). Cleared by Login.
    bool StoreReplyLate() const { return storeReplyLate_; }
    // The last reply the server sent.
    const QString& LastReply() const { return lastReply_; }

signals:
    void Error(qint32 number, const QString& description);
    void Progress(qint32 operation, qint32 status, const QString& reply, qint64 done, qint64 total);
    void StateChanged();
    // Whole lines of the running listing have come (ListingSoFar()): after each read of its
    // data (ListingReadBytes at most a turn; what is left at the data connection's end at once),
    // as the read's last step. Callers: the manager's unit sessions (clsFTPConnection), which
    // read the lines into entries as they come.
    void ListingLinesCame();
    // Every command sent (the password masked) and reply received.
    void Trace(const QString& line);

private:
    // What the session waits for: one handler per step.
    enum class Step {
        Idle,
        Connecting,     // control connection being opened
        Greeting,       // 220
        User,           // reply to USER
        Pass,           // reply to PASS
        Command,        // reply to CWD, CDUP, SITE, DELE or a raw command
        Type,           // reply to TYPE
        Size,           // reply to SIZE
        Pasv,           // reply to PASV
        Epsv,           // reply to EPSV (after a refused PASV)
        DataConnecting, // the data connection being opened
        TransferStart,  // reply to RETR, STOR or LIST (1xx expected)
        Transfer,       // data moving; the final reply may come at any time
        Cancelling,     // data connection dropped; the transfer's final reply expected
        StoredSize,     // reply to SIZE of a file just stored
        Quit,           // reply to QUIT
    };

    struct Request {
        FtpOperation op = FtpOpRawCommand;
        QString argument;  // command text, folder or remote name
        QString localPath; // retrieval target or store source
        bool toMemory = false;
        bool sizeChecked = false;          // a retrieval held to every size known of the file
        qint64 listedSize = -1;            // of such a retrieval: the listing's size (negative: none)
        std::shared_ptr<QIODevice> source; // a store's open source, when the caller gave it
        qint64 sourceLength = -1;          // of that source: the bytes to store
    };

    // The guard a signal emission returns: false when a handler ended or
    // replaced the session (the caller then returns at once).
    bool emitProgress(qint32 op, qint32 status, const QString& reply, qint64 done, qint64 total);
    bool emitError(qint32 number, const QString& description);
    bool emitStateChanged();
    template <typename Emit>
    bool guardedEmit(Emit&& emitSignal);
    bool alive(quint64 generation) const;
    // Runs step from the event loop, unless the session has ended or changed by then.
    template <typename Fn>
    void later(Fn&& step);

    void enqueue(Request r);
    void startNext();
    void startRequest();
    void finishRequest();
    void refuseLater(qint32 number, const QString& description);
    void setState(qint32 s, bool emitNow);

    void send(const QString& line, Step next, int timeoutMs);
    // Trace(direction + " " + line), when anyone listens.
    void trace(QChar direction, const QString& line);
    void arm(int ms);
    void failSession(qint32 number, const QString& description);
    void closeSession(bool emitState);
    void dropSockets();
    // Disconnects and releases one socket (aborted first, or left to finish closing).
    void dropSocket(QTcpSocket*& socket, bool abort);
    // The slot of a socket's signal: handler counted in socketEvents_.
    template <typename... Args>
    auto socketEvent(void (FtpClient::*handler)(Args...))
    {
        return [this, handler](Args... args) {
            QPointer<FtpClient> self(this);
            ++socketEvents_;
            const auto leave = qScopeGuard([&] {
                if (self && --socketEvents_ == 0)
                    releaseParked();
            });
            (this->*handler)(args...);
        };
    }
    void releaseParked();
    void dropData(bool abort = true);

    // Control connection events.
    void onControlConnected();
    void onControlReadyRead();
    void onControlClosed();
    void onControlError();
    void onTimeout();
    // "The listing", "The download of NAME", "The upload of NAME": what a stall names.
    QString stalledTransfer() const;
    void dispatch(const FtpReply& reply);

    // The reply handlers.
    void onGreetingReply(const FtpReply& r);
    void onUserReply(const FtpReply& r);
    void onPassReply(const FtpReply& r);
    void onCommandReply(const FtpReply& r);
    void onTypeReply(const FtpReply& r);
    void onSizeReply(const FtpReply& r);
    void onPasvReply(const FtpReply& r);
    void onEpsvReply(const FtpReply& r);
    void onTransferStartReply(const FtpReply& r);
    void onTransferReply(const FtpReply& r);
    void onCancellingReply(const FtpReply& r);
    void onStoredSizeReply(const FtpReply& r);
    // SIZE of a confirmed store had no reply in time: the store ends without the figure.
    void storedSizeLate();
    // SIZE before a retrieval had no reply in time: the retrieval goes on without it.
    void sizeLate();
    // The stored size (or none) is known: the store ends, with a shortfall its error.
    void endStore();
    void onQuitReply(const FtpReply& r);
    void loginAccepted(const FtpReply& r);
    void endLogout(const QString& reply);
    // The common start of the replies that prepare a transfer (TYPE, SIZE, PASV,
    // EPSV): true when the handler has nothing more to do (a 1xx, or a cancel).
    bool preparingReplyEnds(const FtpReply& r);
    // A refusal ends the request, leaving the session open (421 ends it): true when r was one.
    bool endsOnRefusal(const FtpReply& r);

    // Transfers.
    bool isTransfer() const;
    void beginTransfer();
    void afterType();
    void sendPasv();
    // Opens the data connection to the port a passive reply named (an error without one).
    void connectData(std::optional<quint16> port, const FtpReply& r);
    void onDataConnected();
    void onDataReadyRead();
    // The next turn of a listing's reads: what waits in the data connection is read.
    void onListingTurn();
    // Lines of a listing no longer wanted, freed a share at a turn.
    void releaseLines(QStringList lines);
    void freeSomeLines();
    // At the session's end: every line it holds goes to an object of its own that frees them
    // a share at a turn after the session has gone.
    void handOverLines();
    void onDataBytesWritten(qint64 n);
    void onDataClosed();
    void onDataError();
    // The data connection is over: the transfer ends once the server has confirmed it.
    void dataEnded(bool abort);
    void pumpStore();
    // Bytes of a store the server's end has acknowledged so far.
    qint64 acknowledged() const;
    // Of those, the bytes the server's end still holds unread: how far its receive
    // window has shrunk from the widest it was.
    qint64 heldByServer();
    // Takes up what the server has acknowledged, with a progress report when it
    // grew; false when a handler ended or replaced the session.
    bool refreshCarried();
    void onCarryTick();
    // The file is on the socket: the data connection closes once the server has it all.
    void closeStoreWhenCarried();
    void maybeFinishTransfer();
    // The transfer has been confirmed and checked: the request succeeds.
    void completeTransfer();
    // Ends the running request (and its transfer) with Error; 421 ends the session.
    void endRequestWithError(qint32 number, const QString& description);
    void abandonTransfer(qint32 number, const QString& description);
    // Ends a store whose file came short or changed: ABOR, the data connection held open.
    void abandonStore(const QString& description);
    // Sends a store's file from the file to the data socket inside the kernel; false when the
    // pump is to stop here.
    bool pumpStoreFromFile();
    void onStoreWritable();
    void stopStoreWritable();
    // Whether a reply to an abandoned store is the ABOR's answer (the one that ends it).
    bool abortAnswered(const FtpReply& r);
    void endCancelled();
    void releaseTransfer(bool commit);
    QString transferCommand() const;

    FtpTimeouts timeouts_;
    quint16 port_ = DefaultPort;
    QString host_;
    QString user_;
    QString password_;
    qint32 state_ = FtpStateClosed;
    Step step_ = Step::Idle;
    quint64 generation_ = 0;    // raised when a session ends or a new one starts
    quint64 interruptions_ = 0; // raised by CancelTransfer

    QTcpSocket* control_ = nullptr;
    QTcpSocket* data_ = nullptr;
    // Socket handlers running (a handler's listeners may run a nested event
    // loop, a modal message box, inside it). A socket dropped meanwhile waits
    // in parked_ until the outermost one has returned: released at once, its
    // deferred delete could run in that nested loop, freeing a socket whose
    // own signal is still being emitted further down the stack.
    int socketEvents_ = 0;
    std::vector<QPointer<QTcpSocket>> parked_;
    ReplyTimer timer_{this, QStringLiteral("replyTimer")};
    FtpReplyReader reader_;
    QString lastReply_;

    std::optional<Request> current_;
    std::deque<Request> queue_;
    QChar type_; // the transfer type the server was last set to; null before the first TYPE

    // The running transfer.
    std::shared_ptr<QIODevice> source_;
    qint64 sourceRead_ = 0;                   // bytes of source_ read for the store
    bool storeFromFile_ = false;              // its bytes go from the open file to the data socket in the kernel
    QPointer<QSocketNotifier> storeWritable_; // then: wakes the pump when the socket has room
    std::unique_ptr<fs::AtomicFile> sink_;
    QByteArray listingBytes_;    // of the listing under way: the start of a line not yet ended
    QStringList listingLines_;   // and its lines so far
    qint64 listingRead_ = 0;     // its bytes read
    qint64 listingTurnRead_ = 0; // and read at this turn of the event loop
    bool takeAll_ = false;       // the data connection has ended: all it holds is read now
    QTimer listingTurn_;
    std::vector<QStringList> releasing_; // lines let go of, not freed yet
    QTimer releaseTimer_;
    qint64 done_ = 0;         // bytes received; of a store, bytes the server acknowledged
    qint64 written_ = 0;      // of a store, bytes handed to the data socket
    qint64 taken_ = 0;        // of a store, bytes reported as taken: acknowledged less held unread
    qint64 serverWindow_ = 0; // of a store, the widest receive window the server showed
    QTimer carryTimer_;       // follows a store's acknowledged bytes
    qint64 total_ = 0;        // 0 when unknown
    bool sizeKnown_ = false;
    bool epsvTried_ = false;
    bool dataDone_ = false;
    bool sourceAtEnd_ = false;
    bool cancelRequested_ = false;
    bool storeClosing_ = false; // the client has closed a store's data connection, every byte taken
    bool storeCut_ = false;     // the server ended a store's data connection (or confirmed it) first
    QString sizeReply_;         // the reply to a retrieval's SIZE
    std::optional<FtpReply> finalReply_;
    // An error that ends the transfer once the server's reply to it has come.
    std::optional<std::pair<qint32, QString>> pendingError_;
    // Where an abandoned store's ABOR is: the first reply awaited, the one after a transfer's
    // refusal, or the answer to the NOOP that tells a lone "226" from a transfer's own.
    enum class AbortWait { None, First, Second, Marker };
    AbortWait abortWait_ = AbortWait::None;

    QStringList listing_;
    bool listingCut_ = false;
    std::optional<qint64> storedSize_;
    QString storedSizeReply_;
    QString storeConfirmation_;
    bool storedSizeLate_ = false;
    bool stalled_ = false;
    bool storeReplyLate_ = false;
    int owedReplies_ = 0; // replies to commands given up on, passed over when they come
    QByteArray received_;
};

} // namespace net
