// The USB library over character devices (a pseudo-terminal stands in for the
// device), the fake backend and the device watcher.
#include "tests/support/EventWait.h"
#include "tests/support/platform/usb/FakeUsbBackend.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// DeviceNumber() returns the three digits as text, leading zeros kept, and an empty string for a
// path that does not match in full.
TEST(UsbLibrary, DeviceNumbers)
{
    EXPECT_EQ(usb::DeviceNumber(QStringLiteral("\\\\.\\KtUSB1-003")), QStringLiteral("003"));
    EXPECT_EQ(usb::DeviceNumber(QStringLiteral("\\\\.\\ktusb1-999")), QStringLiteral("999"));
    EXPECT_TRUE(usb::DeviceNumber(QStringLiteral("\\\\.\\KtUSB1-03")).isEmpty());
    EXPECT_TRUE(usb::DeviceNumber(QStringLiteral("/dev/ttyS0")).isEmpty());
    // Digits followed by more path must not pass, since the number becomes part of a file name.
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

// Presents a pseudo-terminal as device 005: a link named ktusb1-005 in a temporary folder points
// at the slave end, and the library is given that folder and name prefix. The tests write and read
// the master end as the device would.
class PtyDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        char name[256] = {};
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        termios t{};
        // Raw mode keeps the terminal layer from acting on bytes such as 0x04 or 0x00 or echoing
        // them back. The setting lasts because the fixture keeps slave open.
        ASSERT_EQ(::tcgetattr(slave, &t), 0);
        ::cfmakeraw(&t);
        ASSERT_EQ(::tcsetattr(slave, TCSANOW, &t), 0);
        ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(name), dir.filePath(QStringLiteral("ktusb1-005"))));
        lib = std::make_unique<usb::CharDeviceUsb>(dir.path() + QStringLiteral("/ktusb1-"));
    }
    void TearDown() override
    {
        // The library goes first, so that it lets go of the terminal before the two ends are
        // closed.
        lib.reset();
        ::close(master);
        ::close(slave);
    }
    QTemporaryDir dir;
    int master = -1;
    int slave = -1;
    std::unique_ptr<usb::CharDeviceUsb> lib;
    // The number in this path has to match the link made in SetUp().
    const QString path = QStringLiteral("\\\\.\\KtUSB1-005");
};

TEST_F(PtyDevice, ExistsOpenSendReadClose)
{
    QString description;
    EXPECT_GT(lib->DeviceExists(path, description), 0);
    EXPECT_EQ(lib->DeviceExists(QStringLiteral("\\\\.\\KtUSB1-006"), description), 0);
    // OpenUSB() answers 0 for a device it cannot open, so a good handle is anything else.
    EXPECT_EQ(lib->OpenUSB(QStringLiteral("\\\\.\\KtUSB1-006")), 0);

    const qint32 h = lib->OpenUSB(path);
    ASSERT_NE(h, 0);
    QByteArray buffer(50, '\0');
    // With nothing sent yet, a read returns at once with ReadNothing.
    EXPECT_EQ(lib->AsyncReadUSB(h, buffer), usb::ReadNothing);

    EXPECT_EQ(lib->SendToUSB(h, QByteArray("\x04LOGO", 5)), 5);
    char got[16] = {};
    ASSERT_EQ(::read(master, got, sizeof got), 5);
    EXPECT_EQ(QByteArray(got, 5), QByteArray("\x04LOGO", 5));

    // The length is given because the data holds zero bytes, at which a plain C string would end.
    ASSERT_EQ(::write(master, "\x1b\x00\x19\x00", 4), 4);
    // The terminal layer hands the bytes on when the machine gets round to it.
    int n = usb::ReadNothing;
    // Any result other than ReadNothing ends the loop, a failure included, so the assertion below
    // shows the real code.
    for (QDeadlineTimer deadline(testsupport::kEventWaitMs); n == usb::ReadNothing && !deadline.hasExpired();) {
        ::usleep(2000);
        n = lib->AsyncReadUSB(h, buffer);
    }
    ASSERT_EQ(n, 4);
    EXPECT_EQ(buffer.left(4), QByteArray("\x1b\x00\x19\x00", 4));

    EXPECT_EQ(lib->CloseUSB(h), 0);
    // A handle is good for one close. Afterwards the three calls refuse it in their own ways: -1
    // from closing, ReadBadHandle from reading and 0 bytes from sending.
    EXPECT_EQ(lib->CloseUSB(h), -1);
    EXPECT_EQ(lib->AsyncReadUSB(h, buffer), usb::ReadBadHandle);
    EXPECT_EQ(lib->SendToUSB(h, QByteArray("x")), 0);
}

