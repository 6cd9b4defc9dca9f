/*
 * Converts between rich text and the plain text of a crawl. RtfReader walks the bytes once: read
 * handles braces and plain bytes, and control splits what follows a backslash into a symbol or a
 * control word. Characters that count as text are gathered in text_. A stack saves the state that
 * belongs to a group, and reading ends when the outermost group closes, whatever follows it.
 * PlainTextToRtf goes the other way and writes one font and a \par for each line break.
 */
#include "manager/crawls/RtfText.h"

#include "platform/charset/Charset.h"

#include <algorithm>
#include <vector>

namespace crawleditor {

namespace {

// Groups whose content is no part of the text, in byte order for the binary search.
bool isSkippedDestination(QByteArrayView word)
{
    // Sorted once, at first use, so a new word may be added anywhere. Matching is case-sensitive.
    static const std::vector<QByteArrayView> words = [] {
        std::vector<QByteArrayView> w{"fonttbl",      "colortbl",  "stylesheet", "info",      "pict",
                                      "object",       "header",    "headerl",    "headerr",   "headerf",
                                      "footer",       "footerl",   "footerr",    "footerf",   "footnote",
                                      "fldinst",      "filetbl",   "revtbl",     "listtable", "listoverridetable",
                                      "rsidtbl",      "generator", "xmlnstbl",   "themedata", "colorschememapping",
                                      "latentstyles", "datastore", "pgdsctbl",   "mmathPr",   "private",
                                      "xe",           "tc",        "bkmkstart",  "bkmkend"};
        std::sort(w.begin(), w.end());
        return w;
    }();
    return std::binary_search(words.begin(), words.end(), word);
}

// The character a control word stands for; 0 for none.
char16_t symbolCharacter(QByteArrayView word)
{
    // A cell ends in a tab to keep table columns apart; the line break of a row comes from
    // controlWord.
    static const struct {
        const char* word;
        char16_t ch;
    } symbols[] = {{"tab", u'\t'},        {"cell", u'\t'},    {"emdash", 0x2014}, {"endash", 0x2013},
                   {"bullet", 0x2022},    {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C},
                   {"rdblquote", 0x201D}, {"emspace", u' '},  {"enspace", u' '},  {"qmspace", u' '}};
    for (const auto& s : symbols)
        if (word == s.word)
            return s.ch;
    return 0;
}

// The state a brace saves and restores. An inner group starts with a copy of the outer one, so
// everything nested in a skipped group is skipped too.
struct Group {
    bool skip = false;
    int uc = 1; // fallback characters after \uN
};

class RtfReader {
public:
    explicit RtfReader(QByteArrayView data) : d_(data) {}

    std::optional<QString> read(QString* error)
    {
        // This also guarantees that the first byte opens a group, so no text is read outside one.
        if (!d_.startsWith("{\\rtf"))
            return fail(error, QStringLiteral("The file is not a rich text file."));
        while (i_ < d_.size()) {
            const char c = d_[i_++];
            if (c == '{') {
                if (stack_.size() >= size_t(kRtfMaxDepth))
                    return fail(error, QStringLiteral("The rich text nests its groups too deeply."));
                stack_.push_back(g_);
                fallback_ = 0;
            } else if (c == '}') {
                if (stack_.empty())
                    return fail(error, QStringLiteral("The rich text closes a group it never opened."));
                g_ = stack_.back();
                stack_.pop_back();
                fallback_ = 0;
                if (stack_.empty())
                    return finish();
            } else if (c == '\\') {
                // A backslash as the last byte leaves the loop and ends in the error below.
                if (!control())
                    break;
            } else if (c != '\r' && c != '\n') {
                character(QChar(charset::toUnicode(uchar(c))));
            }
        }
        return fail(error, QStringLiteral("The rich text file ends too early."));
    }

private:
    static std::optional<QString> fail(QString* error, const QString& reason)
    {
        if (error)
            *error = reason;
        return std::nullopt;
    }

    QString finish()
    {
        // Drops only the final break, so "a\par\par" gives "a" and one CR LF. The text itself is
        // tested too because paragraph sets the flag even when its break was swallowed as a
        // fallback.
        if (lastWasParagraph_ && text_.endsWith(QStringLiteral("\r\n")))
            text_.chop(2);
        return text_;
    }

    // Text, unless it is a fallback of a \uN that came before it (one character each).
    void append(QStringView t)
    {
        // Tested first, so that skipped text does not use up the fallback count. Each call counts
        // as one character, the CR LF of a paragraph included.
        if (g_.skip)
            return;
        if (fallback_ > 0) {
            --fallback_;
            return;
        }
        text_ += t;
        lastWasParagraph_ = false;
    }
    void character(QChar ch) { append(QStringView(&ch, 1)); }

