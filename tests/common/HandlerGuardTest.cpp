// The catch-and-log wrapper of the programs' event handlers.
#include "common/HandlerGuard.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

namespace {

QStringList* g_log = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (g_log)
        g_log->append(text);
}

QStringList logOf(const QString& program, void (*body)())
{
    QStringList log;
    g_log = &log;
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    guardedHandler(program, body);
    qInstallMessageHandler(previous);
    g_log = nullptr;
    return log;
}

} // namespace

TEST(HandlerGuardTest, FailuresStayInsideAndAreLoggedUnderTheProgramName)
{
    EXPECT_EQ(logOf(QStringLiteral("Tessaline"),
                    [] { throw vb::VbError(53, QStringLiteral("Load"), QStringLiteral("File not found")); }),
              QStringList{QStringLiteral("Tessaline: Load error 53 File not found")});
    EXPECT_EQ(logOf(QStringLiteral("TalunVova"), [] { throw std::runtime_error("disk full"); }),
              QStringList{QStringLiteral("TalunVova: disk full")});
    EXPECT_TRUE(logOf(QStringLiteral("Tessaline"), [] {}).isEmpty());
}
