// The serial control on pseudo-terminals.
#include "platform/serial/SerialComm.h"
#include "platform/vb/VbError.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace serial;

namespace {

// Owns both ends of a pseudo-terminal: the control opens path, and the test plays the far side
// through master. Keeping slave open lets the terminal's settings be read at any time and keeps
// the line from hanging up when the control closes its own descriptor.
struct Pty {
    Pty()
    {
        char name[256] = {};
        // On failure path stays empty, which the tests assert against before they use the pair.
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            path = QString::fromLocal8Bit(name);
            ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    // Takes what is there now and returns without waiting, since master is non-blocking; the
    // result may be empty or a fragment, so callers add up several reads.
    QByteArray readMaster()
    {
        QByteArray out;
        char buf[512];
        ssize_t n;
        while ((n = ::read(master, buf, sizeof buf)) > 0)
            out.append(buf, n);
        return out;
    }
    void writeMaster(const QByteArray& b) { ASSERT_EQ(::write(master, b.constData(), size_t(b.size())), b.size()); }
    // Terminal settings belong to the device, not to a descriptor, so reading them through slave
    // shows what the control set through its own.
    speed_t lineSpeed() const
    {
        termios t{};
        ::tcgetattr(slave, &t);
        return ::cfgetospeed(&t);
    }
    tcflag_t cflag() const
    {
        termios t{};
        ::tcgetattr(slave, &t);
        return t.c_cflag;
    }
    // A value of -1 means there is nothing to close. A test that closes an end itself has to put
    // -1 back, or the destructor would close that number a second time.
    int master = -1;
    int slave = -1;
    QString path;
};

using testsupport::pumpUntil;

} // namespace

TEST(SerialSettings, ParsesTheSettingsText)
{
    // In the refused rows the numbers and the parity are filler: the loop goes on to the next row
    // before it reads them.
    struct Case {
        const char* text;
        bool ok;
        int baud;
        Parity parity;
        int data;
        int stop;
    } cases[] = {
        {"9600,N,8,2", true, 9600, Parity::None, 8, 2},
        {"57600,n,8,2", true, 57600, Parity::None, 8, 2},
        {"19200,e,7,1", true, 19200, Parity::Even, 7, 1},
        {" 1200 , O , 8 , 1 ", true, 1200, Parity::Odd, 8, 1},
        {"", false, 0, Parity::None, 0, 0},
        {"9600,N,8", false, 0, Parity::None, 0, 0},
        {"9600,X,8,1", false, 0, Parity::None, 0, 0},
        {"9600,N,9,1", false, 0, Parity::None, 0, 0},
        {"9600,N,8,3", false, 0, Parity::None, 0, 0},
        {"fast,N,8,1", false, 0, Parity::None, 0, 0},
    };
    for (const Case& c : cases) {
        const auto s = SerialSettings::parse(QString::fromLatin1(c.text));
        ASSERT_EQ(s.has_value(), c.ok) << c.text;
        if (!s)
            continue;
        EXPECT_EQ(s->baud, c.baud);
        EXPECT_EQ(s->parity, c.parity);
        EXPECT_EQ(s->dataBits, c.data);
        EXPECT_EQ(s->stopBits, c.stop);
    }
    // One start bit, 8 data bits, no parity bit and 2 stop bits make 11 bits, so a character takes
    // 11/9600 s, about 1.146 ms.
    EXPECT_NEAR(SerialSettings::parse(QStringLiteral("9600,N,8,2"))->characterSeconds(), 11.0 / 9600, 1e-12);
}

TEST(SerialComm, PortNumberMapsToADevicePathThroughTheResolver)
{
    SerialComm comm;
    EXPECT_EQ(comm.devicePath(1), QStringLiteral("/dev/ttyS0"));
    // An empty answer from the resolver means it has no path for that number, and the default
    // applies: number n gives ttyS(n - 1), so 3 gives /dev/ttyS2.
    comm.setPortResolver([](int n) { return n == 2 ? QStringLiteral("/dev/pts/99") : QString(); });
    EXPECT_EQ(comm.devicePath(2), QStringLiteral("/dev/pts/99"));
    EXPECT_EQ(comm.devicePath(3), QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(testsupport::vbErrorNumber([&] { comm.SetCommPort(0); }), commErrInvalidPort);
    EXPECT_EQ(testsupport::vbErrorNumber([&] { comm.SetCommPort(17); }), commErrInvalidPort);
}

TEST(SerialComm, BytesBothWaysWithReceiveEvents)
{
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    SerialComm comm;
    comm.setPortResolver([&](int) { return pty.path; });
    comm.SetCommPort(3);
    comm.SetSettings(QStringLiteral("9600,N,8,2"));
    // A threshold of 1 asks for a receive event from the first byte on.
    comm.SetRThreshold(1);
    comm.SetPortOpen(true);
    ASSERT_TRUE(comm.PortOpen());
    EXPECT_EQ(pty.lineSpeed(), speed_t(B9600));
    EXPECT_TRUE(pty.cflag() & CSTOPB);

    int events = 0;
    int drained = 0;
    // OnComm is one signal for several kinds of event, so the slot has to ask CommEvent() which
    // one it was.
    QObject::connect(&comm, &SerialComm::OnComm, [&] {
        if (comm.CommEvent() == comEvReceive)
            ++events;
    });
    QObject::connect(&comm, &SerialComm::OutputDrained, [&] { ++drained; });

    // Raw mode: every byte value passes unchanged, the control characters among them.
    QByteArray all(256, '\0');
    // A terminal in its usual line mode would act on some of these, such as carriage return, end
    // of file or the stop and start characters.
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    comm.Output(all);
    QByteArray got;
    // The bytes can reach the far side before the control reports its queue empty, so the wait
    // covers both.
    ASSERT_TRUE(pumpUntil([&] {
        got += pty.readMaster();
        return got.size() >= 256 && drained > 0;
    }));
    EXPECT_EQ(got, all);
    EXPECT_EQ(comm.OutBufferCount(), 0);

    // 0x11 and 0x13 are the XON and XOFF characters; without software flow control they must
    // arrive as data.
    pty.writeMaster(QByteArray("\x02\x03\x11\x13xyz", 7));
    ASSERT_TRUE(pumpUntil([&] { return comm.InBufferCount() == 7; }));
    // The seven bytes may come in one read or several, so the number of events is not fixed.
    EXPECT_GE(events, 1);
    // A length of 1 takes a single byte and leaves six; a length of 0 takes whatever is left.
    comm.SetInputLen(1);
    EXPECT_EQ(comm.Input(), QByteArray("\x02"));
    comm.SetInputLen(0);
    EXPECT_EQ(comm.Input(), QByteArray("\x03\x11\x13xyz", 6));
    EXPECT_EQ(comm.InBufferCount(), 0);

    // Settings change on the open port; the text is kept as given.
    comm.SetSettings(QStringLiteral("57600,n,8,2"));
    EXPECT_EQ(comm.Settings(), QStringLiteral("57600,n,8,2"));
    EXPECT_EQ(pty.lineSpeed(), speed_t(B57600));
    // Like the speed, handshaking reaches the device while the port is open, without a reopen.
    comm.SetHandshaking(Handshaking::RtsCts);
    EXPECT_TRUE(pty.cflag() & CRTSCTS);
    comm.SetHandshaking(Handshaking::None);
    EXPECT_FALSE(pty.cflag() & CRTSCTS);

    // While the port is open, its number cannot change and a second open is refused. Bad settings
    // text is refused too, and the settings in force stay as they were.
    EXPECT_EQ(testsupport::vbErrorNumber([&] { comm.SetCommPort(2); }), commErrPortOpen);
    EXPECT_EQ(testsupport::vbErrorNumber([&] { comm.SetPortOpen(true); }), commErrPortOpen);
    EXPECT_EQ(testsupport::vbErrorNumber([&] { comm.SetSettings(QStringLiteral("9600,N,8")); }),
              commErrInvalidProperty);
    EXPECT_EQ(comm.Settings(), QStringLiteral("57600,n,8,2"));

    comm.SetPortOpen(false);
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_EQ(testsupport::vbErrorNumber([&] { comm.Input(); }), commErrPortNotOpen);
    EXPECT_EQ(testsupport::vbErrorNumber([&] { comm.Output("x"); }), commErrPortNotOpen);
    // Reopens, and what arrived while closed is not handed over.
    pty.writeMaster("old");
    // The bytes wait in the terminal's input queue because Pty holds the slave end open; opening
    // has to discard them. Running the event loop gives a reader the chance to deliver them if it
    // did not.
    comm.SetPortOpen(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(comm.InBufferCount(), 0);
}

// A settings change made while output is queued applies between the bytes written before it and
// those written after it. The test checks the three sides of that: the setter does not block, the
// old bytes leave at the old speed, and the next frame leaves at the new one.
TEST(SerialComm, SpeedChangeWithOutputQueuedReturnsAtOnceAndHoldsForTheNextFrame)
{
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    SerialComm comm;
    comm.setPortResolver([&](int) { return pty.path; });
    comm.SetSettings(QStringLiteral("9600,N,8,2"));
    comm.SetPortOpen(true);
    int drained = 0;
    QObject::connect(&comm, &SerialComm::OutputDrained, [&] { ++drained; });

    // 1 MiB that the far side does not read: most of it stays queued.
    QByteArray queued(1024 * 1024, '\0');
    // The running alphabet makes a lost, doubled or swapped block show up in the final comparison.
    for (qsizetype i = 0; i < queued.size(); ++i)
        queued[i] = char('a' + i % 26);
    comm.Output(queued);
    // Without a backlog the change would apply at once and the rest of the test would prove
    // nothing.
    ASSERT_GT(comm.OutBufferCount(), 0);

    // Waiting for the queue to drain would take some 20 minutes at 9600 baud: a change that
    // returns within the shared wait for an event, a twentieth of that, did not wait for it.
    QElapsedTimer clock;
    // 1,048,576 bytes of 11 bits at 9600 bits a second come to about 1,201 s.
    clock.start();
    comm.SetSettings(QStringLiteral("57600,N,8,2"));
    comm.SetSettings(QStringLiteral("115200,N,8,1")); // a second change before the first applied replaces it
    EXPECT_LT(clock.elapsed(), testsupport::kEventWaitMs);
    EXPECT_EQ(comm.Settings(), QStringLiteral("115200,N,8,1"));
    // The queued bytes still go out at the old speed.
    EXPECT_EQ(pty.lineSpeed(), speed_t(B9600));

    // No event loop runs between the two counts, so nothing can leave the queue and the sum is
    // exact: the frame adds its 12 bytes.
    const int before = comm.OutBufferCount();
    const QByteArray frame("\x02next frame\x03");
    comm.Output(frame);
    EXPECT_EQ(comm.OutBufferCount(), before + frame.size()); // held back, counted as queued

    QByteArray got;
    // B0 marks that the speed has not been sampled yet.
    speed_t frameSpeed = B0;
    bool frameTwoStopBits = true;
    ASSERT_TRUE(pumpUntil(
        [&] {
            got += pty.readMaster();
            // The first byte beyond the old queue belongs to the frame, so the line must already
            // have its new settings. They are sampled at that moment, once.
            if (frameSpeed == B0 && got.size() > queued.size()) {
                frameSpeed = pty.lineSpeed();
                frameTwoStopBits = pty.cflag() & CSTOPB;
            }
            return got.size() >= queued.size() + frame.size() && drained > 0;
        },
        testsupport::kEventWaitMs));
    EXPECT_EQ(got, queued + frame);
    // The frame written after the change went out under it.
    EXPECT_EQ(frameSpeed, speed_t(B115200));
    // The queue went out with 2 stop bits and the last change asked for 1, so CSTOPB has to be
    // clear by now.
    EXPECT_FALSE(frameTwoStopBits);
    EXPECT_EQ(comm.OutBufferCount(), 0);

    // With nothing queued a change is in force at once.
    comm.SetSettings(QStringLiteral("19200,N,8,2"));
    EXPECT_EQ(pty.lineSpeed(), speed_t(B19200));
}

TEST(SerialComm, WireTimeFollowsTheBytesAndTheSettingsTheyLeaveAt)
{
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    SerialComm comm;
    comm.setPortResolver([&](int) { return pty.path; });
    comm.SetSettings(QStringLiteral("9600,N,8,2"));
    comm.SetPortOpen(true);
    // With nothing written there is no time left on the wire.
    EXPECT_EQ(comm.OutputWireMs(), 0);
    // 96 bytes of 11 bits at 9600 baud: 110 ms; then 576 at 57600: 110 ms more.
    comm.Output(QByteArray(96, 'a'));
    // The change comes between two writes, so a single speed for the whole output would give a
    // wrong sum: all 672 bytes would take 770 ms at 9600 baud and about 128 ms at 57600.
    comm.SetSettings(QStringLiteral("57600,N,8,2"));
    comm.Output(QByteArray(576, 'b'));
    QByteArray got;
    ASSERT_TRUE(pumpUntil([&] {
        got += pty.readMaster();
        return got.size() == 672 && comm.OutBufferCount() == 0;
    }));
    // The pseudo-terminal took every byte at once; the line has not carried them yet.
    const int left = comm.OutputWireMs();
    // The full time is 220 ms, less what passed while the far side was reading. The lower bound
    // allows 70 ms for that; the upper one says that no byte is counted twice.
    EXPECT_GT(left, 150);
    EXPECT_LE(left, 220);
    // Closing drops the estimate along with the output.
    comm.SetPortOpen(false);
    EXPECT_EQ(comm.OutputWireMs(), 0);
}

// A regular file, a missing path and a character device that is no terminal all give the invalid
// port error and leave the port closed.
TEST(SerialComm, DevicesThatAreNoSerialPortsAreRefused)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    SerialComm comm;
    for (const QString& path : {plain, dir.filePath(QStringLiteral("missing")), QStringLiteral("/dev/null")}) {
        comm.setPortResolver([&](int) { return path; });
        EXPECT_EQ(testsupport::vbErrorNumber([&] { comm.SetPortOpen(true); }), commErrInvalidPort)
            << path.toStdString();
        EXPECT_FALSE(comm.PortOpen());
    }
}

// The loss of the line can be noticed by the reader or by a failing write. Whichever meets it
// first reports it, and the other must stay silent.
TEST(SerialComm, FarEndHangingUpIsOneLineFailureEvent)
{
    for (const bool writeFirst : {false, true}) {
        SCOPED_TRACE(writeFirst ? "met by a write" : "met by the reader");
        Pty pty;
        ASSERT_FALSE(pty.path.isEmpty());
        SerialComm comm;
        comm.setPortResolver([&](int) { return pty.path; });
        comm.SetPortOpen(true);
        int failures = 0;
        QObject::connect(&comm, &SerialComm::OnComm, [&] {
            if (comm.CommEvent() == comEventLineFailed)
                ++failures;
        });
        ::close(pty.master);
        ::close(pty.slave);
        // The destructor must not close these numbers again: by then they could belong to another
        // open file.
        pty.master = pty.slave = -1;
        if (writeFirst)
            comm.Output("lost");
        ASSERT_TRUE(pumpUntil([&] { return failures > 0; }));
        // A write after the failure must neither queue its bytes nor report the failure once more.
        comm.Output("more");
        // A second event would come through the event loop, so it gets ten short rounds to appear
        // before the count is checked.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(comm.OutBufferCount(), 0); // nothing waits for a line that is gone
    }
}
