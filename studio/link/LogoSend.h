#pragma once
// One send of one logo file, made at the press and kept to its end.
//
// The file is opened once, here; the check (SendChecks) runs through that
// open file, and every byte that leaves is read from it, so a file replaced
// afterwards changes nothing and one cut or grown afterwards fails the send:
// a read that comes short of the length the file had when it was checked, or
// a file whose length has changed, ends with an error (read() returns -1 and
// errorString() names the file) before the last byte leaves. The stored name,
// the name the messages give, the link, the unit's address and the port's
// settings are fixed at the press too: nothing else (the dialog, the current
// file, the port) is read for this send afterwards.
#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>

class QFile;

namespace unitlink {

enum class SendLink { Serial, Usb, Tcp, Ftp };

class LogoSend : public QIODevice {
public:
    struct Fixed {
        SendLink link = SendLink::Serial;
        QString unitAddress;  // the unit's IP address (TCP, FTP)
        QString portSettings; // the serial port's settings at the start
        QString logoName;     // the logo's name as the window gives it (the current file's name at the press)
    };

    // Opens and checks the file at path; nothing (and refusal set to the
    // message shown) when it cannot be read or may not be sent.
    static std::shared_ptr<LogoSend> open(const QString& path, const Fixed& fixed, QString* refusal);
    ~LogoSend() override;

    const QString& path() const { return path_; }
    // The logo's name as every message of this send gives it: Fixed::logoName when
    // it names this file, else the file's name without its extension.
    const QString& logoName() const { return logoName_; }
    // The name the unit stores it under (unitfiles::storedName).
    const QString& storedName() const { return storedName_; }
    // The length checked at the press.
    qint64 length() const { return length_; }
    const Fixed& fixed() const { return fixed_; }
    // A read came short of the checked length, or the file's length changed.
    bool failed() const { return failed_; }
    // Every byte of the checked length has been read, and the file is as long as it was.
    bool readWhole() const { return !failed_ && pos() == length_; }

    // "Logo File <name> not Transferred: <reason>. Please resend logo." for this send.
    QString notTransferredText(const QString& reason) const;

    // QIODevice: random access over the checked length.
    bool isSequential() const override { return false; }
    qint64 size() const override { return length_; }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    LogoSend() = default;
    bool lengthChanged() const;
    qint64 fail();

    std::unique_ptr<QFile> file_;
    QString path_;
    QString logoName_;
    QString storedName_;
    qint64 length_ = 0;
    Fixed fixed_;
    bool failed_ = false;
};

} // namespace unitlink