// A device is found by the path DeviceNumber reads, in any case, and by no other; its
// description names its number.
TEST_F(PtyDevice, ADeviceIsFoundByTheNumberOfItsPathAlone)
{
    // The first three spellings differ in case alone and name the device; the other eight must not
    // find it.
    for (const char* name : {"\\\\.\\KtUSB1-005", "\\\\.\\ktusb1-005", "\\\\.\\KTUSB1-005", "\\\\.\\KtUSB1-0051",
                             "\\\\.\\KtUSB1-05", "\\\\.\\KtUSB1-0 5", "\\\\.\\KtUSB1-00a", "x\\\\.\\KtUSB1-005",
                             "\\\\?\\KtUSB1-005", "\\\\.\\KtUSB2-005", ""}) {
        const QString devicePath = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        // The expectation comes from DeviceNumber() itself, so the library's search and the path
        // reader cannot drift apart unnoticed.
        const bool named = usb::DeviceNumber(devicePath) == QLatin1String("005");
        // The marker text shows whether a failed look wrote to the caller's string.
        QString description = QStringLiteral("as it was");
        const qint32 n = lib->DeviceExists(devicePath, description);
        EXPECT_EQ(n > 0, named);
        EXPECT_EQ(description, named ? QStringLiteral("Logo Inserter 005") : QStringLiteral("as it was"));
        // The return value is the length of the description, 17 for "Logo Inserter 005".
        if (named)
            EXPECT_EQ(n, description.size());
    }
}

