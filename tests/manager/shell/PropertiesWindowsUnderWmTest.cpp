// "OVL Property" and "Unit Properties" as a user meets them: opened through the local pane's
// and the explorer's menus of the program's own main window, on a real X server under a real
// window manager (Xvfb and openbox, started by the test) at both screen sizes. The frames are
// measured as the X server has them, and a real click on the main window is made through
// the server, so that the window manager handles it as it handles the mouse.
#include "tests/manager/shell/ShellFixture.h"

#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/explorer/frmFTP.h"
#include "manager/explorer/frmLocal.h"
#include "manager/explorer/frmThumbProperty.h"
#include "manager/shell/ExplorerAdapters.h"
#include "manager/shell/modMain.h"
#include "manager/units/frmHardwareProperties.h"
#include "tests/common/logofile/SampleLogo.h"
#include "tests/support/FramedWindow.h"
#include "tests/support/MapWatch.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UnderWindowManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWindow>

namespace {

// Set in the run the test starts on the virtual screen: the screen's height.
constexpr char kChild[] = "ORVANE_TEST_PROPERTIES_UNDER_WM";

using testsupport::framed;

QString text(const QRect& r)
{
    return testsupport::rectText(r);
}

QString nameOf(const QWidget& w)
{
    return w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
}

// The texts of root's shown labels, buttons, boxes and tabs that their widgets cut, one line each.
QStringList cutTexts(const QWidget& root)
{
    QStringList cut;
    auto check = [&](const QWidget& w, const QString& shown, bool fits) {
        if (!fits)
            cut << QStringLiteral("%1 \"%2\" in %3").arg(nameOf(w), shown, text(w.geometry()));
    };
    for (const QWidget* w : root.findChildren<const QWidget*>()) {
        if (!w->isVisibleTo(&root))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty()) {
            const QSize least =
                label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->minimumSizeHint();
            check(*w, label->text(), label->width() >= least.width() && label->height() >= least.height());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty()) {
            const QSize least = button->minimumSizeHint();
            check(*w, button->text(), button->width() >= least.width() && button->height() >= least.height());
        } else if (const auto* box = qobject_cast<const QGroupBox*>(w); box && !box->title().isEmpty()) {
            check(*w, box->title(), box->width() >= box->minimumSizeHint().width());
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            // Its frame and the two pixels a line edit keeps each side of its text.
            const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
            check(*w, edit->displayText(),
                  edit->fontMetrics().horizontalAdvance(edit->displayText()) + 2 * frame + 4 <= edit->width());
        } else if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i))
                    check(*w, bar->tabText(i),
                          bar->rect().contains(bar->tabRect(i))
                              && bar->fontMetrics().horizontalAdvance(bar->tabText(i)) <= bar->tabRect(i).width());
        }
    }
    return cut;
}

class PropertiesWindowsUnderWm : public shelltest::MainFixture {
protected:
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainFixture::TearDown();
    }

    std::unique_ptr<frmMain> window;
    forms::FakeMenu menu;
    forms::ServiceGuard<forms::MenuService> menuGuard{menu};
};

// Mouse presses and releases that reach the main window's widgets.
class Presses : public QObject {
public:
    explicit Presses(QWidget& main) : main_(main) { QApplication::instance()->installEventFilter(this); }
    ~Presses() override { QApplication::instance()->removeEventFilter(this); }
    Presses(const Presses&) = delete;
    Presses& operator=(const Presses&) = delete;

    int presses = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == &main_) {
            presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
            releases += event->type() == QEvent::MouseButtonRelease ? 1 : 0;
        }
        return false;
    }

private:
    QWidget& main_;
};

} // namespace

TEST(PropertiesWindowsUnderAWindowManager, OpenWholeOnTheScreenAndStayAboveTheMainWindow)
{
    testsupport::expectPassesUnderWindowManager(
        QStringLiteral("PropertiesWindowsUnderWm.WholeClearAndAboveTheMainWindow"), kChild,
        3 * testsupport::kEventWaitMs);
}

