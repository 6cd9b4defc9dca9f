// The start-up's page cycle: every page but Animation is set up once and the stored page shown
// last, while only the pages the user can see are shown and laid out.
#include "tests/studio/shell/ShellFixture.h"

#include "library/clsFontManager.h"
#include "studio/clocks/frmAnalogClock.h"
#include "studio/shell/StudioIcons.h"
#include "studio/shell/ToolStrip.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The page frames and the analog clock window that were shown (a Show event) while it was
// installed.
class ShownWidgets : public QObject {
public:
    ShownWidgets() { qApp->installEventFilter(this); }
    ~ShownWidgets() override { qApp->removeEventFilter(this); }
    std::set<QString> frames;
    std::set<QString> windows;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        const QString name = watched->objectName();
        if (name.startsWith(QLatin1String("fdisplay(")))
            frames.insert(name);
        else if (name == QLatin1String("frmAnalogClock"))
            windows.insert(name);
        return false;
    }
};

// What a user can see and use of the window, widget by widget (windows of its own and what
// hidden controls hold left out),
// with the page state: equal for two roads to the same page.
void snapshotOf(const QWidget& widget, const QString& path, std::vector<std::string>& out)
{
    // What a hidden control holds, and where it stands, is laid out when it is shown.
    if (widget.isHidden()) {
        out.push_back((path + QStringLiteral(" hidden")).toStdString());
        return;
    }
    out.push_back(QStringLiteral("%1 hidden=%2 enabled=%3 %4,%5 %6x%7")
                      .arg(path)
                      .arg(widget.isHidden())
                      .arg(widget.isEnabled())
                      .arg(widget.x())
                      .arg(widget.y())
                      .arg(widget.width())
                      .arg(widget.height())
                      .toStdString());
    int i = 0;
    for (const QWidget* child : widget.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            snapshotOf(*child, path + u'/' + child->objectName() + u'#' + QString::number(i), out);
        ++i;
    }
}

std::vector<std::string> snapshot(const frmStart& w)
{
    std::vector<std::string> out;
    snapshotOf(w, QStringLiteral("frmStart"), out);
    for (const QAction* a : w.findChildren<QAction*>())
        out.push_back(QStringLiteral("action %1 enabled=%2 checked=%3 visible=%4")
                          .arg(a->objectName())
                          .arg(a->isEnabled())
                          .arg(a->isChecked())
                          .arg(a->isVisible())
                          .toStdString());
    const StudioState& s = w.state();
    out.push_back(QStringLiteral("page %1 standard %2 choices %3%4%5%6 optimize %7")
                      .arg(s.CurrentPage)
                      .arg(s.VideoStandard)
                      .arg(s.TextChoosen[0])
                      .arg(s.TextChoosen[1])
                      .arg(s.ACLKChoosen)
                      .arg(s.DateChoosen)
                      .arg(s.OptimizeAnimation)
                      .toStdString());
    return out;
}

// The entries that differ between two snapshots, the first few.
std::vector<std::string> differences(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < std::max(a.size(), b.size()) && out.size() < 6; ++i) {
        const std::string x = i < a.size() ? a[i] : "(none)";
        const std::string y = i < b.size() ? b[i] : "(none)";
        if (x != y) {
            std::string pair = x;
            pair += "  /  ";
            pair += y;
            out.push_back(std::move(pair));
        }
    }
    return out;
}

struct StoredPage {
    const char* page;
    std::set<QString> frames;  // the page frames shown by the start
    std::set<QString> windows; // the clock window, shown with its page (the clock box is ticked)
};

const StoredPage kStoredPages[] = {
    {"0", {QStringLiteral("fdisplay(3)")}, {}},
    {"1", {QStringLiteral("fdisplay(3)"), QStringLiteral("fdisplay(2)")}, {}},
    {"2", {QStringLiteral("fdisplay(3)"), QStringLiteral("fdisplay(1)")}, {}},
    {"3", {QStringLiteral("fdisplay(3)"), QStringLiteral("fdisplay(0)")}, {}},
    {"4", {QStringLiteral("fdisplay(3)")}, {QStringLiteral("frmAnalogClock")}},
};

} // namespace

