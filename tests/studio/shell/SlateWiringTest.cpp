// The slate editor's buttons and menu items on the main window.
#include "tests/studio/shell/ShellFixture.h"

#include "studio/shell/StatusPanels.h"
#include "studio/slate/SlateFile.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

// Menu items and buttons of the slate editor are triggered on a started window, and the results
// are read from the settings store, the state and the file on disk. The save prompt is stored
// inverted: unticking the item writes "1" and ticking it writes "0". The first window must be
// closed and released before the second starts, so that the tick seen there can come only from the
// store.
TEST_F(ShellTest, SlateBackgroundAndSavePromptMenus)
{
    auto w = start();
    w->selectView(1);
    ASSERT_TRUE(w->mnuSBack->isEnabled());
    EXPECT_FALSE(w->mnuSBack->isChecked());
    w->mnuSBack->trigger();
    EXPECT_TRUE(w->mnuSBack->isChecked());
    w->mnuSBack->trigger();
    EXPECT_FALSE(w->mnuSBack->isChecked());

    ASSERT_TRUE(w->mnuSaveSlate->isChecked());
    w->mnuSaveSlate->trigger();
    EXPECT_FALSE(w->mnuSaveSlate->isChecked());
    EXPECT_EQ(get("Slate", "mPrompt"), "1");
    w->close();
    w.reset();
    // The start-up reads the same value back (it asks for "mprompt").
    auto again = start();
    EXPECT_FALSE(again->mnuSaveSlate->isChecked());
    again->mnuSaveSlate->trigger();
    EXPECT_EQ(get("Slate", "mprompt"), "0");
}

TEST_F(ShellTest, SlateSaveAndGetThroughTheButtons)
{
    forms::FakeCommonDialogs dialogs;
    // Declared after the dialogs it refers to, so it is destroyed before them.
    forms::ServiceGuard<forms::CommonDialogService> guard(dialogs);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Promo.ovv"));
    auto w = start();
    w->selectView(1);
    StudioState& s = w->state();
    SlateObject o;
    o.Layer = 1;
    o.FontName = QStringLiteral("DejaVu Sans");
    o.PointSize = 12;
    o.Text = QStringLiteral("Promo");
    o.Align = QStringLiteral("Left");
    s.SlateObjects = {SlateObject{}, o};
    dialogs.answerFile(file);
    w->bSaveSlate->click();
    ASSERT_TRUE(testsupport::readFile(file).startsWith("OVSL"));
    EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Slate File Saved"));
    // The state keeps the bare name, without the folder and the .ovv ending.
    EXPECT_EQ(s.CurrentFilePath, QStringLiteral("Promo"));

    // Emptying the slate first proves that the text found later came from the file; -1 stands for
    // no current object.
    w->bNewSlate->click();
    EXPECT_EQ(s.SlateObjects.size(), 1u);
    EXPECT_EQ(s.CurSlateObject, -1);

    dialogs.answerFile(file);
    w->bGetSlate->click();
    ASSERT_EQ(s.SlateObjects.size(), 2u);
    EXPECT_EQ(s.SlateObjects[1].Text, QStringLiteral("Promo"));
    EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Slate Retrieved"));
    EXPECT_TRUE(box_.calls().empty());
}
