// libFuzzer target of FTP reply assembly and the values read from replies: any bytes from a
// server, however they are split into reads, must give the same replies, each opening with a
// valid reply code and bounded in length, or one refusal after which nothing more is taken.
#include "platform/net/FtpReply.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace net;

namespace {

struct Outcome {
    std::vector<FtpReply> replies;
    bool failed = false;
};

// Feeds the bytes in reads of the given lengths (cycled), taking replies after every read.
Outcome assemble(const QByteArray& bytes, const std::vector<qsizetype>& reads)
{
    Outcome out;
    FtpReplyReader reader;
    qsizetype at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        const qsizetype n = std::min(reads[i % reads.size()], bytes.size() - at);
        const bool ok = reader.feed(bytes.mid(at, n));
        at += n;
        if (ok == reader.failed())
            __builtin_trap();
        // Replies completed before a refusal are still handed out.
        while (auto r = reader.next())
            out.replies.push_back(std::move(*r));
        if (!ok) {
            out.failed = true;
            if (reader.error().isEmpty() || reader.feed(QByteArrayLiteral("200 OK\r\n")) || reader.next())
                __builtin_trap();
            break;
        }
    }
    return out;
}

void checkReply(const FtpReply& r)
{
    if (r.code < 100 || r.code > 599 || ftpReplyCode(r.text) != r.code)
        __builtin_trap();
    if (r.text.size() > FtpReplyReader::MaxReplyBytes + FtpReplyReader::MaxLineBytes + 2)
        __builtin_trap();
    if (int(r.preliminary()) + int(r.positive()) + int(r.refusal()) != 1)
        __builtin_trap();
    if (const auto port = parsePasvPort(r.text); port && (*port == 0 || r.code != 227))
        __builtin_trap();
    if (const auto port = parseEpsvPort(r.text); port && (*port == 0 || r.code != 229))
        __builtin_trap();
    if (const auto n = parseSizeReply(r.text); n && (*n < 0 || r.code != 213))
        __builtin_trap();
    (void)parseOpeningSize(r.text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Outcome whole = assemble(bytes, {qsizetype(size) + 1});
    for (const FtpReply& r : whole.replies)
        checkReply(r);

    // Byte by byte, and in reads of lengths taken from the bytes themselves.
    std::vector<qsizetype> lengths;
    for (std::size_t i = 0; i < size && lengths.size() < 16; ++i)
        lengths.push_back(1 + data[i] % 23);
    if (lengths.empty())
        lengths.push_back(1);
    for (const Outcome& other : {assemble(bytes, {1}), assemble(bytes, lengths)}) {
        if (other.failed != whole.failed || other.replies.size() != whole.replies.size())
            __builtin_trap();
        for (std::size_t i = 0; i < whole.replies.size(); ++i)
            if (other.replies[i].code != whole.replies[i].code || other.replies[i].text != whole.replies[i].text)
                __builtin_trap();
    }
    return 0;
}
