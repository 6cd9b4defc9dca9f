#include "manager/crawls/DynamicCrawlWire.h"

#include "manager/model/ManagerLogging.h"
#include "platform/charset/Charset.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QByteArrayView>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace crawls {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool hasControl(const QString& s)
{
    for (QChar c : s)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

QByteArray messageCommand(const char* verb, int16_t id, const QString& group, const QString& text)
{
    const QByteArray bytes = charset::toAnsi(text);
    QByteArray out(verb);
    out += ' ' + QByteArray::number(id) + ' ' + charset::toAnsi(group) + ' ' + QByteArray::number(bytes.size()) + "\r\n"
           + bytes + "\r\n";
    return out;
}

// Leading and trailing blanks (the space character only) removed.
QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.sliced(b, e - b);
}

// An entry's ID as the run-time reads a number, rounded; NaN for a number
// too large to hold ("4D499"), which the caller skips as out of range.
double idValue(QStringView text)
{
    try {
        return vb::RoundHalfEven(vb::Val(text.toString()));
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "parseCrawlReply: an ID was skipped:" << e.what();
        return std::numeric_limits<double>::quiet_NaN();
    }
}

// Where the first CR LF at or after `from` begins; -1 when there is none. A search for the CR
// alone, then a look at the byte after it: a list's lines are long and CRs are few.
qsizetype findCrLf(QByteArrayView s, qsizetype from)
{
    const char* const data = s.data();
    const qsizetype size = s.size();
    while (from < size) {
        const void* cr = std::memchr(data + from, '\r', size_t(size - from));
        if (!cr)
            return -1;
        const qsizetype at = static_cast<const char*>(cr) - data;
        if (at + 1 < size && data[at + 1] == '\n')
            return at;
        from = at + 1;
    }
    return -1;
}

// An entry's ID from its bytes: a sign and up to nine digits are the number they write, which
// is what the run-time reads of them; anything else is read by the run-time.
double idValue(QByteArrayView text)
{
    const qsizetype sign = !text.isEmpty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const qsizetype digits = text.size() - sign;
    if (digits >= 1 && digits <= 9) {
        int value = 0;
        qsizetype i = sign;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + (text[i] - '0');
        if (i == text.size())
            return text[0] == '-' ? -double(value) : double(value);
    }
    return idValue(charset::fromAnsi(text));
}

} // namespace

QString crawlFieldProblem(const QString& group, const QString& text)
{
    if (group.isEmpty())
        return QStringLiteral("Enter a group name.");
    if (group.contains(u' ') || hasControl(group))
        return QStringLiteral("The group must be one word, without blanks or control characters.");
    if (hasControl(text))
        return QStringLiteral("The message must be one line, without control characters.");
    if (!charset::isAnsi(group) || !charset::isAnsi(text))
        return QStringLiteral("The group and the message may hold only characters of the Western (Windows-1252) "
                              "character set.");
    return {};
}

QByteArray addCommand(int16_t id, const QString& group, const QString& text)
{
    return messageCommand("add", id, group, text);
}

QByteArray changeCommand(int16_t id, const QString& group, const QString& text)
{
    return messageCommand("change", id, group, text);
}

QByteArray removeCommand(int16_t id)
{
    return "remove " + QByteArray::number(id) + "\r\n";
}

QByteArray listCommand()
{
    return QByteArrayLiteral("list \r\n");
}

