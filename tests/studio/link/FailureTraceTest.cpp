// A failure the link keeps from the user leaves one debug line in its category, and no secret.
#include "studio/link/FtpRemoteSend.h"
#include "tests/studio/link/NetLinkTestSupport.h"

#include "platform/serial/SerialComm.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"
#include "tests/support/platform/serial/FakeSerialDevice.h"

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

using namespace netlinktest;
using unitlink::FtpRemoteSend;
using unitlink::ManualLinkTimer;

namespace {

// Runs a unit check whose login must fail, and shows that the failure is traced in the link's
// category, that no captured message holds the password, and that no message box appears. While a
// CaptureLog lives, Qt hands each message to capture(), which appends it to the vector that sink
// points to. There is one sink, so only one CaptureLog may live at a time.
struct Captured {
    QString category;
    QtMsgType type;
    QString text;
};

// Qt's message handler is a plain function without user data, so it finds its collector through
// this pointer.
std::vector<Captured>* sink = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (sink)
        sink->push_back({QString::fromLatin1(context.category ? context.category : ""), type, text});
}

// Collects every message while it lives, with the studio's debug output switched on.
class CaptureLog {
public:
    CaptureLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("orvane.*.debug=true"));
        // Set before the handler is installed, and cleared only after the old handler is back, so
        // capture() has a target for as long as it is installed.
        sink = &lines;
        previous_ = qInstallMessageHandler(capture);
    }
    ~CaptureLog()
    {
        qInstallMessageHandler(previous_);
        sink = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList in(const char* category) const
    {
        QStringList out;
        for (const auto& l : lines)
            if (l.category == QLatin1String(category))
                out << l.text;
        return out;
    }
    std::vector<Captured> lines;

private:
    QtMessageHandler previous_ = nullptr;
};

} // namespace

TEST(FailureTrace, RefusedLoginIsTracedWithoutThePassword)
{
    StudioState state;
    state.SettingsRegistry = privateSettings();
    serial::SerialComm comm(std::make_unique<serial::FakeSerialDevice>());
    FakeMainView view;
    FakeRemoteView remote;
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard(box);
    unitlink::LinkSettings settings{state, comm, view, remote};
    // settings is built from remote, so the link back can only be set afterwards.
    remote.settings = &settings;
    FtpRemoteSend send(state, settings, view, remote, std::make_unique<ManualLinkTimer>(FtpRemoteSend::CheckInterval));

    // The client refuses a password holding a line break, so the login throws and the check keeps it quiet.
    const QString secret = QStringLiteral("unit-secret\r\nPASS hidden");
    state.SettingsRegistry->SaveSetting(QStringLiteral("File"), FtpRemoteSend::PasswordKey, secret);

    CaptureLog log;
    send.StartUnitCheck(QStringLiteral("127.0.0.1"), [] {});
    // The timer is a manual one, so the test makes the tick itself.
    send.CheckHWTimer_Timer();

    const QStringList traced = log.in("orvane.studio.link");
    ASSERT_FALSE(traced.isEmpty());
    EXPECT_TRUE(traced.first().contains(QLatin1String("FtpRemoteSend::StartUnitCheck: Login failed")))
        << traced.first().toStdString();
    // Checks messages of all categories, and both halves of the password, since either could
    // appear without the other.
    for (const auto& l : log.lines) {
        EXPECT_FALSE(l.text.contains(QLatin1String("unit-secret"))) << l.text.toStdString();
        EXPECT_FALSE(l.text.contains(QLatin1String("PASS"))) << l.text.toStdString();
    }
    EXPECT_TRUE(box.calls().empty());
}
