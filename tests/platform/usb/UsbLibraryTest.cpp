// The USB library over character devices (a pseudo-terminal stands in for the
// device), the fake backend and the device watcher.
#include "tests/support/EventWait.h"
#include "tests/support/platform/usb/FakeUsbBackend.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

TEST(UsbLibrary, DeviceNumbers)
{
    EXPECT_EQ(usb::DeviceNumber(QStringLiteral("\\\\.\\KtUSB1-003")), QStringLiteral("003"));
    EXPECT_EQ(usb::DeviceNumber(QStringLiteral("\\\\.\\ktusb1-999")), QStringLiteral("999"));
    EXPECT_TRUE(usb::DeviceNumber(QStringLiteral("\\\\.\\KtUSB1-03")).isEmpty());
    EXPECT_TRUE(usb::DeviceNumber(QStringLiteral("/dev/ttyS0")).isEmpty());
    EXPECT_TRUE(usb::DeviceNumber(QStringLiteral("\\\\.\\KtUSB1-003/../x")).isEmpty());
    // Three digits, nothing before or after.
    for (const char* notADevice :
         {"", "\\\\.\\KtUSB1-0031", "\\\\.\\KtUSB1-0a3", "\\\\.\\KtUSB1- 03", "x\\\\.\\KtUSB1-003", "\\\\.\\KtUSB2-003",
          "\\\\?\\KtUSB1-003", "\\\\.\\KtUSB1-003\n"})
        EXPECT_TRUE(usb::DeviceNumber(QString::fromLatin1(notADevice)).isEmpty()) << notADevice;
    // The letters' case is the plain Latin one alone: no sign that folds to a letter (the Kelvin
    // sign, a long s) stands for it.
    for (const char16_t* notADevice : {u"\\\\.\\\u212AtUSB1-003", u"\\\\.\\KtU\u017FB1-003"})
        EXPECT_TRUE(usb::DeviceNumber(QString::fromUtf16(notADevice)).isEmpty());
    EXPECT_EQ(usb::DeviceNumber(QStringLiteral("\\\\.\\KTUSB1-000")), QStringLiteral("000"));
}

class PtyDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        char name[256] = {};
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        termios t{};
        ASSERT_EQ(::tcgetattr(slave, &t), 0);
        ::cfmakeraw(&t);
        ASSERT_EQ(::tcsetattr(slave, TCSANOW, &t), 0);
        ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(name), dir.filePath(QStringLiteral("ktusb1-005"))));
        lib = std::make_unique<usb::CharDeviceUsb>(dir.path() + QStringLiteral("/ktusb1-"));
    }
    void TearDown() override
    {
        lib.reset();
        ::close(master);
        ::close(slave);
    }
    QTemporaryDir dir;
    int master = -1;
    int slave = -1;
    std::unique_ptr<usb::CharDeviceUsb> lib;
    const QString path = QStringLiteral("\\\\.\\KtUSB1-005");
};

TEST_F(PtyDevice, ExistsOpenSendReadClose)
{
    QString description;
    EXPECT_GT(lib->DeviceExists(path, description), 0);
    EXPECT_EQ(lib->DeviceExists(QStringLiteral("\\\\.\\KtUSB1-006"), description), 0);
    EXPECT_EQ(lib->OpenUSB(QStringLiteral("\\\\.\\KtUSB1-006")), 0);

    const qint32 h = lib->OpenUSB(path);
    ASSERT_NE(h, 0);
    QByteArray buffer(50, '\0');
    EXPECT_EQ(lib->AsyncReadUSB(h, buffer), usb::ReadNothing);

    EXPECT_EQ(lib->SendToUSB(h, QByteArray("\x04LOGO", 5)), 5);
    char got[16] = {};
    ASSERT_EQ(::read(master, got, sizeof got), 5);
    EXPECT_EQ(QByteArray(got, 5), QByteArray("\x04LOGO", 5));

    ASSERT_EQ(::write(master, "\x1b\x00\x19\x00", 4), 4);
    // The terminal layer hands the bytes on when the machine gets round to it.
    int n = usb::ReadNothing;
    for (QDeadlineTimer deadline(testsupport::kEventWaitMs); n == usb::ReadNothing && !deadline.hasExpired();) {
        ::usleep(2000);
        n = lib->AsyncReadUSB(h, buffer);
    }
    ASSERT_EQ(n, 4);
    EXPECT_EQ(buffer.left(4), QByteArray("\x1b\x00\x19\x00", 4));

    EXPECT_EQ(lib->CloseUSB(h), 0);
    EXPECT_EQ(lib->CloseUSB(h), -1);
    EXPECT_EQ(lib->AsyncReadUSB(h, buffer), usb::ReadBadHandle);
    EXPECT_EQ(lib->SendToUSB(h, QByteArray("x")), 0);
}

