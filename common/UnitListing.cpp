#include "common/UnitListing.h"

#include <QRegularExpression>

namespace unitlisting {

bool isHeaderLine(const QString& line)
{
    return line.left(10).compare(QStringLiteral("LISTING OF"), Qt::CaseInsensitive) == 0;
}

QString headerFolder(const QString& line, bool* top)
{
    const QString rest = line.mid(10).trimmed();
    if (top)
        *top = rest.isEmpty();
    const qsizetype close = rest.indexOf(u']');
    if (rest.isEmpty() || close < 0)
        return QString();
    return rest.left(close + 1);
}

QString trailingDigits(const QString& line)
{
    qsizetype start = line.size();
    while (start > 0 && line.at(start - 1) >= u'0' && line.at(start - 1) <= u'9')
        --start;
    return line.mid(start);
}

QString unitLineSize(const QString& line)
{
    QString digits = trailingDigits(line);
    const qsizetype before = line.size() - digits.size() - 1;
    if (digits.isEmpty() || before < 0 || !line.at(before).isSpace())
        return QString();
    return digits;
}

// The characters of the five bytes the code page leaves unassigned: a unit's name may hold
// them, and they go back to the same bytes in commands.
static bool isUnassignedByteChar(char16_t c)
{
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

bool isSafeListingName(const QString& name)
{
    if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (c == u'/' || c == u'\\' || u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0 && !isUnassignedByteChar(u)))
            return false;
    }
    return true;
}

ListingLine parseListingLine(const QString& line, ListingMode mode, bool firstLine)
{
    ListingLine out;
    if (firstLine || isHeaderLine(line)) {
        out.folder = headerFolder(line, &out.topFolder);
        if (!isSafeListingName(out.folder))
            return ListingLine{};
        out.kind = LineKind::Header;
        return out;
    }
    if (line.startsWith(u'[')) {
        const qsizetype close = line.indexOf(u']');
        if (close < 0)
            return out;
        out.name = line.left(close + 1);
        // "[]" and "[   ]" name no folder.
        if (!isSafeListingName(out.name) || out.name.mid(1, close - 1).trimmed().isEmpty())
            return ListingLine{};
        out.kind = LineKind::Folder;
        return out;
    }
    out.size = unitLineSize(line);
    out.name = line.left(line.size() - out.size.size()).trimmed();
    if (out.name.isEmpty() || (mode == ListingMode::Browser && out.size.isEmpty()))
        return ListingLine{};
    if (!isSafeListingName(out.name))
        return ListingLine{};
    out.kind = LineKind::File;
    return out;
}

namespace {

// A file or folder line of a server listing, its name checked.
ListingLine serverEntry(LineKind kind, const QString& name, const QString& size)
{
    if (name.isEmpty() || name.trimmed().isEmpty() || !isSafeListingName(name))
        return ListingLine{};
    ListingLine out;
    out.kind = kind;
    out.name = name;
    out.size = size;
    out.serverForm = true;
    return out;
}

// Type and permissions, as "ls -l" starts its lines.
const QRegularExpression& modeStart()
{
    static const QRegularExpression re(QStringLiteral("^[-dlcbpsD][-rwxsStTlL]{9}[+@.]?(\\s|$)"));
    return re;
}

// Type and permissions, links, owner (and group), size, month, day, time or year, name.
const QRegularExpression& unixLine()
{
    static const QRegularExpression re(
        QStringLiteral("^([-dlcbpsD])[-rwxsStTlL]{9}[+@.]?\\s+\\d+\\s+\\S.*?\\s(\\d+)\\s+[A-Za-z]{3}\\s+\\d{1,2}\\s+"
                       "(?:\\d{1,2}:\\d{2}|\\d{4})\\s(.*)$"));
    return re;
}

// Date, time, <DIR> or size, name.
const QRegularExpression& dosLine()
{
    static const QRegularExpression re(
        QStringLiteral("^\\d{2}-\\d{2}-\\d{2,4}\\s+(\\d{1,2}:\\d{2}(?:\\s*[AaPp][Mm])?)\\s+(<DIR>|\\d+)\\s+(\\S.*)$"));
    return re;
}

// IIS puts a name 22 columns after the end of the time: <DIR> or the size right-aligned in
// the columns before, then one blank. A name's own leading blanks are kept there.
constexpr qsizetype DosNameColumn = 22;

QString dosName(const QString& line, const QRegularExpressionMatch& m)
{
    const qsizetype column = m.capturedEnd(1) + DosNameColumn;
    const qsizetype tokenEnd = m.capturedEnd(2);
    if (tokenEnd < column && line.size() > column
        && QStringView(line).sliced(tokenEnd, column - tokenEnd).trimmed().isEmpty())
        return line.mid(column);
    return m.captured(3);
}

} // namespace

ListingLine parseServerLine(const QString& line)
{
    // No server lists a name this long; the patterns are not run over a hostile line.
    constexpr qsizetype MaxServerLine = 4096;
    if (line.size() > MaxServerLine) {
        ListingLine out;
        out.kind = LineKind::Unreadable;
        return out;
    }
    if (const QRegularExpressionMatch m = unixLine().match(line); m.hasMatch()) {
        const QChar type = m.captured(1).at(0);
        QString name = m.captured(3);
        if (type == u'd' || type == u'D')
            return serverEntry(LineKind::Folder, name, QString());
        if (type == u'l') {
            // A link is listed as "name -> target".
            const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
            if (arrow >= 0)
                name.truncate(arrow);
            return serverEntry(LineKind::File, name, QString());
        }
        if (type == u'-')
            return serverEntry(LineKind::File, name, m.captured(2));
        return ListingLine{}; // a device, a pipe, a socket
    }
    if (const QRegularExpressionMatch m = dosLine().match(line); m.hasMatch()) {
        const QString sizeOrDir = m.captured(2);
        const QString name = dosName(line, m);
        if (sizeOrDir == QLatin1String("<DIR>"))
            return serverEntry(LineKind::Folder, name, QString());
        return serverEntry(LineKind::File, name, sizeOrDir);
    }
    ListingLine out;
    static const QRegularExpression total(QStringLiteral("^total\\s+\\d+\\s*$"));
    if (!total.match(line).hasMatch())
        out.kind = LineKind::Unreadable;
    return out;
}

ListingLine ListingReader::next(const QString& line)
{
    const bool first = std::exchange(first_, false);
    if (first && isHeaderLine(line))
        unitForm_ = true;
    if (unitForm_)
        return parseListingLine(line, ListingMode::Engine);
    // Without the unit's header: the common forms first; a line that starts as an
    // "ls -l" line reads as one or not at all.
    ListingLine server = parseServerLine(line);
    if (server.kind != LineKind::Unreadable || modeStart().match(line).hasMatch())
        return server;
    return parseListingLine(line, ListingMode::Engine);
}

} // namespace unitlisting
