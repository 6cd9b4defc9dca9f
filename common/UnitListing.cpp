#include "common/UnitListing.h"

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
    out.size = trailingDigits(line);
    out.name = line.left(line.size() - out.size.size()).trimmed();
    if (out.name.isEmpty() || (mode == ListingMode::Browser && out.size.isEmpty()))
        return ListingLine{};
    if (!isSafeListingName(out.name))
        return ListingLine{};
    out.kind = LineKind::File;
    return out;
}

} // namespace unitlisting
