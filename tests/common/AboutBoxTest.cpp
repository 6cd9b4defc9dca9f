#include "common/frmAbout.h"

#include "tests/support/platform/forms/FormsTestDoubles.h"
#include "tests/support/platform/shell/ProgramRunnerDouble.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

AboutTexts texts()
{
    AboutTexts t;
    t.title = QStringLiteral("Tessaline");
    t.major = 2;
    t.minor = 10;
    t.revision = 0;
    t.description = QStringLiteral("description");
    t.disclaimer = QStringLiteral("disclaimer");
    return t;
}

} // namespace

TEST(frmAbout, ShowsTheProgramsTexts)
{
    frmAbout about(texts(), QString());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Tessaline"));
    EXPECT_EQ(about.lblTitle->text(), QStringLiteral("Tessaline"));
    // A revision of 0 is shown; the text starts with a blank.
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral(" Release 2.10.0"));
    EXPECT_EQ(about.lblDescription->text(), QStringLiteral("description"));
    EXPECT_EQ(about.lblDisclaimer->text(), QStringLiteral("disclaimer"));
    EXPECT_EQ(about.cmdSysInfo->text(), QStringLiteral("&System Info..."));
}

TEST(frmAbout, SystemInfoRunsTheConfiguredProgram)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("sysinfo"));
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // None configured, or one that is not there: the button is off.
    EXPECT_FALSE(frmAbout(texts(), QString()).cmdSysInfo->isEnabled());
    EXPECT_FALSE(frmAbout(texts(), dir.filePath(QStringLiteral("missing"))).cmdSysInfo->isEnabled());
    EXPECT_FALSE(frmAbout(texts(), QStringLiteral("no-such-program-anywhere")).cmdSysInfo->isEnabled());

    shell::RecordingProgramRunner runner;
    forms::ServiceGuard runnerGuard(runner);
    frmAbout about(texts(), program);
    ASSERT_TRUE(about.cmdSysInfo->isEnabled());
    about.cmdSysInfo->click();
    ASSERT_EQ(runner.starts().size(), 1u);
    EXPECT_EQ(runner.starts()[0].program, program);
    EXPECT_TRUE(runner.starts()[0].arguments.isEmpty());

    // A program that does not start: the one message, and the box stays.
    forms::FakeMessageBox box;
    forms::ServiceGuard guard(box);
    runner.setAnswer(false);
    about.show();
    about.cmdSysInfo->click();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("System Information Is Unavailable At This Time")});
    EXPECT_TRUE(about.isVisible());
    about.cmdOK->click();
    EXPECT_FALSE(about.isVisible());
}