// A device is found by the path DeviceNumber reads, in any case, and by no other; its
// description names its number.
TEST_F(PtyDevice, ADeviceIsFoundByTheNumberOfItsPathAlone)
{
    for (const char* name : {"\\\\.\\KtUSB1-005", "\\\\.\\ktusb1-005", "\\\\.\\KTUSB1-005", "\\\\.\\KtUSB1-0051",
                             "\\\\.\\KtUSB1-05", "\\\\.\\KtUSB1-0 5", "\\\\.\\KtUSB1-00a", "x\\\\.\\KtUSB1-005",
                             "\\\\?\\KtUSB1-005", "\\\\.\\KtUSB2-005", ""}) {
        const QString devicePath = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        const bool named = usb::DeviceNumber(devicePath) == QLatin1String("005");
        QString description = QStringLiteral("as it was");
        const qint32 n = lib->DeviceExists(devicePath, description);
        EXPECT_EQ(n > 0, named);
        EXPECT_EQ(description, named ? QStringLiteral("Logo Inserter 005") : QStringLiteral("as it was"));
        if (named)
            EXPECT_EQ(n, description.size());
    }
}

TEST_F(PtyDevice, RegularFileIsNoDevice)
{
    QFile f(dir.filePath(QStringLiteral("ktusb1-007")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QString description;
    EXPECT_EQ(lib->DeviceExists(QStringLiteral("\\\\.\\KtUSB1-007"), description), 0);
}

TEST(UsbWatcher, ArrivalAndRemovalByPolling)
{
    usb::FakeUsbBackend fake;
    const QString a = QStringLiteral("\\\\.\\KtUSB1-001");
    const QString b = QStringLiteral("\\\\.\\KtUSB1-002");
    fake.devices[a] = QStringLiteral("A");
    usb::UsbDeviceWatcher watcher(fake, {a, b}, 60000);
    QStringList arrived;
    QStringList removed;
    QObject::connect(&watcher, &usb::UsbDeviceWatcher::DeviceArrival, [&](const QString& p) { arrived.append(p); });
    QObject::connect(&watcher, &usb::UsbDeviceWatcher::DeviceRemoval, [&](const QString& p) { removed.append(p); });
    watcher.poll();
    EXPECT_TRUE(arrived.isEmpty());
    fake.devices[b] = QStringLiteral("B");
    fake.devices.remove(a);
    watcher.poll();
    EXPECT_EQ(arrived, QStringList{b});
    EXPECT_EQ(removed, QStringList{a});
}

TEST(FakeUsb, ReadsInOrderAndHandles)
{
    usb::FakeUsbBackend fake;
    const QString a = QStringLiteral("\\\\.\\KtUSB1-001");
    fake.devices[a] = QStringLiteral("Unit");
    QString description(120, u' ');
    EXPECT_EQ(fake.DeviceExists(a, description), 4);
    EXPECT_EQ(description.left(4), QStringLiteral("Unit"));
    const qint32 h = fake.OpenUSB(a);
    fake.reads.push_back(QByteArray("\x1b\x00", 2));
    fake.readResults.push_back(usb::ReadFailed);
    QByteArray buffer(50, '\0');
    EXPECT_EQ(fake.AsyncReadUSB(h, buffer), 2);
    EXPECT_EQ(fake.AsyncReadUSB(h, buffer), usb::ReadFailed);
    EXPECT_EQ(fake.AsyncReadUSB(h, buffer), usb::ReadNothing);
    EXPECT_EQ(fake.AsyncReadUSB(h + 1, buffer), usb::ReadBadHandle);
}

} // namespace
