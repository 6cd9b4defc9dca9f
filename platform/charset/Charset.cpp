#include "platform/charset/Charset.h"

#include <cstdint>
#include <cstring>

namespace charset {

namespace {

// Characters of the bytes 0x80 to 0x9F; the unassigned ones keep their own number.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

bool isUnassigned(unsigned b)
{
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

} // namespace

char16_t toUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    return byte;
}

bool fromUnicode(char32_t ch, unsigned char* byte)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF) || (ch <= 0x9F && isUnassigned(ch))) {
        *byte = static_cast<unsigned char>(ch);
        return true;
    }
    for (unsigned i = 0; i < 32; ++i) {
        if (kHigh[i] == ch && !isUnassigned(0x80 + i)) {
            *byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

QByteArray toAnsi(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t ch = text[i].unicode();
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        unsigned char b;
        out.append(fromUnicode(ch, &b) ? static_cast<char>(b) : '?');
    }
    return out;
}

QString fromAnsi(QByteArrayView bytes)
{
    // Latin-1 but for the bytes 0x80 to 0x9F, which are put right afterwards when there are any.
    QString out = QString::fromLatin1(bytes);
    // the ASCII run up front, eight bytes at a time
    qsizetype ascii = 0;
    for (std::uint64_t word = 0; ascii + 8 <= bytes.size(); ascii += 8) {
        std::memcpy(&word, bytes.data() + ascii, 8);
        if (word & 0x8080808080808080U)
            break;
    }
    char16_t* const p = ascii < out.size() ? reinterpret_cast<char16_t*>(out.data()) : nullptr;
    for (qsizetype i = ascii; p && i < out.size(); ++i)
        if (p[i] >= 0x80 && p[i] <= 0x9F)
            p[i] = kHigh[p[i] - 0x80];
    return out;
}

QString throughAnsi(QStringView text)
{
    return fromAnsi(toAnsi(text));
}

bool isAnsi(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        unsigned char b;
        if (text[i].isSurrogate() || !fromUnicode(text[i].unicode(), &b))
            return false;
    }
    return true;
}

} // namespace charset
