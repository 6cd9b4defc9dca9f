// Closing the link.
#include "tests/studio/link/LinkTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

using namespace linktest;
using namespace unitlink;

// The fixture has built the link but opened no port, so every step of CloseLink runs here with
// nothing to shut down.
TEST_F(LinkFixture, CloseWithNothingOpen)
{
    // Set to disabled first, so the check further down passes only if CloseLink enables the window
    // itself.
    view.mainEnabled = false;
    link->CloseLink(CloseReason::Cancelled);
    EXPECT_EQ(link->protocol().LinkState, 4);
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 8"));
    EXPECT_EQ(view.statusImage, 4);
    EXPECT_TRUE(view.mainEnabled);
    EXPECT_TRUE(box.calls().empty());
    EXPECT_EQ(link->protocol().CheckMode, QStringLiteral("None"));
    // A sequenced send toggles this value before it builds the frame, so after a close the next
    // such packet would carry 0.
    EXPECT_EQ(link->protocol().TxSequence, 1);
    // No Open Port yet: the empty settings text is refused and the rest still runs.
    EXPECT_EQ(comm.Settings(), QStringLiteral("9600,N,8,1"));
}

// Everything that CloseLink must undo is first put in its opposite state; otherwise the checks at
// the end would pass on values that had never changed.
TEST_F(LinkFixture, CloseResetsTheLinkAndStopsEveryTimer)
{
    openPort();
    sequenced();
    link->protocol().LinkUp = true;
    link->protocol().RetryCount = 4;
    std::vector<SendOutcome> outcomes;
    // This packet is still waiting for its acknowledgement when the link closes, so its callback
    // is the one that must hear about the cancellation.
    link->SendPacket(hex("41"), PacketKindData, [&](SendOutcome o) { outcomes.push_back(o); });
    for (LinkTimer* t : timers.all())
        t->start();
    auto file = std::make_shared<QBuffer>();
    file->open(QIODevice::ReadOnly);
    // The test keeps its own shared pointer, so it can still ask whether the file was closed after
    // the link has dropped its reference.
    link->protocol().SharedFileNumber = file;
    comm.SetSettings(QStringLiteral("57600,n,8,2"));

    link->CloseLink(CloseReason::RetransmissionFailed);
    for (LinkTimer* t : timers.all())
        EXPECT_FALSE(t->isActive());
    EXPECT_FALSE(comm.PortOpen());
    // The text is rebuilt from the stored parts, 9600 + ",N," + "8,2", and replaces the 57600
    // setting made above.
    EXPECT_EQ(comm.Settings(), QStringLiteral("9600,N,8,2"));
    EXPECT_FALSE(link->protocol().ProtocolFlag);
    EXPECT_FALSE(link->protocol().CrcSwitchDone);
    EXPECT_FALSE(link->protocol().IdentSent);
    EXPECT_FALSE(link->protocol().LinkUp);
    EXPECT_TRUE(state.CanRunFlag);
    EXPECT_FALSE(link->protocol().SendBusy);
    EXPECT_EQ(link->protocol().RetryCount, 0);
    EXPECT_FALSE(file->isOpen());
    EXPECT_FALSE(link->protocol().SharedFileNumber);
    // Comparing the whole list also proves that the callback ran exactly once.
    EXPECT_EQ(outcomes, std::vector<SendOutcome>{SendOutcome::Cancelled});
    EXPECT_FALSE(link->AckOutstanding());
}

TEST_F(LinkFixture, UnconfirmedTransferMessages)
{
    for (CloseReason reason :
         {CloseReason::NotConfirmed, CloseReason::UsbShortWrite, CloseReason::RetransmissionFailed}) {
        // The same box serves all three rounds, so it is emptied to make the count and the last
        // call belong to this reason.
        box.clear();
        link->CloseLink(reason);
        if (reason == CloseReason::RetransmissionFailed) {
            EXPECT_TRUE(box.calls().empty());
            continue;
        }
        ASSERT_EQ(box.calls().size(), 1u);
        // The text ends with the numeric value of the reason, so changing the numbering of
        // CloseReason changes what the user reads.
        EXPECT_EQ(box.last().request.text,
                  QStringLiteral("Logo Transfer not confirmed, Please resend logo. If problems persist, try transfer "
                                 "at slower speed ")
                      + QString::number(qint16(reason)));
    }
}

TEST_F(LinkFixture, UsbDeviceIsClosedOnlyInUsbMode)
{
    link->protocol().UsbHandle = 5;
    // OverDrive is not ticked yet, so the handle 5 has to survive this close untouched.
    link->CloseLink(CloseReason::Cancelled);
    EXPECT_TRUE(usb.closed.isEmpty());
    EXPECT_EQ(link->protocol().UsbHandle, 5);
    view.checked[LinkMenu::OverDrive] = true;
    usb.closeResult = 1;
    link->CloseLink(CloseReason::Cancelled);
    EXPECT_EQ(usb.closed, QList<qint32>{5});
    // The return value of CloseUSB lands in UsbBytesWritten, which is why the fake is told to
    // return 1 and not its default 0.
    EXPECT_EQ(link->protocol().UsbBytesWritten, 1);
    EXPECT_EQ(link->protocol().UsbHandle, 0);
    link->CloseLink(CloseReason::Cancelled); // already closed
    EXPECT_EQ(usb.closed.size(), 1);
}

TEST_F(LinkFixture, PacketLogGainsTheReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.bin"));
    ASSERT_TRUE(link->packetLog().open(path));
    link->CloseLink(CloseReason::DeviceRemoved);
    link->CloseLink(CloseReason::LinkLost); // log closed: nothing more
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file is compared, so a header, a second reason or any other extra byte would fail
    // here.
    EXPECT_EQ(f.readAll(), hex("15 00"));
}

TEST_F(LinkFixture, PacketLogRefusesASymbolicLink)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString linkPath = dir.filePath(QStringLiteral("log.bin"));
    // The target is never created, so the link points at nothing; an open that followed it would
    // create the target, which the last check rules out.
    ASSERT_TRUE(QFile::link(target, linkPath));
    EXPECT_FALSE(link->packetLog().open(linkPath));
    EXPECT_FALSE(QFile::exists(target));
}
