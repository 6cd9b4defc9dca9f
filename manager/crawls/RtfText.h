#pragma once
// Rich text (RTF) to plain text and back, for crawl texts kept in .rtf files.
//
// The reader keeps the text and drops all formatting. It reads groups, control words and
// symbols, "\'hh" bytes (Windows-1252), "\uN" characters with their "\ucN" fallback count,
// and "\par" (also "\line") as CR LF; it skips the font and colour tables, the style sheet,
// the document information, "\*" destinations, pictures and "\bin" data. One paragraph mark
// at the very end of the document is not part of the text. Groups nest at most
// kRtfMaxDepth deep; the reader makes one pass and always ends.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace crawleditor {

inline constexpr int kRtfMaxDepth = 200;

// The plain text, or none with the reason.
std::optional<QString> RtfToPlainText(QByteArrayView rtf, QString* error = nullptr);

// A small RTF document of the text in one font: lines end with "\par", characters outside
// ASCII are "\'hh" in Windows-1252 or "\uN?".
QByteArray PlainTextToRtf(const QString& text, const QString& fontName = QStringLiteral("MS Sans Serif"));

} // namespace crawleditor