// The start shows the Logo page's frame and the stored page's, no other, and a window only for
// the page it shows: a page shown is laid out, a window shown is painted, and what the start
// only sets up is never seen. The analog clock window of the Temperature && Clocks page is loaded
// only when that page is the one shown (with the clock it keeps and the font catalogue its lists
// read); on the way its page's choices are stored all the same.
TEST_F(ShellTest, TheStartShowsOnlyTheLogoPageAndTheStoredOne)
{
    for (const StoredPage& c : kStoredPages) {
        SCOPED_TRACE(c.page);
        put("File", "Page", c.page);
        ShownWidgets shown;
        auto w = start();
        QApplication::processEvents();
        EXPECT_EQ(shown.frames, c.frames);
        EXPECT_EQ(shown.windows, c.windows);
        const bool clockPage = !c.windows.empty();
        EXPECT_EQ(static_cast<bool>(w->state().AnalogClock), clockPage);
        ASSERT_TRUE(w->state().FontManager);
        EXPECT_EQ(w->state().FontManager->FontsPending(), !clockPage);
        EXPECT_EQ(get("ACLK", "ACLKChoosen"), QStringLiteral("1"));
    }
}

// A second road to the same window: the start's page selections made again after it, every
// switch whole, leave the window as the start left it, on each stored page. (In the 7200 series
// the start's last step takes the Temperature && Clocks page away, so that road is not the same.)
TEST_F(ShellTest, TheStartLeavesThePagesAsTheWholeCycleMadeAgain)
{
    for (const char* series : {"7300"}) {
        for (const StoredPage& c : kStoredPages) {
            SCOPED_TRACE(std::string(series) + " page " + c.page);
            put("Settings", "Platform", series);
            put("File", "Page", c.page);
            auto w = start();
            w->resize(1366, 740);
            QApplication::processEvents();
            const std::vector<std::string> started = snapshot(*w);
            for (int page : {4, 3, 1, 0, std::stoi(c.page)})
                w->oView[static_cast<size_t>(page)]->setChecked(true);
            QApplication::processEvents();
            EXPECT_EQ(differences(started, snapshot(*w)), std::vector<std::string>{});
            EXPECT_EQ(get("File", "Page"), QLatin1String(c.page));
        }
    }
}

// The tool pictures of a band are drawn when the band is first shown, not by the start: on the
// Logo page the Slate Preview page's tools are not drawn; opening that page draws its four, and
// each picture drawn is the one its button shows.
TEST_F(ShellTest, TheStartDrawsNoPictureOfABandItDoesNotShow)
{
    auto w = start();
    QApplication::processEvents();
    w->repaint();
    const int started = studio::picturesDrawn();
    ToolStrip& slateTools = *w->Toolbar2[0];
    ASSERT_FALSE(slateTools.isVisible());
    w->oView[1]->setChecked(true);
    ASSERT_TRUE(slateTools.isVisible());
    w->repaint();
    QApplication::processEvents();
    EXPECT_GE(studio::picturesDrawn() - started, 4);
    // The same pixels as the pictures drawn at once.
    const std::vector<QIcon> fresh = studio::slateToolPictures();
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        QToolButton* b = slateTools.button(i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->icon().pixmap(16, 16).toImage(), fresh[static_cast<size_t>(i - 1)].pixmap(16, 16).toImage());
        EXPECT_EQ(b->icon().pixmap(16, 16, QIcon::Disabled).toImage(),
                  fresh[static_cast<size_t>(i - 1)].pixmap(16, 16, QIcon::Disabled).toImage());
    }
}

// The font catalogue the start leaves unread is read when the clock page first loads its
// window: its font lists hold what a catalogue read at once lists.
TEST_F(ShellTest, TheClockPageListsTheFontsTheStartLeftUnread)
{
    auto w = start();
    ASSERT_TRUE(w->state().FontManager);
    EXPECT_TRUE(w->state().FontManager->FontsPending());
    w->oView[4]->setChecked(true);
    auto* clock = frmAnalogClock::loaded(*w);
    ASSERT_NE(clock, nullptr);
    EXPECT_FALSE(w->state().FontManager->FontsPending());
    orvanetalun::clsFontManager atOnce;
    atOnce.RetrieveFontInfo(orvanetalun::eEnhancedFonts::tEnhancedFontsOn);
    QStringList expected;
    for (const orvanetalun::clsFontInfoPtr& f : *atOnce.Fonts())
        expected << f->FullName();
    ASSERT_FALSE(expected.isEmpty());
    expected.sort(Qt::CaseInsensitive);
    QStringList listed;
    for (int i = 0; i < clock->CmbText[6]->count(); ++i)
        listed << clock->CmbText[6]->itemText(i);
    listed.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed, expected);
}
