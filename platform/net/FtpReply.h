#pragma once
// FTP control-channel replies (RFC 959 section 4.2): assembling replies from
// the bytes the server sends, and reading the values some replies carry.
// Every length is bounded, so a hostile or broken server cannot make a reply
// grow without end.
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <deque>
#include <optional>

namespace net {

struct FtpReply {
    int code = 0; // the three-digit reply code
    QString text; // every line of the reply, joined by CR LF, without the last line end

    bool preliminary() const { return code >= 100 && code < 200; }
    bool positive() const { return code >= 200 && code < 400; }
    bool refusal() const { return code >= 400; }
};

// The reply code that opens a text: three digits, the first 1 to 5, followed
// by a blank, a hyphen or the end of the text; 0 for any other text.
int ftpReplyCode(QStringView text);

// Collects replies from the control connection's bytes. Lines end in LF (a CR
// before it is dropped); a multi-line reply starts with "ddd-" and ends with a
// line of the same code followed by a blank or by the end of the line. Outside
// a reply, a line that starts with a digit but is not a reply line breaks the
// stream (error()); other text there is skipped.
class FtpReplyReader {
public:
    static constexpr int MaxLineBytes = 8192;   // one line
    static constexpr int MaxReplyBytes = 65536; // all lines of one reply
    static constexpr int MaxReplyLines = 512;

    // Adds received bytes; false once the stream broke the rules (see error()).
    bool feed(const QByteArray& bytes);
    // The oldest complete reply not yet taken.
    std::optional<FtpReply> next();
    bool failed() const { return !error_.isEmpty(); }
    const QString& error() const { return error_; }
    void reset();

private:
    void takeLine(const QByteArray& line);

    QByteArray partial_;
    std::deque<FtpReply> ready_;
    // The multi-line reply being collected.
    int openCode_ = 0;
    QString openText_;
    int openLines_ = 0;
    QString error_;
};

// The port of a "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)" reply: the
// first six comma-separated numbers after the code. The address numbers are
// checked but not used: the data connection goes to the control connection's
// peer, so a server cannot point it elsewhere.
std::optional<quint16> parsePasvPort(QStringView reply);

// Why the port a passive reply names (227 or 229) cannot be used, when it was read and is
// none (port 0, a number past 255 or 65535); empty when the reply can be used or not be read.
QString passivePortFault(QStringView reply);

// The port of a "229 Entering Extended Passive Mode (|||port|)" reply.
std::optional<quint16> parseEpsvPort(QStringView reply);

// The size a "213 <size>" reply gives; nothing for another text.
std::optional<qint64> parseSizeReply(QStringView reply);

// The folder a "257 "<folder>" ..." reply to PWD names, a doubled quote in it read as one;
// nothing for another text, an unclosed quote or an empty name.
std::optional<QString> parseFolderReply(QStringView reply);

// The "(<n> bytes)" size that many servers put in the 150 reply to RETR.
std::optional<qint64> parseOpeningSize(QStringView reply);

} // namespace net
