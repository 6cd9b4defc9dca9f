/*
 * Converts crawl text to and from Windows-1252 bytes. Encoding first looks for a character the
 * code page lacks and refuses the whole text with a message naming it, so charset::toAnsi only
 * gets text that passed. Right-to-left text goes through the converter before that same check.
 */
#include "manager/crawls/CrawlTextBytes.h"

#include "platform/charset/Charset.h"

namespace crawleditor {

bool CrawlCodePageByte(QChar ch, unsigned char* byte)
{
    return !ch.isSurrogate() && charset::fromUnicode(ch.unicode(), byte);
}

QString CrawlTextProblem(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        unsigned char b;
        if (CrawlCodePageByte(text[i], &b))
            continue;
        // A surrogate pair counts as one character, so the message shows both halves and the full
        // code; a lone half is reported by its own value. Hex 416 is padded to 0416.
        const char32_t code = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()
                                  ? QChar::surrogateToUcs4(text[i], text[i + 1])
                                  : text[i].unicode();
        const QString shown = code > 0xFFFF ? text.mid(i, 2) : QString(text[i]);
        return QStringLiteral("The crawl text holds the character \"%1\" (U+%2), which Windows-1252 text cannot hold.")
            .arg(shown, QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return {};
}

std::optional<QByteArray> EncodeCrawlText(const QString& text, QString* error)
{
    const QString problem = CrawlTextProblem(text);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    return charset::toAnsi(text);
}

QString DecodeCrawlText(QByteArrayView bytes)
{
    return charset::fromAnsi(bytes);
}

std::optional<QByteArray> CrawlTextToBytes(const QString& text, bool rightToLeft, RtlConverter& converter,
                                           QString* error)
{
    if (!rightToLeft)
        return EncodeCrawlText(text, error);
    const int32_t n = converter.Convert(ReverseDigitRuns(text));
    if (n < 1) {
        if (error)
            *error = QStringLiteral("The right-to-left text could not be converted.");
        return std::nullopt;
    }
    QString display;
    display.reserve(n - 1);
    // Skips unit 0 of the converter's output and reads each later unit low byte first. With n = 4,
    // i takes 2, 4 and 6, giving 3 characters; bytes 0x41 0x00 become A. With n = 1 the text is
    // empty.
    for (int32_t i = 2; i + 1 < 2 * n; i += 2)
        display += QChar(char16_t(converter.Byte(i) | (converter.Byte(i + 1) << 8)));
    return EncodeCrawlText(display, error);
}

QString BytesToText(QByteArrayView bytes)
{
    // Zero bytes are dropped wherever they stand, not just at the end: 41 00 42 in hex comes out
    // as AB.
    QByteArray kept;
    kept.reserve(bytes.size());
    for (const char b : bytes)
        if (b != 0)
            kept.append(b);
    return DecodeCrawlText(kept);
}

} // namespace crawleditor
