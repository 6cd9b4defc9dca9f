#include "manager/crawls/DynamicCrawlWire.h"

#include "platform/charset/Charset.h"
#include "platform/vb/Vb.h"

#include <QStringView>

#include <algorithm>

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
    // by one character, as the first line of a reply without one is.
    const auto afterLine = [&](qsizetype from, qsizetype* crlf) {
        *crlf = s.indexOf(kCrLf, from);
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
        QStringView header = crlf < 0 ? QStringView() : all.sliced(headerStart, crlf - headerStart);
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

        const double value = vb::RoundHalfEven(vb::Val(idText.toString()));
        const QString key = crawlKey(int32_t(std::clamp(value, -1e9, 1e9)));
        if (value < -32768 || value > 32767 || reply.crawls->ItemExists(key)) {
            ++reply.skipped;
        } else {
            reply.crawls->Add(clsDynamicCrawl::create(int16_t(value), group, text), key);
        }
        while (r + 1 < s.size() && s[r] == u'\r' && s[r + 1] == u'\n')
            r += 2;
    }
    return reply;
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
