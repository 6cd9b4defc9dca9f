#pragma once
// The parent case of a test of windows under a window manager.
#include "tests/support/EventWait.h"
#include "tests/support/MapWatch.h"
#include "tests/support/TestSupport.h"

#include <QString>

#include <gtest/gtest.h>

namespace testsupport {

// Runs the cases of filter again under openbox at each of screenSizes(), with marker set in
// their environment (runUnderWindowManager), each within limitMs, and expects each to pass.
// Skipped in the run under the window manager itself, and where Xvfb or openbox is missing.
inline void expectPassesUnderWindowManager(const QString& filter, const char* marker, int limitMs = 2 * kEventWaitMs)
{
    if (qEnvironmentVariableIsSet(marker))
        GTEST_SKIP() << "the run under the window manager";
    if (!mapwatch::windowManagerInstalled())
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    for (const QSize& size : screenSizes()) {
        SCOPED_TRACE(size.height());
        bool passed = false;
        const QString out = mapwatch::runUnderWindowManager(size, filter, marker, limitMs, &passed);
        EXPECT_TRUE(passed) << out.toStdString();
    }
}

} // namespace testsupport
