/*
 * Turns the bytes of an FTP control connection into whole replies and reads the values that some
 * replies carry. feed() cuts the bytes into lines and hands them to takeLine(), which queues
 * finished replies for next() to give out, oldest first. An unfinished line and an unfinished
 * multi-line reply stay in the reader between calls, so the input may be split anywhere. Once an
 * error text is set, feed() refuses input until reset(). The parse functions keep no state and
 * work on the text of a finished reply.
 */
#include "platform/net/FtpReply.h"

#include "platform/charset/Charset.h"

#include <QRegularExpression>

namespace net {

namespace {

// Takes ASCII digits only, because ftpReplyCode() subtracts '0' from them; digits of other scripts
// would give a wrong number.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The reply code of a reply line and the character after it (a blank for the end of the line);
// 0 when the line is not a reply line.
int lineCode(QStringView line, QChar* separator)
{
    // The separator is written only when a code was found. A bare "226" yields a blank, so it
    // counts as a final line.
    const int code = ftpReplyCode(line);
    if (code != 0)
        *separator = line.size() > 3 ? line[3] : QChar(u' ');
    return code;
}

// The start of a line as an error text shows it.
QString shown(const QString& line)
{
    constexpr qsizetype most = 80;
    return line.size() > most ? line.left(most) + QStringLiteral("...") : line;
}

} // namespace

int ftpReplyCode(QStringView text)
{
    // The length test comes first and keeps the three index reads in range.
    if (text.size() < 3 || text[0] < u'1' || text[0] > u'5' || !isDigit(text[1]) || !isDigit(text[2]))
        return 0;
    // A longer number is no code: "2200 files" fails here on its fourth character.
    if (text.size() > 3 && text[3] != u' ' && text[3] != u'-')
        return 0;
    return (text[0].unicode() - u'0') * 100 + (text[1].unicode() - u'0') * 10 + (text[2].unicode() - u'0');
}

void FtpReplyReader::reset()
{
    partial_.clear();
    ready_.clear();
    openCode_ = 0;
    openText_.clear();
    openLines_ = 0;
    error_.clear();
}

bool FtpReplyReader::feed(const QByteArray& bytes)
{
    // An error is final until reset(), since the place where the next reply starts is no longer
    // known.
    if (failed())
        return false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) {
            // The tail without LF waits for the next call: "22" and then "0 ok\r\n" still give the
            // line "220 ok".
            partial_.append(bytes.constData() + start, bytes.size() - start);
            break;
        }
        partial_.append(bytes.constData() + start, lf - start);
        start = lf + 1;
        // Tested on the joined line, so a CR that came with an earlier call is dropped too.
        if (partial_.endsWith('\r'))
            partial_.chop(1);
        QByteArray line;
        // The swap empties partial_ for the next line before this one is checked.
        line.swap(partial_);
        if (line.size() > MaxLineBytes) {
            error_ = QStringLiteral("The server sent a reply line longer than %1 bytes").arg(MaxLineBytes);
            return false;
        }
        takeLine(line);
        // Replies queued before the bad line stay in ready_, so next() can still return them.
        if (failed())
            return false;
    }
    // Limits the unfinished line as well; without this, a server that sends no LF could make
    // partial_ grow without end.
    if (partial_.size() > MaxLineBytes) {
        error_ = QStringLiteral("The server sent a reply line longer than %1 bytes").arg(MaxLineBytes);
        return false;
    }
    return true;
}

void FtpReplyReader::takeLine(const QByteArray& bytes)
{
    const QString line = charset::fromAnsi(bytes);
    QChar sep;
    const int code = lineCode(line, &sep);
    if (openCode_ == 0) {
        // Text outside a reply is skipped, as lenient clients do (the wait for
        // the reply keeps its time limit); but a line that starts with a digit
        // and is no reply line is a reply the client cannot read.
        if (code == 0) {
            if (!line.isEmpty() && isDigit(line[0]))
                error_ = QStringLiteral("The server sent a reply that cannot be read: %1").arg(shown(line));
            return;
        }
        // With "230-Hello" and then "230 Done", the first line opens the reply here and the second
        // one closes it below.
        if (sep == u'-') {
            openCode_ = code;
            openText_ = line;
            openLines_ = 1;
            return;
        }
        ready_.push_back({code, line});
        return;
    }
    // Inside a multi-line reply every line belongs to it; the one that is the
    // opening code followed by a blank (or nothing) ends it.
    openText_ += QStringLiteral("\r\n") + line;
    ++openLines_;
    // Checked before the end test, so a closing line that passes a limit fails the reply too.
    if (openText_.size() > MaxReplyBytes || openLines_ > MaxReplyLines) {
        error_ = QStringLiteral("The server sent a reply longer than %1 bytes").arg(MaxReplyBytes);
        return;
    }
    // Another code, or the same code with a hyphen, is plain text here: "226 x" does not end a
    // reply opened by "230-".
    if (code == openCode_ && sep != u'-') {
        ready_.push_back({openCode_, openText_});
        openCode_ = 0;
        openText_.clear();
        openLines_ = 0;
    }
}

