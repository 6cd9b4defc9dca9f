#pragma once
// A main window started on a settings tree of the test's own making.
#include "studio/shell/frmStart.h"

#include "library/clsOrvansRegistry.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QDir>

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

    orvanetalun::clsOrvansRegistry store_;
    forms::FakeMessageBox box_;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard_{box_};
};
