/*
 * Sets up a temporary data folder, a unit emulator behind a pseudo-terminal and the real link,
 * transfer and send command, joined so that a press of Send can run through to the emulator. SetUp
 * works in dependency order: the emulator's terminal has to exist before COM1 is pointed at it,
 * and the link before the transfer and send command that take references to it. A test then calls
 * pump to run the timers until its condition holds.
 */
#pragma once
// A whole serial send as the main window runs it (send command, transfer
// start, driver) over a pseudo-terminal to the unit emulator.
#include "studio/link/SendCommand.h"
#include "tests/studio/link/LinkTestSupport.h"
#include "tests/studio/link/NetLinkTestSupport.h"
#include "tests/studio/link/TransferTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace transfertest {

// Bytes with the link's special bytes among them.
inline QByteArray logoData(int size)
{
    QByteArray d(size, '\0');
    // The step of 37 is odd, so 256 bytes in a row take each value once before the pattern
    // repeats: 11, 48, 85 and so on.
    for (int i = 0; i < size; ++i)
        d[i] = char((i * 37 + 11) & 0xFF);
    return d;
}

class PtySendFixture : public ::testing::Test {
protected:
    explicit PtySendFixture(unitlink::LinkTimers t) : timers(std::move(t)), guard(box) {}

    void SetUp() override
    {
        using namespace unitlink;
        QString error;
        ASSERT_TRUE(unit.open(&error)) << error.toStdString();
        ASSERT_TRUE(dir.isValid());
        state.AppDataFolder = dir.path();
        linktest::pointCom1AtPty(state, unit.slavePath());
        link = std::make_unique<UnitLink>(state, comm, timers, view);
        link->InitLink();
        ASSERT_EQ(link->ListComPorts(), QStringLiteral("1,"));
        // What portreset restores at start-up.
        linktest::useStartupPortSettings(state);
        transfer = std::make_unique<LogoTransfer>(state, *link, timers, view, remote, host, progress, nullptr);
        link->setHooks(
            LinkHooks{nullptr, nullptr, [this](quint8 h, quint8 l, quint8 w) { transfer->TransferLogo(h, l, w); }});
        send = std::make_unique<SendCommand>(state, *link, view, remote, *transfer);
        useLogo(file);
        state.CurrentFilePath = QStringLiteral("LOGO1.OVL");
        state.LogoFileLoaded = true;
    }

    // The logo file the send reads.
    void useLogo(const QByteArray& bytes)
    {
        // Kept as well as written, so a test can compare what the emulator got with it. Truncate
        // lets a test call this again with a shorter logo and leave no old tail.
        file = bytes;
        QFile f(dir.filePath(QStringLiteral("LOGO1.OVL")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
        remote.dialogFileName = f.fileName();
    }

    bool pump(const std::function<bool()>& cond, int ms = testsupport::kEventWaitMs)
    {
        return linktest::pumpUntil(timers, cond, ms);
    }

    QTemporaryDir dir;
    emu::UnitEmulator unit;
    serial::SerialComm comm;
    StudioState state;
    unitlink::LinkTimers timers;
    linktest::FakeLinkView view;
    netlinktest::FakeRemoteView remote;
    FakeHost host;
    FakeProgress progress;
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard;
    // Built in SetUp, not in the constructor, because they need the open terminal. Members are
    // destroyed in reverse order, so send goes first, then transfer, then link, and only then the
    // objects they refer to.
    std::unique_ptr<unitlink::UnitLink> link;
    std::unique_ptr<unitlink::LogoTransfer> transfer;
    std::unique_ptr<unitlink::SendCommand> send;
    QByteArray file = logoData(1000);
};

} // namespace transfertest
