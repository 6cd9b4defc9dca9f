// After Edit > Delete Logo the work area is empty: each view, chosen from the
// View menu or from the view tool bar, shows no pane of the deleted logo and
// does what it does in the empty work area of a fresh start (the same ticks,
// buttons and messages), whether the logo was formatted or not.
#include "tests/studio/shell/PictureShellFixture.h"

#include "studio/shell/ToolStrip.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

namespace {

enum class View { Key, Fill, Combo };

struct Road {
    const char* name;
    View view;
    bool toolBar; // the view tool bar's button, else the View menu's item
};

class DeletedLogoViews : public PictureShellTest {
protected:
    // The six panes of the current element that are shown.
    static QStringList shownPanes(const frmStart& w)
    {
        const size_t e = size_t(w.state().CurrentLogo);
        const std::pair<const char*, forms::PictureBox*> panes[] = {
            {"Picture5", w.Picture5[e]},           {"PictKey", w.PictKey[e]},
            {"PictCombo", w.PictCombo[e]},         {"PictPixnew", w.PictPixnew[e]},
            {"PictPixnewKey", w.PictPixnewKey[e]}, {"PictPixnewCombo", w.PictPixnewCombo[e]}};
        QStringList shown;
        for (const auto& [name, pane] : panes)
            if (pane->surface().visible())
                shown << QLatin1String(name);
        return shown;
    }
    // The command as the user gives it; on the window of a fresh start (the
    // truth the deleted logo's window is held to) a menu item not yet enabled
    // is run all the same.
    static void choose(frmStart& w, const Road& road, bool fresh)
    {
        if (road.toolBar) {
            const int button = road.view == View::Key ? 8 : road.view == View::Fill ? 9 : 10;
            QToolButton* b = w.Toolbar1[1]->button(button);
            EXPECT_TRUE(b->isEnabled()) << road.name;
            b->click();
            return;
        }
        QAction* item = road.view == View::Key ? w.mnuKeyOnly : road.view == View::Fill ? w.mnuFillOnly : w.mnuKeyFill;
        const bool enabled = item->isEnabled();
        if (fresh)
            item->setEnabled(true);
        else
            EXPECT_TRUE(enabled) << road.name; // as the deleted logo left it
        item->trigger();
        item->setEnabled(enabled);
    }
    static QAction* tickOf(const frmStart& w, View v)
    {
        return v == View::Key ? w.mnuKeyOnly : v == View::Fill ? w.mnuFillOnly : w.mnuKeyFill;
    }
};

} // namespace

TEST_F(DeletedLogoViews, EveryViewOfADeletedLogoDoesWhatItDoesAtTheStart)
{
    put("File", "Standard", "0");
    const Road roads[] = {
        {"menu Key Only", View::Key, false},   {"menu Fill Only", View::Fill, false},
        {"menu Key Fill", View::Combo, false}, {"tool bar Key", View::Key, true},
        {"tool bar Fill", View::Fill, true},   {"tool bar Combo", View::Combo, true},
    };
    std::unique_ptr<frmStart> fresh;
    // What a view command did: the panes shown, the ticks, the buttons down, the messages.
    auto outcome = [&](frmStart& w, const Road& road) {
        box_.clear();
        choose(w, road, &w == fresh.get());
        QStringList seen = shownPanes(w);
        for (const View v : {View::Key, View::Fill, View::Combo})
            seen << QString::number(int(tickOf(w, v)->isChecked()));
        for (const int button : {8, 9, 10})
            seen << QString::number(int(w.Toolbar1[1]->value(button)));
        return seen + box_.texts();
    };
    for (const bool formatted : {false, true}) {
        fresh = start();
        auto w = start();
        ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(*w));
        ASSERT_TRUE(w->state().KeyLoaded);
        if (formatted) {
            w->sGrabHand[0]->setChecked(true);
            w->cbTrim->click();
            ASSERT_TRUE(w->state().LogoFormatted);
        }
        ASSERT_FALSE(shownPanes(*w).isEmpty());
        w->mnuDeleteLogo->trigger();
        ASSERT_EQ(shownPanes(*w).join(u','), QString());
        // Each road after each other one, so that every view follows every view.
        for (const Road& first : roads) {
            for (const Road& then : roads) {
                SCOPED_TRACE(std::string(formatted ? "formatted, " : "") + first.name + " then " + then.name);
                const QStringList atStart = outcome(*fresh, first) + outcome(*fresh, then);
                const QStringList afterDelete = outcome(*w, first) + outcome(*w, then);
                EXPECT_EQ(afterDelete.join(u'|'), atStart.join(u'|'));
                EXPECT_EQ(shownPanes(*w).join(u','), QString());
            }
        }
    }
}

// A logo loaded after the delete shows again in the view chosen.
TEST_F(DeletedLogoViews, ALogoLoadedAfterTheDeleteShowsAgain)
{
    put("File", "Standard", "0");
    auto w = start();
    ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(*w));
    w->mnuDeleteLogo->trigger();
    w->mnuKeyOnly->trigger();
    box_.clear();
    ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(*w));
    ASSERT_FALSE(shownPanes(*w).isEmpty());
    w->mnuKeyOnly->trigger();
    EXPECT_EQ(shownPanes(*w).join(u','), QStringLiteral("PictKey"));
    w->mnuKeyFill->trigger();
    EXPECT_EQ(shownPanes(*w).join(u','), QStringLiteral("PictCombo"));
    w->mnuFillOnly->trigger();
    EXPECT_EQ(shownPanes(*w).join(u','), QStringLiteral("Picture5"));
}
