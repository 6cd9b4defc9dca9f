// libFuzzer target of the units' FTP listing parser: every line of any listing, in both
// modes and through the reader of whole listings (the common server forms too), must give an entry whose parts come
// from the line and whose names are fit for FTP commands and local paths, or no entry at all.
#include "common/UnitListing.h"

#include "platform/charset/Charset.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

using namespace unitlisting;

namespace {

// Independent of the parser's own test: no path separator, no control character, no "." or "..".
bool fitForPaths(const QString& name)
{
    if (name == u"." || name == u"..")
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

bool allDigits(const QString& s)
{
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

void check(const QString& line, const ListingLine& e, ListingMode mode)
{
    switch (e.kind) {
    case LineKind::Unreadable: __builtin_trap(); // only the server forms' reader says so
    case LineKind::None:
        if (!e.name.isEmpty() || !e.size.isEmpty() || !e.folder.isEmpty())
            __builtin_trap();
        return;
    case LineKind::Header:
        if (!fitForPaths(e.folder) || (e.topFolder && !e.folder.isEmpty()))
            __builtin_trap();
        if (!e.folder.isEmpty() && (!e.folder.endsWith(u']') || !line.contains(e.folder)))
            __builtin_trap();
        return;
    case LineKind::Folder:
        if (e.name.isEmpty() || !fitForPaths(e.name) || !e.size.isEmpty() || !line.startsWith(e.name))
            __builtin_trap();
        if (mode == ListingMode::Browser && (!e.name.startsWith(u'[') || !e.name.endsWith(u']')))
            __builtin_trap();
        return;
    case LineKind::File:
        if (e.name.isEmpty() || !fitForPaths(e.name) || !allDigits(e.size) || !line.endsWith(e.size)
            || !line.contains(e.name))
            __builtin_trap();
        if (mode == ListingMode::Browser && (e.name.isEmpty() || e.size.isEmpty()))
            __builtin_trap();
        if (e.name != e.name.trimmed())
            __builtin_trap();
        return;
    }
    __builtin_trap();
}

// A line of the reader: the unit's rules, or a server entry whose name and size are the line's.
void checkRead(const QString& line, const ListingLine& e)
{
    if (!e.serverForm) {
        if (e.kind != LineKind::Unreadable)
            check(line, e, ListingMode::Engine);
        return;
    }
    if ((e.kind != LineKind::File && e.kind != LineKind::Folder) || e.name.isEmpty() || !fitForPaths(e.name)
        || !allDigits(e.size) || !line.contains(e.name) || (!e.size.isEmpty() && !line.contains(e.size)))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A listing arrives as Windows-1252 text, one entry a line.
    const QString text = charset::fromAnsi(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    ListingReader reader;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i].toString();
        if (line.endsWith(u'\r'))
            line.chop(1);
        for (ListingMode mode : {ListingMode::Browser, ListingMode::Engine}) {
            const ListingLine e = parseListingLine(line, mode, i == 0);
            check(line, e, mode);
            if (i == 0 && e.kind != LineKind::Header && e.kind != LineKind::None)
                __builtin_trap();
        }
        checkRead(line, reader.next(line));
    }
    return 0;
}
