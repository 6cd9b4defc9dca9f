// Pop-up menus: the Qt menu driven through its own event loop, and the double
// that the windows' tests use in its place.
#include "platform/forms/PopupMenu.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <functional>

using namespace forms;

namespace {

// File / Open, Save, -, Recent > (One, Two), Gone (disabled)
struct SampleMenu {
    // Owns the actions below, whose pointers are valid only as long as this struct lives.
    QMenu menu;
    QAction* open;
    QAction* save;
    QAction* one;
    QAction* gone;

    SampleMenu()
    {
        open = menu.addAction(QStringLiteral("&Open"));
        // The object name is the key by which the tests look an entry up; the caption is the
        // second way.
        open->setObjectName(QStringLiteral("mnuOpen"));
        save = menu.addAction(QStringLiteral("Save"));
        save->setObjectName(QStringLiteral("mnuSave"));
        save->setCheckable(true);
        save->setChecked(true);
        menu.addSeparator()->setObjectName(QStringLiteral("mnuBar"));
        QMenu* recent = menu.addMenu(QStringLiteral("Recent"));
        // A submenu appears in its parent as its menuAction(), so the key goes on that action and
        // not on the QMenu.
        recent->menuAction()->setObjectName(QStringLiteral("mnuRecent"));
        one = recent->addAction(QStringLiteral("One"));
        one->setObjectName(QStringLiteral("mnuOne"));
        gone = menu.addAction(QStringLiteral("Gone"));
        gone->setObjectName(QStringLiteral("mnuGone"));
        gone->setEnabled(false);
    }
};

// Runs a step on the open pop-up once its event loop is running; bounded.
void onPopup(std::function<void(QMenu*)> step, int attempts = 500)
{
    // PopupMenu() blocks while the menu is open, so the step has to be queued before the call and
    // then runs inside the menu's own loop. Each retry is a new zero timer, giving 501 looks with
    // the default of 500 attempts.
    QTimer::singleShot(0, [step = std::move(step), attempts]() mutable {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            step(menu);
            return;
        }
        if (attempts > 0) {
            onPopup(std::move(step), attempts - 1);
            return;
        }
        ADD_FAILURE() << "no pop-up menu appeared";
    });
}

} // namespace

TEST(PopupMenu, DescribesEntriesInOrderWithSubmenusFlattened)
{
    SampleMenu s;
    const MenuShown shown = describeMenu(s.menu, QPoint(5, 6));
    // Five entries of the menu itself, the separator included, and One from the submenu.
    // captions() without a key lists just the first five.
    ASSERT_EQ(shown.entries.size(), 6u);
    EXPECT_EQ(shown.captions(), (QStringList{"&Open", "Save", "-", "Recent", "Gone"}));
    EXPECT_EQ(shown.captions(QStringLiteral("mnuRecent")), QStringList{"One"});
    EXPECT_TRUE(shown.entries[2].separator);
    EXPECT_TRUE(shown.find(QStringLiteral("mnuRecent"))->submenu);
    EXPECT_EQ(shown.find(QStringLiteral("mnuOne"))->parentKey, QStringLiteral("mnuRecent"));
    EXPECT_TRUE(shown.find(QStringLiteral("mnuSave"))->checked);
    EXPECT_FALSE(shown.find(QStringLiteral("mnuGone"))->enabled);
    EXPECT_EQ(shown.position, QPoint(5, 6));
    EXPECT_EQ(shown.find(QStringLiteral("nothing")), nullptr);
}

TEST(PopupMenu, FindsActionsByKeyThenCaption)
{
    SampleMenu s;
    EXPECT_EQ(findMenuAction(s.menu, QStringLiteral("mnuOne")), s.one);
    // No key is called Open, so the caption decides, and it matches "&Open" without its mnemonic
    // mark.
    EXPECT_EQ(findMenuAction(s.menu, QStringLiteral("Open")), s.open);
    EXPECT_EQ(findMenuAction(s.menu, QString()), nullptr);
    EXPECT_EQ(findMenuAction(s.menu, QStringLiteral("mnuBar")), nullptr); // separators are never chosen
}

TEST(PopupMenu, DoubleChoosesScriptedKeysAndRecordsEachMenu)
{
    SampleMenu s;
    FakeMenu fake;
    // While this guard lives, PopupMenu() is answered by the double and no menu opens.
    ServiceGuard guard(fake);
    // Each call uses up one string, so the six here leave the seventh call without an answer.
    fake.script({QStringLiteral("mnuOne"), QStringLiteral("Save"), QString(), QStringLiteral("mnuGone"),
                 QStringLiteral("mnuRecent"), QStringLiteral("missing")});
    EXPECT_EQ(PopupMenu(s.menu, QPoint(1, 2)), s.one);
    EXPECT_EQ(PopupMenu(s.menu), s.save);
    EXPECT_EQ(PopupMenu(s.menu), nullptr); // dismissed
    EXPECT_EQ(PopupMenu(s.menu), nullptr); // disabled
    EXPECT_EQ(PopupMenu(s.menu), nullptr); // opens a submenu only
    EXPECT_EQ(PopupMenu(s.menu), nullptr); // not in the menu
    EXPECT_EQ(PopupMenu(s.menu), nullptr); // script used up
    ASSERT_EQ(fake.calls().size(), 7u);
    EXPECT_EQ(fake.calls()[0].chosen, QStringLiteral("mnuOne"));
    EXPECT_EQ(fake.calls()[0].menu.position, QPoint(1, 2));
    EXPECT_FALSE(fake.calls()[1].menu.position.has_value());
    // The entry was scripted by its caption, but the record holds its key.
    EXPECT_EQ(fake.calls()[1].chosen, QStringLiteral("mnuSave"));
    for (size_t i = 2; i < 7; ++i)
        EXPECT_TRUE(fake.calls()[i].chosen.isEmpty()) << i;
    // The call made after the script ran out is recorded with its full menu as well.
    EXPECT_EQ(fake.last().menu.entries.size(), 6u);
}

TEST(PopupMenu, QtMenuGivesTheTriggeredActionOrNullWhenClosed)
{
    SampleMenu s;
    // Capturing by reference works because the step runs within the PopupMenu() call below, while
    // the sample menu still exists.
    onPopup([&](QMenu* menu) {
        EXPECT_EQ(menu, &s.menu);
        // Return triggers the active entry, so one has to be made active before the key is sent.
        menu->setActiveAction(s.save);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    EXPECT_EQ(PopupMenu(s.menu, QPoint(10, 10)), s.save);

    // Closing without triggering anything stands for the user dismissing the menu, and must give
    // null even though an earlier call on the same menu chose an action.
    onPopup([](QMenu* menu) { menu->close(); });
    EXPECT_EQ(PopupMenu(s.menu, QPoint(10, 10)), nullptr);
}
