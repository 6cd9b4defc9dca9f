#pragma once
// The texts of the dynamic crawl service (TCP port 9700): the four commands a
// client sends and the replies a unit gives.
//
// Commands, every line ending in CR LF, text in the ANSI code page:
//   add <id> <group> <length>      then the text line
//   change <id> <group> <length>   then the text line
//   remove <id>
//   list                           (the word and one blank)
// The length counts the text's bytes. A group is one word: no blanks, no
// control characters; a text holds no control characters; both must be
// writable in the code page, or the fields and lines would shift.
//
// A reply: its first line is skipped; then a status line ("1" success, "4" or
// "5" failure) or a list of entries, each a header line " <id> <group> <length>"
// and a text line " <text>", with empty lines between entries.
#include "manager/crawls/clsDynamicCrawls.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <limits>

namespace crawls {

// Why a group or a text cannot go on the wire; empty when both can.
QString crawlFieldProblem(const QString& group, const QString& text);

// The command texts. Add and change take fields that crawlFieldProblem passed.
QByteArray addCommand(int16_t id, const QString& group, const QString& text);
QByteArray changeCommand(int16_t id, const QString& group, const QString& text);
QByteArray removeCommand(int16_t id);
QByteArray listCommand();

struct CrawlReply {
    enum Kind { Dropped, Successful, Failed, List };
    Kind kind = Dropped;
    QString text;               // Successful, Failed: the reply from its second line on
    clsDynamicCrawlsPtr crawls; // List: the entries in reply order, keyed by crawlKey(ID), each its InListKey
    int skipped = 0;            // List: entries left out (an ID twice, or outside 16 bits)
};

// Parses one whole reply.
CrawlReply parseCrawlReply(const QByteArray& bytes);

// Follows a reply while it arrives and tells whether what has come so far is
// a whole reply. A status reply is whole once its status line has ended; a
// list once its last entry's text line has ended, at an entry boundary (the
// protocol gives no count of entries, so more entries may still follow).
// Anything neither status- nor list-shaped, and a list entry whose header is
// not " <id> <group> <length>", is unreadable. Each call scans only the bytes
// added since the call before.
class CrawlReplyScan {
public:
    enum State { Incomplete, Complete, Unreadable };

    // bytes: the reply so far; it must begin with what the previous call saw.
    State scan(const QByteArray& bytes);
    State state() const { return state_; }
    bool isList() const { return list_; }
    // The first line has ended and nothing has come after it.
    bool firstLineOnly() const { return phase_ == Kind; }
    // The reply has ended by its content: a status line, or a line after a list.
    bool ended() const { return phase_ == Done; }
    // Whole list entries so far.
    int entries() const { return entries_; }
    // Where the list's entries begin (after the first line), and where the
    // last whole entry ends; both 0 before there is one.
    qsizetype bodyStart() const { return bodyStart_; }
    qsizetype entryEnd() const { return entryEnd_; }
    // A list that ended by its content: where the line that ended it begins.
    qsizetype endOfList() const { return list_ && phase_ == Done ? pos_ : -1; }
    // Why the reply is unreadable, or where an incomplete one stopped.
    QString problem() const;
    void reset() { *this = CrawlReplyScan(); }

private:
    enum Phase { FirstLine, Kind, StatusLine, Header, Text, AfterEntry, Done };
    // The end of the line that begins at pos_ (its CR), or -1 while it has none.
    qsizetype lineEnd(const QByteArray& bytes);

    Phase phase_ = FirstLine;
    State state_ = Incomplete;
    bool list_ = false;
    qsizetype pos_ = 0;      // start of the line being read
    qsizetype searched_ = 0; // bytes before this hold no CR LF of that line
    int entries_ = 0;        // whole entries so far
    qsizetype bodyStart_ = 0;
    qsizetype entryEnd_ = 0;
    QString problem_;
};

// Parses the whole list entries that bytes holds from `from` to `to` (entry
// boundaries a CrawlReplyScan found) into `into`, as parseCrawlReply reads
// them; entries whose key `into` holds already, or whose ID is outside 16 bits,
// are counted in *skipped. At most maxEntries are read (skipped ones count),
// and *read grows by those read; returns where the entries left begin, `to`
// when none are left.
qsizetype parseCrawlEntries(QByteArrayView bytes, qsizetype from, qsizetype to, clsDynamicCrawls& into, int* skipped,
                            int maxEntries = std::numeric_limits<int>::max(), int* read = nullptr);

// A whole number from -32768 to 32767, blanks around it allowed; false for
// anything else.
bool parseCrawlId(const QString& text, int16_t* id);

} // namespace crawls
