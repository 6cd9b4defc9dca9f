#pragma once
// Collects a unit's dynamic crawl replies as they arrive in pieces, for
// clsTCPCrawl; no socket and no timers: the client says when a command went
// out, hands over each arrival and asks what the bytes so far are.
//
// - A reply is capped before any of it is decoded: a status reply (anything
//   but a list) at StatusCapBytes, a list at ListCapBytes.
// - A reply's bytes are never copied again once they pass a mebibyte: they
//   get room for the largest list then (address space, not memory, until
//   bytes fill it).
// - A list's whole entries are parsed as they arrive, so that handing the
//   list on costs little more than its last piece.
// - A list handed on stays open while its end has not been seen (the
//   protocol gives no count of entries): entries that arrive later continue
//   it, also after the next command went out, until a line that does not
//   begin with a blank ends it. What follows that line is the command's reply.
#include "manager/crawls/DynamicCrawlWire.h"
#include "manager/crawls/clsDynamicCrawls.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace crawls {

class CrawlReplyCollector {
public:
    // A status line and its text; nothing a unit says in one needs more.
    static constexpr qsizetype StatusCapBytes = qsizetype(64) << 10;
    // 65,536 IDs with texts of several hundred characters.
    static constexpr qsizetype ListCapBytes = qsizetype(32) << 20;

    enum Problem { NoProblem, TooLarge, Unreadable, NotAskedFor };

    struct Arrival {
        Problem problem = NoProblem;
        QString description;    // of the problem, a sentence
        bool listData = false;  // bytes went to the open list
        bool listGrew = false;  // the open list has new whole entries
        bool listEnded = false; // a line after its entries ended the open list
        bool replyData = false; // bytes went to the awaited reply
    };

    // A command went out; its reply is what arrives next, after the rest of an open list.
    void begin(bool listCommand);
    Arrival add(QByteArrayView data);

    // The reply awaited.
    bool awaiting() const { return awaiting_; }
    bool awaitingList() const { return awaitingList_; }
    qsizetype replySize() const { return reply_.bytes.size(); }
    const CrawlReplyScan& replyScan() const { return reply_.scan; }
    // A list command answered by its first line alone, so far.
    bool replyFirstLineOnly() const;
    // Whole by its content, or a list command's first line alone.
    bool replyWhole() const;
    // Takes the whole reply; a list whose end has not been seen stays open.
    CrawlReply takeReply();

    // The list handed on last, while more entries may continue it.
    bool listOpen() const { return open_.has_value(); }
    // The open list ends at an entry boundary (or has only its first line).
    bool openListWhole() const;
    int openListEntries() const;
    QString openListProblem() const;
    // The open list so far; a collection earlier callers do not see change.
    clsDynamicCrawlsPtr openList();
    void closeList() { open_.reset(); }

    // Forgets the reply awaited and the open list.
    void reset();

private:
    struct Part {
        QByteArray bytes;
        CrawlReplyScan scan;
        clsDynamicCrawlsPtr list;
        qsizetype parsedTo = 0;
        int skipped = 0;
    };
    // Parses the entries the scan has found whole since the last call.
    static void parseNew(Part& part);
    static QString tooLarge(qsizetype cap);

    Part reply_;
    std::optional<Part> open_;
    bool awaiting_ = false;
    bool awaitingList_ = false;
};

} // namespace crawls
