/*
 * Checks through a recording double that openDocument() passes a path to the installed opener and
 * returns its answer, while an empty path is refused before it gets there: three calls leave two
 * records.
 */
#include "platform/shell/DocumentOpener.h"
#include "tests/support/platform/shell/ShellTestDoubles.h"

#include <gtest/gtest.h>

TEST(DocumentOpener, GoesToTheInstalledOpenerAndRefusesAnEmptyPath)
{
    shell::RecordingDocumentOpener opener;
    forms::ServiceGuard guard(opener);
    EXPECT_TRUE(shell::openDocument(QStringLiteral("/data/DailyLogs/12-15-2026.log")));
    EXPECT_FALSE(shell::openDocument(QString()));
    opener.setAnswer(false);
    EXPECT_FALSE(shell::openDocument(QStringLiteral("/data/missing.log")));
    EXPECT_EQ(opener.opened(),
              (QStringList{QStringLiteral("/data/DailyLogs/12-15-2026.log"), QStringLiteral("/data/missing.log")}));
}