// Each window, opened from the main window's panes as the user opens it: its frame inside the
// work area and clear of the main window's title, menu and tool bars; on each of its tabs its
// controls inside it, apart, with their texts whole; and after a click on the main window it
// is still above it.
TEST_F(PropertiesWindowsUnderWm, WholeClearAndAboveTheMainWindow)
{
    const QString height = qEnvironmentVariable(kChild);
    if (height.isEmpty())
        GTEST_SKIP() << "runs on the virtual screen its parent test starts";
    const QString display = qEnvironmentVariable("DISPLAY");
    // A logo with a thumbnail in the local pane's folder.
    QTemporaryDir folder;
    const QString logo = folder.filePath(QStringLiteral("EVENING NEWS.OVL"));
    {
        QFile f(logo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_GT(f.write(sample::bytes(sample::everySection(0, 2))), 0);
    }
    put(QStringLiteral("Data"), QStringLiteral("LocalFilePath"), folder.path());
    window = load(manager::programLinks());
    frmMain& w = *window;
    w.show();
    auto& panes = dynamic_cast<manager::ExplorerWindows&>(*w.explorer());
    auto* local = qobject_cast<manager::frmLocal*>(w.explorer()->LocalPane());
    ASSERT_NE(local, nullptr);
    ASSERT_NE(panes.ftp(), nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return framed(w) && local->filevLocal->Items().contains(logo); }));
    const QRect work = w.screen()->availableGeometry();

    const QString kUnit = QStringLiteral("192.168.0.100"); // of the default units list; never dialled here
    const auto unitProperties = [&]() -> QWidget* {
        const QList<manager::frmHardwareProperties*> open = w.findChildren<manager::frmHardwareProperties*>();
        return open.size() == 1 && open[0]->isVisible() ? open[0] : nullptr;
    };
    struct Road {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*()> shown;
    };
    const Road roads[] = {
        {"ovl-property",
         [&] {
             local->filevLocal->select({logo});
             menu.script({QStringLiteral("Properties")});
             local->filevLocal_ItemContextRequest(logo);
         },
         [&]() -> QWidget* {
             const QList<frmThumbProperty*> open = w.findChildren<frmThumbProperty*>();
             return open.size() == 1 && open[0]->isVisible() ? open[0] : nullptr;
         }},
        {"unit-properties",
         [&] {
             menu.script({QStringLiteral("Properties")});
             panes.ftp()->FTPTree_NodeRightClicked(panes.ftp()->FTPTree()->TreeNodes().Item(kUnit));
         },
         unitProperties},
        {"unit-properties-list",
         [&] {
             menu.script({QStringLiteral("Properties")});
             for (const manager::clsFTPListItemPtr& row : panes.ftp()->FTPList()->FTPListItems())
                 if (row->IPAddress() == kUnit)
                     panes.ftp()->FTPList_ItemRightClicked(row);
         },
         unitProperties},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        road.open();
        QWidget* shown = nullptr;
        // Framed, and where the X server has its frame.
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            shown = road.shown();
            return shown && framed(*shown)
                   && mapwatch::frameOnScreen(display, std::uint32_t(shown->winId())) == shown->frameGeometry();
        }));
        // A turn for whatever the window does once it is framed.
        testsupport::pumpUntil([] { return false; }, 300);
        if (const QString out = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR"); !out.isEmpty())
            w.screen()->grabWindow(0).save(QStringLiteral("%1/manager-%2-wm-%3.png").arg(out, road.name, height));

        const QRect frame = mapwatch::frameOnScreen(display, std::uint32_t(shown->winId()));
        EXPECT_TRUE(work.contains(frame)) << text(frame).toStdString() << " outside " << text(work).toStdString();
        const QRect mainFrame = mapwatch::frameOnScreen(display, std::uint32_t(w.winId()));
        const QPoint origin = mapwatch::originOnScreen(display, std::uint32_t(w.winId()));
        const std::pair<const char*, QRect> keep[] = {
            {"title bar", QRect(mainFrame.topLeft(), QPoint(mainFrame.right(), origin.y() - 1))},
            {"menu bar", QRect(origin + w.menuBar()->mapTo(&w, QPoint(0, 0)), w.menuBar()->size())},
            {"tool bar", QRect(origin + w.Toolbar1->mapTo(&w, QPoint(0, 0)), w.Toolbar1->size())},
        };
        for (const auto& [name, place] : keep)
            EXPECT_FALSE(frame.intersects(place))
                << name << " " << text(place).toStdString() << " under " << text(frame).toStdString();
        auto* tabs = shown->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            SCOPED_TRACE(tabs->tabText(i).toStdString());
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            EXPECT_EQ(testsupport::layoutFaults(*shown), QStringList());
            EXPECT_EQ(cutTexts(*shown), QStringList());
        }
        tabs->setCurrentIndex(0);

        // A click on the main window, beside this window: the window manager raises the main
        // window and gives it the focus; this window stays above it.
        QPoint at = origin + QPoint(w.width() / 2, w.height() - 4);
        for (const QPoint& p : {at, origin + QPoint(w.width() - 8, w.menuBar()->height() / 2)})
            if (!frame.contains(p)) {
                at = p;
                break;
            }
        ASSERT_FALSE(frame.contains(at)) << text(frame).toStdString();
        Presses reached(w);
        ASSERT_TRUE(mapwatch::clickAt(display, at)) << "no XTEST on " << display.toStdString();
        ASSERT_TRUE(testsupport::pumpUntil(
            [&] { return reached.presses > 0 && reached.releases > 0 && QApplication::activeWindow() == &w; }));
        // A turn for the window manager's restacking.
        testsupport::pumpUntil([] { return false; }, 300);
        if (const QString out = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR"); !out.isEmpty())
            w.screen()->grabWindow(0).save(
                QStringLiteral("%1/manager-%2-wm-%3-clicked.png").arg(out, road.name, height));
        const int mainAt = mapwatch::stackingIndex(display, std::uint32_t(w.winId()));
        const int shownAt = mapwatch::stackingIndex(display, std::uint32_t(shown->winId()));
        EXPECT_GE(mainAt, 0);
        EXPECT_GT(shownAt, mainAt) << "beneath the main window after a click on it";
        EXPECT_TRUE(shown->isVisible());
        shown->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