CrawlReply parseCrawlReply(const QByteArray& bytes)
{
    const QString s = charset::fromAnsi(bytes);
    const QStringView all(s);
    CrawlReply reply;

    // r is the start of what remains. A line that has no CR LF is skipped
    // by one character, as the first line of a reply without one is. The
    // next CR LF is searched for once and kept until r passes it, so that the
    // whole reply is scanned once.
    qsizetype nextCrLf = -2; // not searched yet
    const auto afterLine = [&](qsizetype from, qsizetype* crlf) {
        if (nextCrLf == -2 || (nextCrLf >= 0 && nextCrLf < from))
            nextCrLf = s.indexOf(kCrLf, from);
        *crlf = nextCrLf;
        return *crlf < 0 ? from + 1 : *crlf + 2;
    };
    qsizetype crlf = 0;
    qsizetype r = afterLine(0, &crlf);
    if (r >= s.size())
        return reply;
    const QChar c = s[r];
    if (c == u'1' || c == u'4' || c == u'5') {
        reply.kind = c == u'1' ? CrawlReply::Successful : CrawlReply::Failed;
        reply.text = s.mid(r);
        return reply;
    }
    if (c != u' ')
        return reply;

    reply.kind = CrawlReply::List;
    reply.crawls = clsDynamicCrawls::create();
    while (r < s.size() && s[r] == u' ') {
        // Header line: " <id> <group> <length>".
        const qsizetype headerStart = r;
        r = afterLine(r, &crlf);
        const bool headerEnded = crlf >= 0;
        QStringView header = headerEnded ? all.sliced(headerStart, crlf - headerStart) : QStringView();
        QStringView idText;
        const qsizetype q = header.size() > 1 ? header.indexOf(u' ', 1) : -1;
        if (q >= 0) {
            idText = trimBlanks(header.first(q));
            header = header.sliced(q + 1);
        }
        const qsizetype g = header.indexOf(u' ');
        const QString group = g >= 0 ? trimBlanks(header.first(g)).toString() : QString();

        // Text line: " <text>".
        const qsizetype textStart = r;
        r = afterLine(r, &crlf);
        QString text;
        if (crlf >= 0 && crlf - textStart >= 1)
            text = trimBlanks(all.sliced(textStart + 1, crlf - textStart - 1)).toString();
        if (r > s.size())
            r = s.size();

        const double value = idValue(idText);
        const bool held = value >= -32768 && value <= 32767; // false for NaN
        const QString key = held ? crawlKey(int32_t(value)) : QString();
        if (!held || reply.crawls->ItemExists(key)) {
            ++reply.skipped;
        } else {
            reply.crawls->Add(clsDynamicCrawl::create(int16_t(value), group, text), key)->setInListKey(key);
        }
        if (!headerEnded) {
            // No line end remains: every further entry is, like this one, a
            // header and a text of one character each, an ID 0 without group
            // or text, whose key the list now holds.
            while (r < s.size() && s[r] == u' ') {
                ++reply.skipped;
                r = std::min(r + 2, s.size());
            }
            break;
        }
        while (r + 1 < s.size() && s[r] == u'\r' && s[r + 1] == u'\n')
            r += 2;
    }
    return reply;
}

qsizetype CrawlReplyScan::lineEnd(const QByteArray& bytes)
{
    const qsizetype at = findCrLf(bytes, std::max(pos_, searched_));
    searched_ = at < 0 ? std::max(pos_, bytes.size() - 1) : at;
    return at;
}

namespace {

// " <id> <group> <length>": a number (as the run-time reads one) first, the
// text's length in digits last, a group between.
bool isEntryHeader(QByteArrayView line)
{
    if (line.isEmpty() || line[0] != ' ')
        return false;
    // The words between blanks: the first, the last and how many.
    QByteArrayView first, last;
    int words = 0;
    qsizetype i = 1;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const qsizetype start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start) {
            last = line.sliced(start, i - start);
            if (words++ == 0)
                first = last;
        }
    }
    if (words < 3)
        return false;
    QByteArrayView id = first;
    if (!id.isEmpty() && (id[0] == '-' || id[0] == '+'))
        id = id.sliced(1);
    if (id.isEmpty() || id[0] < '0' || id[0] > '9')
        return false;
    for (char c : last)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

CrawlReplyScan::State CrawlReplyScan::scan(const QByteArray& bytes)
{
    while (state_ != Unreadable && phase_ != Done) {
        if (phase_ == Kind || phase_ == AfterEntry) {
            if (pos_ >= bytes.size())
                break;
            const char c = bytes[pos_];
            if (phase_ == AfterEntry) {
                if (c == '\r') {
                    if (pos_ + 1 >= bytes.size())
                        break;
                    if (bytes[pos_ + 1] == '\n') {
                        pos_ += 2; // an empty line between entries
                        continue;
                    }
                }
                if (c != ' ') {
                    phase_ = Done; // the list ends at a line without a leading blank
                    break;
                }
                phase_ = Header;
                state_ = Incomplete;
                continue;
            }
            if (c == '1' || c == '4' || c == '5') {
                phase_ = StatusLine;
            } else if (c == ' ') {
                phase_ = Header;
                list_ = true;
            } else {
                state_ = Unreadable;
                problem_ = QStringLiteral("it is neither a status nor a list of crawls");
            }
            continue;
        }
        const qsizetype end = lineEnd(bytes);
        if (end < 0)
            break;
        switch (phase_) {
        case FirstLine:
            phase_ = Kind;
            bodyStart_ = end + 2;
            break;
        case StatusLine:
            phase_ = Done;
            state_ = Complete;
            break;
        case Header:
            if (!isEntryHeader(QByteArrayView(bytes).sliced(pos_, end - pos_))) {
                state_ = Unreadable;
                problem_ = QStringLiteral("entry %1 of the list has no ID, group and length").arg(entries_ + 1);
            }
            phase_ = Text;
            break;
        case Text:
            if (end > pos_ && bytes[pos_] != ' ') {
                state_ = Unreadable;
                problem_ =
                    QStringLiteral("the text of entry %1 of the list does not begin with a blank").arg(entries_ + 1);
                break;
            }
            ++entries_;
            entryEnd_ = end + 2;
            phase_ = AfterEntry;
            state_ = Complete;
            break;
        default: break;
        }
        pos_ = end + 2;
    }
    return state_;
}