std::optional<FtpReply> FtpReplyReader::next()
{
    if (ready_.empty())
        return std::nullopt;
    FtpReply r = std::move(ready_.front());
    ready_.pop_front();
    return r;
}

std::optional<quint16> parsePasvPort(QStringView reply)
{
    if (ftpReplyCode(reply) != 227)
        return std::nullopt;
    static const QRegularExpression six(QStringLiteral(
        "(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})"));
    // The search starts after the code, so the digits of 227 are not taken for the first number.
    const auto m = six.match(reply.mid(3));
    if (!m.hasMatch())
        return std::nullopt;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = m.captured(i + 1).toInt();
        if (v[i] > 255)
            return std::nullopt;
    }
    // The port comes high byte first: 19,137 gives 19 * 256 + 137 = 5001.
    const int port = v[4] * 256 + v[5];
    if (port == 0)
        return std::nullopt;
    return quint16(port);
}

QString passivePortFault(QStringView reply)
{
    const int code = ftpReplyCode(reply);
    if (code == 227) {
        // Unlike in parsePasvPort(), the numbers have no length limit, so an overlong one is
        // matched whole and can be quoted in the message.
        static const QRegularExpression six(QStringLiteral("(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"
                                                           "\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"));
        const auto m = six.match(reply.mid(3));
        if (!m.hasMatch())
            return {};
        for (int i = 1; i <= 6; ++i) {
            // The length is tested first, because toInt() gives 0 for a number that overflows, and
            // that would pass as a byte.
            if (m.captured(i).size() > 3 || m.captured(i).toInt() > 255)
                return QStringLiteral("%1 is no byte of an address or a port").arg(m.captured(i));
        }
        if (m.captured(5).toInt() == 0 && m.captured(6).toInt() == 0)
            return QStringLiteral("it names port 0");
        return {};
    }
    if (code == 229) {
        // \1 repeats the captured delimiter, which may be any character but a digit or white
        // space, as in "(|||6446|)".
        static const QRegularExpression number(QStringLiteral("\\(([^\\d\\s])\\1\\1(\\d+)\\1\\)"));
        const auto m = number.match(reply);
        if (!m.hasMatch())
            return {};
        bool ok = false;
        const qint64 port = m.captured(2).toLongLong(&ok);
        if (!ok || port == 0 || port > 65535)
            return QStringLiteral("it names port %1").arg(m.captured(2));
    }
    return {};
}

std::optional<quint16> parseEpsvPort(QStringView reply)
{
    if (ftpReplyCode(reply) != 229)
        return std::nullopt;
    const qsizetype open = reply.indexOf(u'(');
    // Ensures that the three delimiters and one more character exist before they are read.
    if (open < 0 || open + 4 >= reply.size())
        return std::nullopt;
    // (<d><d><d>port<d>) with one delimiter character repeated.
    const QChar d = reply[open + 1];
    if (reply[open + 2] != d || reply[open + 3] != d)
        return std::nullopt;
    const qsizetype end = reply.indexOf(d, open + 4);
    if (end < 0)
        return std::nullopt;
    bool ok = false;
    // "(||||)" leaves an empty port text, which fails to convert and gives nothing.
    const uint port = reply.mid(open + 4, end - open - 4).toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

std::optional<qint64> parseSizeReply(QStringView reply)
{
    // Five characters are the shortest usable reply, such as "213 7".
    if (ftpReplyCode(reply) != 213 || reply.size() < 5)
        return std::nullopt;
    bool ok = false;
    const qint64 n = reply.mid(4).trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return n;
}

std::optional<QString> parseFolderReply(QStringView reply)
{
    if (ftpReplyCode(reply) != 257)
        return std::nullopt;
    const qsizetype open = reply.indexOf(u'"');
    if (open < 0)
        return std::nullopt;
    QString folder;
    for (qsizetype i = open + 1; i < reply.size(); ++i) {
        const QChar c = reply.at(i);
        // The closing quote must be on the same line as the opening one.
        if (c == u'\r' || c == u'\n')
            return std::nullopt;
        if (c != u'"') {
            folder += c;
            continue;
        }
        // Skipping the second quote keeps it from being read as the closing one: "/a""b" gives
        // /a"b.
        if (i + 1 < reply.size() && reply.at(i + 1) == u'"') {
            folder += c;
            ++i;
            continue;
        }
        if (folder.isEmpty())
            return std::nullopt;
        return folder;
    }
    return std::nullopt;
}

std::optional<qint64> parseOpeningSize(QStringView reply)
{
    // The reply code is not tested here, so the caller must pass the right reply. Both "(1 byte)"
    // and "(1234 BYTES)" match.
    static const QRegularExpression bytes(QStringLiteral("\\((\\d+)\\s+bytes?\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = bytes.match(reply);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace net
