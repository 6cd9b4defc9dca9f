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
// - An arrival is only scanned (its entries' bounds checked, its cap): the
//   whole entries are parsed by parseSome, which the client calls while the
//   line is quiet, a bounded number at a call, and what is left when the list
//   is handed on (takeReply, openList). Reading keeps up with the unit, and
//   the parse fills the quiet gap that ends a list. Entries come out the same
//   however the parse is split.
// - A list handed on stays open while its end has not been seen (the
//   protocol gives no count of entries): entries that arrive later continue
//   it, also after the next command went out, until a line that does not
//   begin with a blank ends it. What follows that line is the command's reply.
// - A list handed on is never changed: the entries that continue it go into a
//   copy, which parseSome makes a step at a time like the parse (its crawls and
//   keys shared); the next hand-on makes what is left of it.
#include "manager/crawls/DynamicCrawlWire.h"
#include "manager/crawls/clsDynamicCrawls.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <limits>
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
    // Takes the whole reply, its entries all parsed; a list whose end has not been seen stays open.
    CrawlReply takeReply();

    // Whole entries that have come and are not parsed yet, of the open list and the reply.
    int unparsedEntries() const;
    // Takes at most maxEntries steps of the parse, the open list's first: an entry parsed, in
    // their order, or an entry copied from a list handed on that late entries continue (its
    // holder keeps it as it was); how many it took, 0 when nothing is left.
    int parseSome(int maxEntries);

    // The list handed on last, while more entries may continue it.
    bool listOpen() const { return open_.has_value(); }
    // The open list ends at an entry boundary (or has only its first line).
    bool openListWhole() const;
    int openListEntries() const;
    QString openListProblem() const;
    // The open list so far, its entries all parsed; a collection earlier callers do not see change.
    clsDynamicCrawlsPtr openList();
    void closeList() { open_.reset(); }
    // Entries copied so far from lists handed on, so that their holders keep them as they were.
    qint64 copiedEntries() const { return copiedEntries_; }

    // Forgets the reply awaited and the open list.
    void reset();

private:
    struct Part {
        QByteArray bytes;
        CrawlReplyScan scan;
        clsDynamicCrawlsPtr list;
        qsizetype parsedTo = 0;
        int parsed = 0; // entries parsed, skipped ones too
        int skipped = 0;
        clsDynamicCrawlsPtr copy; // of a list handed on, being made for the entries after it
    };
    // Takes at most maxEntries steps of the parse of the entries the scan has found whole since
    // the last call, copying the list first when it has been handed on; the steps it took.
    int parseNew(Part& part, int maxEntries = std::numeric_limits<int>::max());
    static int unparsed(const Part& part);
    static QString tooLarge(qsizetype cap);

    Part reply_;
    std::optional<Part> open_;
    bool awaiting_ = false;
    bool awaitingList_ = false;
    qint64 copiedEntries_ = 0;
};

} // namespace crawls