QString CrawlReplyScan::problem() const
{
    if (state_ != Incomplete)
        return problem_;
    if (!list_)
        return QStringLiteral("it ended before its status line");
    return phase_ == Text ? QStringLiteral("it ended inside entry %1 of the list, after its header").arg(entries_ + 1)
                          : QStringLiteral("it ended inside entry %1 of the list").arg(entries_ + 1);
}

namespace {

QByteArrayView trimBlanks(QByteArrayView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return s.sliced(b, e - b);
}

} // namespace

qsizetype parseCrawlEntries(QByteArrayView bytes, qsizetype from, qsizetype to, clsDynamicCrawls& into, int* skipped,
                            int maxEntries, int* read)
{
    to = std::min(to, bytes.size());
    const QByteArrayView all = bytes.first(to);
    qsizetype r = from;
    const auto skipEmptyLines = [&] {
        while (r + 1 < to && all[r] == '\r' && all[r + 1] == '\n')
            r += 2;
    };
    // Entries of one group share its text: decoded once while the group stays the same.
    QByteArrayView groupBytes;
    QString group;
    bool groupRead = false;
    skipEmptyLines();
    int entries = 0;
    while (r < to && all[r] == ' ') {
        if (entries == maxEntries) {
            if (read)
                *read += entries;
            return r;
        }
        const qsizetype headerEnd = findCrLf(all, r);
        if (headerEnd < 0)
            break; // not a whole entry
        const qsizetype textEnd = findCrLf(all, headerEnd + 2);
        if (textEnd < 0)
            break;
        QByteArrayView header = all.sliced(r, headerEnd - r);
        QByteArrayView idText;
        const qsizetype q = header.size() > 1 ? header.indexOf(' ', 1) : -1;
        if (q >= 0) {
            idText = trimBlanks(header.first(q));
            header = header.sliced(q + 1);
        }
        const qsizetype g = header.indexOf(' ');
        if (g < 0) {
            group = QString();
            groupRead = false;
        } else if (const QByteArrayView b = trimBlanks(header.first(g)); !groupRead || b != groupBytes) {
            group = charset::fromAnsi(b);
            groupBytes = b;
            groupRead = true;
        }
        const qsizetype textStart = headerEnd + 2;
        const QString text = textEnd - textStart >= 1
                                 ? charset::fromAnsi(trimBlanks(all.sliced(textStart + 1, textEnd - textStart - 1)))
                                 : QString();
        const double value = idValue(idText);
        const bool held = value >= -32768 && value <= 32767; // false for NaN
        const QString key = held ? crawlKey(int32_t(value)) : QString();
        if (!held) {
            ++*skipped;
        } else {
            clsDynamicCrawlPtr crawl = clsDynamicCrawl::create(int16_t(value), group, text);
            crawl->setInListKey(key);
            if (!into.TryAdd(std::move(crawl), key))
                ++*skipped;
        }
        ++entries;
        r = textEnd + 2;
        skipEmptyLines();
    }
    if (read)
        *read += entries;
    return to;
}

bool parseCrawlId(const QString& text, int16_t* id)
{
    const QStringView t = trimBlanks(text);
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    if (i == t.size())
        return false;
    for (qsizetype k = i; k < t.size(); ++k)
        if (t[k] < u'0' || t[k] > u'9')
            return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || v < -32768 || v > 32767)
        return false;
    *id = int16_t(v);
    return true;
}

} // namespace crawls
