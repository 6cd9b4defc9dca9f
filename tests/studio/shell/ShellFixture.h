#pragma once
// A main window started on a settings tree of the test's own making.
#include "studio/link/FtpRemoteSend.h"
#include "studio/link/LinkTimer.h"
#include "studio/shell/frmStart.h"
#include "studio/slatewizard/frmSlate.h"

#include "library/clsOrvansRegistry.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QTextEdit>

#include <memory>

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane")).removeRecursively();
        store_.setAppName(QStringLiteral("Tessaline"));
        // The start-up probes the serial ports: keep it off the machine's own.
        for (int n = 1; n <= 4; ++n)
            store_.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM%1").arg(n),
                               QStringLiteral("/nonexistent/com"));
    }

    void put(const char* section, const char* key, const char* value)
    {
        store_.SaveSetting(QLatin1String(section), QLatin1String(key), QLatin1String(value));
    }
    QString get(const char* section, const char* key) const
    {
        return store_.GetSetting(QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"));
    }

    std::unique_ptr<frmStart> start()
    {
        auto w = std::make_unique<frmStart>();
        w->Form_Load();
        if (!w->unloaded()) {
            w->show();
            w->finishStart();
        }
        return w;
    }

    // The FTP send's unit check of w on a timer the test holds: the unit's greeting ends it (or the
    // test's fire()), however late a busy machine serves a unit in another process.
    static unitlink::ManualLinkTimer& holdUnitCheck(frmStart& w)
    {
        auto timer = std::make_unique<unitlink::ManualLinkTimer>(unitlink::FtpRemoteSend::CheckInterval);
        unitlink::ManualLinkTimer& held = *timer;
        EXPECT_TRUE(w.ftpRemoteSend().setCheckTimer(std::move(timer)));
        return held;
    }

    // The serial port check of w (the 5 s connection attempts' timer) held by the test: a serial
    // unit's answers, not that timer, end a send, however late a busy machine serves a unit in
    // another process. It expires only at the test's fire().
    static unitlink::ManualLinkTimer& holdPortCheck(frmStart& w)
    {
        return unitlink::LinkTimers::holdByHand(w.linkTimers().timeComCon);
    }

    // Create-A-Slate through the wizard: box 1 of the grid, the text, then Done.
    static frmSlate* wizardSlate(frmStart& w, const QString& text)
    {
        w.mnuSlate->trigger();
        auto* wizard = qobject_cast<frmSlate*>(w.windows[QStringLiteral("frmSlate")].data());
        if (!wizard)
            return nullptr;
        wizard->pPreview_MouseDown(1, 0, 100, 100); // box 1
        wizard->bNext_Click();
        wizard->rtEnter->setPlainText(text);
        wizard->bCancel_Click(); // Done
        return wizard;
    }

    // A PNG of one colour of that size, written by ImageMagick; empty when it is not installed.
    static QString flatPicture(const QString& path, const QSize& size)
    {
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        const QStringList args{QStringLiteral("-size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                               QStringLiteral("xc:rgb(20,120,220)"), QStringLiteral("PNG24:") + path};
        return !convert.isEmpty() && QProcess::execute(convert, args) == 0 ? path : QString();
    }

    orvanetalun::clsOrvansRegistry store_;
    forms::FakeMessageBox box_;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard_{box_};
};
