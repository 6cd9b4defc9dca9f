#pragma once
// The diagnostic packet log of the link: one record per frame sent, written by
// UnitLink::writeSerialFrame once the frame has gone to the port; the reason of
// each link close (LinkClose). Records are self-describing text values (a 2-byte type
// tag 8, a 2-byte character count, the characters), little-endian.
#include <QByteArray>
#include <QString>

namespace unitlink {

class PacketLog {
public:
    PacketLog() = default;
    ~PacketLog();
    PacketLog(const PacketLog&) = delete;
    PacketLog& operator=(const PacketLog&) = delete;

    // Opens (creating or truncating) the file for writing, owner-only; refuses a
    // symbolic link. An open log is closed first. False with a reason on failure.
    bool open(const QString& path, QString* error = nullptr);
    bool isOpen() const { return fd_ >= 0; }
    void close();

    // One text record; false when the log is not open or the write failed.
    bool writeRecord(const QString& text);
    // A 16-bit little-endian integer.
    bool writeInt16(qint16 value);

    // The encoded form of a text record.
    static QByteArray encodeRecord(const QString& text);

private:
    bool writeBytes(const QByteArray& bytes);
    int fd_ = -1;
};

} // namespace unitlink
