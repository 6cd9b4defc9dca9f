#pragma once
// What a store that the server did not confirm whole is said to have done.
#include <QString>

#include <optional>

namespace net {

// The words of a store that ended short or unconfirmed: sent of total bytes went out, and the
// server's SIZE gave stored (none when it gave no figure; sizeReply is its reply). Never "N of N":
// all bytes sent is said so. The server's confirmation of the transfer is no part of them.
QString storeShortfallText(qint64 sent, qint64 total, std::optional<qint64> stored, const QString& sizeReply);

} // namespace net
