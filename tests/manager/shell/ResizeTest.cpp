/*
 * Checks window scaling, the control window's remembered position and the folder helpers, each
 * against real Qt widgets or a temporary directory. The resize tests share one sample form and
 * work in two units: widgets are measured in pixels, while recorded sizes and the line and margin
 * properties are in twips, 15 to the pixel. Init has to come before FormResize, and the first
 * FormResize after it changes no control. The folder test puts fakes in place of the message box
 * and the dialogs, so nothing waits for a user.
 */
#include "library/clsOrvansRegistry.h"
#include "manager/shell/clsResize.h"
#include "manager/shell/frmControl.h"
#include "manager/shell/modFolderBrowse.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>

using manager::clsResize;

namespace {

// The form is declared first because the children take it as parent while the members are
// initialised; it also deletes them. Margin and line ends are dynamic properties, in twips.
struct Window {
    QWidget form;
    QLabel* label = new QLabel(&form);
    QTextEdit* text = new QTextEdit(&form);
    QWidget* line = new QWidget(&form);
    Window()
    {
        form.resize(600, 400);
        label->setGeometry(60, 40, 120, 20);
        text->setGeometry(0, 100, 300, 200);
        text->setProperty("RightMargin", 1500);
        line->setProperty("X1", 150);
        line->setProperty("Y1", 600);
        line->setProperty("X2", 4500);
        line->setProperty("Y2", 600);
    }
};

} // namespace

TEST(clsResize, ScalesControlsAfterTheFirstResize)
{
    Window w;
    clsResize resize;
    // With true the form keeps its 600 by 400 pixels, recorded as 9000 by 6000 twips.
    resize.Init(w.form, true);
    EXPECT_EQ(resize.recordedHeight(), 6000);
    EXPECT_EQ(resize.recordedWidth(), 9000);

    // The first resize after Init is left alone.
    w.form.resize(1200, 800);
    resize.FormResize(w.form);
    EXPECT_EQ(w.label->geometry(), QRect(60, 40, 120, 20));

    // Twice as wide; the height factor leaves 400 twips out.
    resize.FormResize(w.form);
    // 800 pixels are 12000 twips, so v = 11600 / 5600, about 2.07: the label's top goes from 40 to
    // 83 and its height from 20 to 41. Widths simply double.
    const double v = (12000.0 - 400) / (6000 - 400);
    EXPECT_EQ(w.label->geometry(), QRect(120, int(std::lround(40 * v)), 240, int(std::lround(20 * v))));
    EXPECT_EQ(w.text->property("RightMargin").toInt(), 3000);
    EXPECT_DOUBLE_EQ(w.line->property("X2").toDouble(), 9000);
    EXPECT_DOUBLE_EQ(w.line->property("Y1").toDouble(), 600 * v);
    EXPECT_FALSE(w.label->property("RightMargin").isValid()); // none added where there was none
}

TEST(clsResize, TooSmallSnapsBackToHalf)
{
    Window w;
    clsResize resize;
    resize.Init(w.form, true);
    // Uses up the ignored first call, so that the next one acts on the small size.
    resize.FormResize(w.form);
    w.form.resize(100, 50);
    resize.FormResize(w.form);
    EXPECT_EQ(w.form.size(), QSize(300, 200));
    EXPECT_EQ(w.label->width(), 60);
}

TEST(clsResize, InitScalesTheWindowFromTheDesignScreen)
{
    Window w;
    clsResize resize;
    resize.Init(w.form);
    const QSize screen = w.form.screen()->geometry().size();
    // The design screen is 9690 by 7290 twips; a screen 1292 pixels wide is 19380 twips, which
    // would double the width to 1200.
    EXPECT_EQ(w.form.width(), int(std::lround(600.0 * screen.width() * 15 / 9690)));
    EXPECT_EQ(w.form.height(), int(std::lround(400.0 * screen.height() * 15 / 7290)));
}

TEST(frmControl, RestoresAndKeepsItsPosition)
{
    // Deletes the whole directory, so the variable must name a disposable one. A position left
    // from before would replace the defaults expected below.
    QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).removeRecursively();
    orvanetalun::clsOrvansRegistry settings;
    settings.setAppName(QStringLiteral("Orvane TALUN Vova"));
    {
        frmControl control(settings);
        control.Form_Load();
        EXPECT_EQ(control.geometry(), QRect(7, 4, 166, 783));
        control.setGeometry(30, 45, 150, 600);
        control.close();
    }
    // 30 pixels from the left are stored as 450 twips, and 600 high as 9000.
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Settings"), QStringLiteral("ControlLeft")), QStringLiteral("450"));
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Settings"), QStringLiteral("ControlHeight")), QStringLiteral("9000"));

    frmControl control(settings);
    control.Form_Load();
    EXPECT_EQ(control.geometry(), QRect(30, 45, 150, 600));
    control.show();
    // Closing while minimised must not store the geometry: the left edge stays 450, not 0.
    control.showMinimized();
    control.setGeometry(0, 0, 10, 10);
    control.close();
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Settings"), QStringLiteral("ControlLeft")), QStringLiteral("450"));
}

TEST(FolderBrowse, MakesOneLevelAndBrowsesThroughTheDialog)
{
    forms::FakeMessageBox box;
    forms::ServiceGuard boxGuard(box);
    QTemporaryDir dir;
    manager::CreateFolderIfMissing(dir.path());
    manager::CreateFolderIfMissing(dir.filePath(QStringLiteral("Temp")));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Temp"))).isDir());
    EXPECT_TRUE(box.calls().empty());
    // Only the last level is created; with "a" absent the call fails and shows the message.
    manager::CreateFolderIfMissing(dir.filePath(QStringLiteral("a/b")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a"))));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Unable to create the temporary folder.")});

    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard dialogsGuard(dialogs);
    dialogs.answerFolder(dir.filePath(QStringLiteral("Temp")));
    EXPECT_EQ(manager::BrowseForFolder(nullptr, QStringLiteral("Temporary Files Folder"), dir.path()),
              dir.filePath(QStringLiteral("Temp")));
    // The one scripted answer is spent, so this request counts as cancelled and gives an empty
    // path.
    EXPECT_EQ(manager::BrowseForFolder(nullptr, QStringLiteral("Again"), dir.path()), QString());
    ASSERT_EQ(dialogs.folderRequests().size(), 2u);
    EXPECT_EQ(dialogs.folderRequests()[0].startFolder, dir.path());
}
