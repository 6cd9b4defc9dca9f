#pragma once
// Crawl texts as the crawl logo stores them: one byte a character in the crawl code page.
// The "TEXT" section holds the text as typed; the "PTXT" section of a right-to-left crawl
// holds it in display order, after its digit runs were reversed and the converter put each
// line into display order.
#include "manager/crawls/CrawlEditorModel.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace crawleditor {

// The code page of every crawl text and font name is Windows-1252 (platform/charset). Every
// conversion of this file goes through the three functions below, so that it changes in one
// place.

// The bytes of a text; none when a character has no byte, with a message naming the first one.
std::optional<QByteArray> EncodeCrawlText(const QString& text, QString* error);
// The text of stored bytes: every byte one character.
QString DecodeCrawlText(QByteArrayView bytes);
// The byte of one character; false when the code page has none.
bool CrawlCodePageByte(QChar ch, unsigned char* byte);

// The message for a text that holds a character the code page cannot hold; empty when every
// character fits.
QString CrawlTextProblem(const QString& text);

// The bytes of the crawl text. rightToLeft: digit runs reversed, the converter's result bytes 2
// to 2n - 1 read as n - 1 UTF-16 characters, then encoded. None, with the reason, when the
// text does not fit the code page or the converter gives no result.
std::optional<QByteArray> CrawlTextToBytes(const QString& text, bool rightToLeft, RtlConverter& converter,
                                           QString* error);

// One character for every byte that is not 0, in order; zero bytes are skipped wherever they stand.
QString BytesToText(QByteArrayView bytes);

} // namespace crawleditor