// The name fits the pattern, so it is the type of the file that rules it out.
TEST_F(PtyDevice, RegularFileIsNoDevice)
{
    QFile f(dir.filePath(QStringLiteral("ktusb1-007")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QString description;
    EXPECT_EQ(lib->DeviceExists(QStringLiteral("\\\\.\\KtUSB1-007"), description), 0);
}

// The devices present at one look are those DeviceExists finds path by path, among names
// that are no device (a regular file, a folder, a dangling link, other spellings); a FIFO that
// comes and goes is seen by the watcher over the same look.
TEST_F(PtyDevice, PresentDevicesAreThoseFoundOneByOne)
{
    // Makes one entry of the given kind and says whether that worked. FIFOs serve as devices
    // because, unlike device nodes, they can be created without special rights.
    const auto make = [this](const char* name, const char* kind) {
        const QString at = dir.filePath(QString::fromLatin1(name));
        if (std::strcmp(kind, "fifo") == 0)
            return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0;
        if (std::strcmp(kind, "folder") == 0)
            return QDir(dir.path()).mkdir(QString::fromLatin1(name));
        if (std::strcmp(kind, "dangling") == 0)
            return QFile::link(dir.filePath(QStringLiteral("nowhere")), at);
        QFile f(at);
        return f.open(QIODevice::WriteOnly);
    };
    // Of these entries the first two alone are devices. KTUSB1-002 is not found because file names
    // keep their case, although the case of a device path does not matter.
    for (const auto& [name, kind] : {std::pair{"ktusb1-001", "fifo"},
                                     {"ktusb1-999", "fifo"},
                                     {"ktusb1-007", "file"},
                                     {"ktusb1-009", "folder"},
                                     {"ktusb1-010", "dangling"},
                                     {"KTUSB1-002", "fifo"},
                                     {"ktusb1-0031", "fifo"},
                                     {"ktusb1-04", "fifo"},
                                     {"other-003", "fifo"}})
        ASSERT_TRUE(make(name, kind)) << name;
    QStringList paths;
    // The number is padded to three digits, so 7 gives 007, and the list covers each possible
    // device.
    for (int n = 0; n <= 999; ++n)
        paths.append(QStringLiteral("\\\\.\\KtUSB1-%1").arg(n, 3, 10, QLatin1Char('0')));
    paths.append(QStringLiteral("/dev/ttyS0"));
    QStringList oneByOne;
    QString description;
    for (const QString& p : paths)
        if (lib->DeviceExists(p, description) != 0)
            oneByOne.append(p);
    // 005 is the fixture's own link. The order is that of the paths asked for, not that of the
    // folder.
    EXPECT_EQ(oneByOne, (QStringList{QStringLiteral("\\\\.\\KtUSB1-001"), path, QStringLiteral("\\\\.\\KtUSB1-999")}));
    QStringList atOneLook;
    // The text is cut to the reported length before it is compared, as that length says how much
    // of the description counts.
    for (const usb::UsbLibrary::Found& found : lib->PresentDevices(paths)) {
        atOneLook.append(found.path);
        EXPECT_EQ(found.description.left(found.length),
                  QStringLiteral("Logo Inserter ") + usb::DeviceNumber(found.path));
    }
    EXPECT_EQ(atOneLook, oneByOne);
    // A prefix whose folder is not there: nothing, as path by path.
    EXPECT_TRUE(usb::CharDeviceUsb(dir.filePath(QStringLiteral("none/ktusb1-"))).PresentDevices(paths).isEmpty());

    // The test calls poll() itself, so that the changes are seen at a known moment.
    usb::UsbDeviceWatcher watcher(*lib, paths, 60000);
    // Devices present when the watcher is made are its starting point and are not reported as
    // arrivals.
    EXPECT_EQ(watcher.present(), QSet<QString>(oneByOne.begin(), oneByOne.end()));
    QStringList arrived, removed;
    QObject::connect(&watcher, &usb::UsbDeviceWatcher::DeviceArrival, [&](const QString& p) { arrived.append(p); });
    QObject::connect(&watcher, &usb::UsbDeviceWatcher::DeviceRemoval, [&](const QString& p) { removed.append(p); });
    // One device comes and another goes between two looks; a single poll has to report both.
    ASSERT_TRUE(make("ktusb1-042", "fifo"));
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("ktusb1-001"))));
    watcher.poll();
    EXPECT_EQ(arrived, QStringList{QStringLiteral("\\\\.\\KtUSB1-042")});
    EXPECT_EQ(removed, QStringList{QStringLiteral("\\\\.\\KtUSB1-001")});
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
    // Nothing has changed since the watcher was made, so the device already present must not be
    // announced.
    watcher.poll();
    EXPECT_TRUE(arrived.isEmpty());
    // The number of devices stays at one, so a watcher that compared counts would miss this
    // exchange.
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
    // The buffer is longer than the text, so the returned length is what tells the caller where
    // the description ends.
    QString description(120, u' ');
    EXPECT_EQ(fake.DeviceExists(a, description), 4);
    EXPECT_EQ(description.left(4), QStringLiteral("Unit"));
    const qint32 h = fake.OpenUSB(a);
    // The fake hands out queued data first, then queued result codes, and ReadNothing once both
    // are used up.
    fake.reads.push_back(QByteArray("\x1b\x00", 2));
    fake.readResults.push_back(usb::ReadFailed);
    QByteArray buffer(50, '\0');
    EXPECT_EQ(fake.AsyncReadUSB(h, buffer), 2);
    EXPECT_EQ(fake.AsyncReadUSB(h, buffer), usb::ReadFailed);
    EXPECT_EQ(fake.AsyncReadUSB(h, buffer), usb::ReadNothing);
    // A handle that was not opened is refused, whatever is queued.
    EXPECT_EQ(fake.AsyncReadUSB(h + 1, buffer), usb::ReadBadHandle);
}

} // namespace