    void paragraph()
    {
        append(QStringLiteral("\r\n"));
        // Must follow append, which clears the flag.
        if (!g_.skip)
            lastWasParagraph_ = true;
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // After a backslash; false when the data ended.
    bool control()
    {
        if (i_ >= d_.size())
            return false;
        const char c = d_[i_];
        if (!isLetter(c)) {
            ++i_;
            symbol(c);
            return true;
        }
        const qsizetype start = i_;
        while (i_ < d_.size() && isLetter(d_[i_]))
            ++i_;
        // Longer words are read over whole but cut to 32 letters; the words compared in this
        // reader are all shorter.
        const QByteArrayView word = d_.sliced(start, std::min<qsizetype>(i_ - start, 32));
        bool hasNumber = false;
        bool negative = false;
        long long number = 0;
        // A minus belongs to the word only when a digit follows: "\par-x" is a break and the text
        // "-x".
        if (i_ < d_.size() && d_[i_] == '-' && i_ + 1 < d_.size() && isDigit(d_[i_ + 1])) {
            negative = true;
            ++i_;
        }
        while (i_ < d_.size() && isDigit(d_[i_])) {
            hasNumber = true;
            // Stops the value growing before it can overflow, while the remaining digits are still
            // consumed.
            if (number < 100000000000LL)
                number = number * 10 + (d_[i_] - '0');
            ++i_;
        }
        if (negative)
            number = -number;
        // One blank is the word's delimiter; a second one is text.
        if (i_ < d_.size() && d_[i_] == ' ')
            ++i_;
        controlWord(word, hasNumber, number);
        return true;
    }

    void symbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}': character(QLatin1Char(c)); break;
        case '~': character(QChar(0x00A0)); break;
        case '_': character(QLatin1Char('-')); break;
        // Skips the rest of the group without looking at the word that follows.
        case '*': g_.skip = true; break;
        case '\r':
        // For a backslash before CR LF the CR makes the break, and read then ignores the LF.
        case '\n': paragraph(); break;
        case '\'': {
            // "\'e9" gives 14 * 16 + 9 = 233. Without two hex digits nothing is consumed, and what
            // follows is read as ordinary input.
            const int hi = i_ < d_.size() ? hexValue(d_[i_]) : -1;
            const int lo = i_ + 1 < d_.size() ? hexValue(d_[i_ + 1]) : -1;
            if (hi < 0 || lo < 0)
                break;
            i_ += 2;
            character(QChar(charset::toUnicode(uchar(hi * 16 + lo))));
            break;
        }
        default: break; // "\-", "\|", "\:" and others carry no text
        }
    }

    void controlWord(QByteArrayView word, bool hasNumber, long long n)
    {
        // Comes before the skip test because skipped groups may hold raw bytes too, whose braces
        // would upset the nesting. The count is held to the bytes that remain.
        if (word == "bin") {
            // Raw bytes that must not be read as RTF.
            const qsizetype count = hasNumber && n > 0 ? qsizetype(std::min<long long>(n, d_.size() - i_)) : 0;
            i_ += count;
            return;
        }
        if (isSkippedDestination(word)) {
            g_.skip = true;
            return;
        }
        if (g_.skip)
            return;
        if (word == "u" && hasNumber) {
            // RTF writes the code as a signed 16-bit number: -1279 stands for 64257.
            const long long code = n < 0 ? n + 65536 : n;
            if (fallback_ > 0)
                --fallback_;
            else if (code >= 0 && code <= 0xFFFF) {
                text_ += QChar(char16_t(code));
                lastWasParagraph_ = false;
            }
            fallback_ = g_.uc;
            return;
        }
        if (word == "uc") {
            g_.uc = hasNumber ? int(std::clamp<long long>(n, 0, 16)) : 1;
            return;
        }
        if (word == "par" || word == "line" || word == "row")
            paragraph();
        else if (const char16_t ch = symbolCharacter(word))
            character(QChar(ch));
        else if (fallback_ > 0)
            --fallback_; // a control word in a fallback counts as one character
    }

    QByteArrayView d_;
    qsizetype i_ = 0;
    Group g_;
    std::vector<Group> stack_;
    int fallback_ = 0;
    bool lastWasParagraph_ = false;
    QString text_;
};

} // namespace

std::optional<QString> RtfToPlainText(QByteArrayView rtf, QString* error)
{
    return RtfReader(rtf).read(error);
}

QByteArray PlainTextToRtf(const QString& text, const QString& fontName)
{
    QByteArray font;
    // Keeps printable ASCII without the characters that have a meaning in RTF or, like the
    // semicolon, end the font entry.
    for (const QChar ch : fontName)
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7F && ch != u'\\' && ch != u'{' && ch != u'}' && ch != u';')
            font.append(char(ch.unicode()));
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 " + font
                     + ";}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs17 ";
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const char16_t u = ch.unicode();
        if (u == u'\r' || u == u'\n') {
            // CR LF is one break, as is a CR or an LF alone.
            if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += "\\par\r\n";
        } else if (u == u'\t') {
            // Without the blank, a following letter would become part of the control word.
            out += "\\tab ";
        } else if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u < 0x20) {
            continue; // no other control character belongs in a crawl text
        } else if (u < 0x80) {
            out += char(u);
        } else {
            unsigned char b;
            if (!ch.isSurrogate() && charset::fromUnicode(u, &b))
                out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
            else
                out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
        }
    }
    // RtfToPlainText removes this last break again, so a text does not gain a line on each round
    // trip.
    out += "\\par\r\n}\r\n";
    return out;
}

} // namespace crawleditor
