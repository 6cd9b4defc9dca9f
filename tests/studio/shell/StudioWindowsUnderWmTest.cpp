// The main window's own windows on a real X server under a real window manager
// (Xvfb and openbox, started by the test), at both screen sizes: the Temperature
// & Clocks window in every view a clock logo is made in, the slate wizard's slate
// in the 1080i quarter view, "Load Animation Frames" above its main window, and
// the captions of the Animation page's fields.
#include "tests/studio/shell/ShellFixture.h"

#include "platform/forms/PictureBox.h"
#include "platform/forms/Twips.h"
#include "platform/gdi/PictureSurface.h"
#include "studio/animation/frmInsDel.h"
#include "studio/clocks/frmAnalogClock.h"
#include "studio/link/frmProgress.h"
#include "studio/shell/Map.h"
#include "studio/shell/StatusPanels.h"
#include "tests/support/EventWait.h"
#include "tests/support/FramedWindow.h"
#include "tests/support/MapWatch.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UnderWindowManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QWindow>

namespace {

// Set in the run the test starts on the virtual screen.
constexpr char kChild[] = "ORVANE_TEST_STUDIO_UNDER_WM";

using testsupport::framed;

QString text(const QRect& r)
{
    return testsupport::rectText(r);
}

void runUnderWm(const char* child)
{
    testsupport::expectPassesUnderWindowManager(QString::fromLatin1(child), kChild);
}

void screenshot(const QWidget& w, const QString& name)
{
    if (const QString out = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR"); !out.isEmpty())
        w.screen()->grabWindow(0).save(
            QStringLiteral("%1/studio-%2-wm-%3.png").arg(out, name, qEnvironmentVariable(kChild)));
}

// Counts the presses and releases a widget's window gets.
class Presses : public QObject {
public:
    explicit Presses(QWidget& w) : w_(w) { qApp->installEventFilter(this); }
    ~Presses() override { qApp->removeEventFilter(this); }
    int presses = 0, releases = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (auto* widget = qobject_cast<QWidget*>(o); widget && widget->window() == &w_) {
            presses += e->type() == QEvent::MouseButtonPress;
            releases += e->type() == QEvent::MouseButtonRelease;
        }
        return QObject::eventFilter(o, e);
    }

private:
    QWidget& w_;
};

class StudioUnderWm : public ShellTest {
protected:
    // The main window maximised and framed by the window manager; null when the
    // run is not the child's.
    std::unique_ptr<frmStart> startMaximised()
    {
        auto w = std::make_unique<frmStart>();
        w->Form_Load();
        if (w->unloaded())
            return nullptr;
        w->showMaximized();
        w->finishStart();
        const QRect work = w->screen()->availableGeometry();
        if (!testsupport::pumpUntil(
                [&] { return framed(*w) && testsupport::frameOf(*w).height() * 10 > work.height() * 9; }))
            return nullptr;
        return w;
    }
    // A widget's place on the screen as the X server has the main window.
    QRect onScreen(const frmStart& w, const QWidget* c) const
    {
        const QPoint origin = mapwatch::originOnScreen(display, std::uint32_t(w.winId()));
        return QRect(origin + c->mapTo(&w, QPoint(0, 0)), c->size());
    }

    QString display = qEnvironmentVariable("DISPLAY");
};

} // namespace

TEST(StudioWindowsUnderAWindowManager, ClockWindowKeepsClearInEveryView)
{
    runUnderWm("StudioUnderWm.ClockWindowInEveryView");
}

TEST(StudioWindowsUnderAWindowManager, WindowsArePlacedByTheMarginsTheManagerGivesNow)
{
    runUnderWm("StudioUnderWm.PlacedByTheMarginsOfNow");
}

TEST(StudioWindowsUnderAWindowManager, WizardSlateReadableInTheQuarterView)
{
    runUnderWm("StudioUnderWm.WizardSlateInTheQuarterView");
}

TEST(StudioWindowsUnderAWindowManager, AnimationFramesWindowStaysAboveItsOwner)
{
    runUnderWm("StudioUnderWm.AnimationFramesWindowAboveItsOwner");
}

TEST(StudioWindowsUnderAWindowManager, AnimationFieldsHaveTheirCaptions)
{
    runUnderWm("StudioUnderWm.AnimationFieldCaptions");
}

// The Temperature & Clocks window, opened in the 1080i quarter view, in the
// Zoom view and at 720p, and left open while the view is zoomed: its frame
// keeps clear of what a clock logo is made with and of the readouts.
TEST_F(StudioUnderWm, ClockWindowInEveryView)
{
    if (qEnvironmentVariable(kChild).isEmpty())
        GTEST_SKIP() << "runs on the virtual screen its parent test starts";
    struct View {
        const char* name;
        int standard;
        bool zoom;
        bool zoomOnceOpen; // the view zoomed with the window open
    };
    const View views[] = {
        {"1080i-quarter", 2, false, false},
        {"1080i-zoom", 2, true, false},
        {"720p", 3, false, false},
        {"1080i-zoomed-open", 2, false, true},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        // The Zoom button, kept in the settings, pressed: the 1080i quarter view.
        put("File", "Zoom", "1");
        auto w = startMaximised();
        ASSERT_TRUE(w);
        w->selectStandard(view.standard);
        ASSERT_EQ(w->state().VideoStandard, view.standard);
        w->selectView(4);
        if (view.zoom)
            w->mnuZoom->trigger();
        w->ChkText[2]->setChecked(true); // "Analog Clock" opens the window
        frmAnalogClock* clock = nullptr;
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            clock = frmAnalogClock::loaded(*w);
            return clock && framed(*clock)
                   && mapwatch::frameOnScreen(display, std::uint32_t(clock->winId())) == testsupport::frameOf(*clock);
        })) << (clock ? testsupport::placementText(display, *clock).toStdString() : "not loaded");
        const auto placed = [&] {
            return framed(*clock)
                   && mapwatch::frameOnScreen(display, std::uint32_t(clock->winId())) == testsupport::frameOf(*clock);
        };
        if (view.zoomOnceOpen) {
            w->mnuZoom->trigger();
            // Placed again for the zoomed view: its frame on the screen is where it was put once the window
            // manager has moved it, however long that takes.
            ASSERT_TRUE(testsupport::pumpUntil(placed)) << testsupport::placementText(display, *clock).toStdString();
        }
        // A turn for whatever the windows do once framed and laid out, and their frames followed.
        testsupport::pumpUntil([] { return false; }, 300);
        ASSERT_TRUE(testsupport::pumpUntil(placed)) << testsupport::placementText(display, *clock).toStdString();
        if (view.zoom || view.zoomOnceOpen)
            ASSERT_NE(w->state().ViewZoomDivisor, 4) << "not zoomed";
        screenshot(*w, QStringLiteral("clock-%1").arg(QLatin1String(view.name)));

        const QRect work = w->screen()->availableGeometry();
        const QRect frame = mapwatch::frameOnScreen(display, std::uint32_t(clock->winId()));
        const QRect mainFrame = mapwatch::frameOnScreen(display, std::uint32_t(w->winId()));
        const QPoint origin = mapwatch::originOnScreen(display, std::uint32_t(w->winId()));
        EXPECT_TRUE(work.contains(frame)) << text(frame).toStdString() << " outside " << text(work).toStdString()
                                          << "; " << testsupport::placementText(display, *clock).toStdString();
        std::vector<std::pair<QString, QRect>> keep{
            {QStringLiteral("title bar"), QRect(mainFrame.topLeft(), QPoint(mainFrame.right(), origin.y() - 1))}};
        auto add = [&](const QWidget* c, const QString& name) {
            if (c && c->isVisible())
                keep.emplace_back(name, onScreen(*w, c));
        };
        add(w->lIL, QStringLiteral("Left: Pixel"));
        add(w->lIT, QStringLiteral("Top: Line"));
        add(w->lIH, QStringLiteral("height"));
        add(w->lIW, QStringLiteral("width"));
        add(w->fMouse, QStringLiteral("Mouse Point"));
        for (const QWidget* c : {static_cast<const QWidget*>(w->Frame8), static_cast<const QWidget*>(w->Command1),
                                 static_cast<const QWidget*>(w->cbTrim), static_cast<const QWidget*>(w->cbSave)})
            add(c, c->objectName());
        for (const QCheckBox* c : w->ChkText)
            add(c, c->text());
        for (std::size_t k = 0; k < w->sGrabHand.size(); ++k)
            add(w->sGrabHand[k],
                QStringLiteral("select box %1 (row %2, column %3)").arg(k).arg(k / 4 + 1).arg(k % 4 + 1));
        for (int panel = 4; panel <= 5; ++panel)
            if (const auto* l = w->sbStatus->findChild<QLabel*>(QStringLiteral("sbStatus.Panels(%1)").arg(panel)))
                add(l->parentWidget(), QStringLiteral("status panel %1").arg(panel));
        for (const auto& [name, place] : keep)
            EXPECT_FALSE(frame.intersects(place))
                << name.toStdString() << " " << text(place).toStdString() << " under " << text(frame).toStdString();
        // Made smaller where it must be, it still shows a usable part of its pages, and
        // every control of each page is in reach: the pages scroll, at no less than their
        // least size, with nothing laid over another.
        EXPECT_GE(clock->width(), 240);
        EXPECT_GE(clock->height(), 200);
        QTabWidget* pages = clock->SSTab2;
        ASSERT_TRUE(pages);
        for (int i = 0; i < pages->count(); ++i) {
            SCOPED_TRACE(pages->tabText(i).toStdString());
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            const QSize least = pages->minimumSizeHint();
            EXPECT_GE(pages->width(), least.width());
            EXPECT_GE(pages->height(), least.height());
            EXPECT_EQ(testsupport::layoutFaults(*pages), QStringList());
        }
        clock->close();
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Create-A-Slate at the wizard's default size, from the Logo page and from the
// Slate page, in the 1080i quarter view: the quarter pane on view shows the
// text. Model: a quarter pixel differs from the ground exactly where its 4 x 4
// block of the full-size slate holds a pixel that does.
TEST_F(StudioUnderWm, WizardSlateInTheQuarterView)
{
    if (qEnvironmentVariable(kChild).isEmpty())
        GTEST_SKIP() << "runs on the virtual screen its parent test starts";
    for (const int page : {0, 1}) {
        SCOPED_TRACE(page);
        auto w = startMaximised();
        ASSERT_TRUE(w);
        w->selectStandard(2);
        w->selectView(page);
        ASSERT_EQ(w->state().ViewZoomDivisor, 4);
        frmSlate* wizard = wizardSlate(*w, QStringLiteral("Slate Wizard Text 123"));
        ASSERT_TRUE(wizard);
        EXPECT_EQ(wizard->findChild<QComboBox*>(QStringLiteral("cPointSize"))->currentText().toInt(), 8);
        // The slate is the Logo page's work picture: made from the Slate page, it is seen there.
        w->selectView(0);
        testsupport::pumpUntil([] { return false; }, 300);
        screenshot(*w, QStringLiteral("slate-page%1").arg(page));

        ASSERT_EQ(w->state().CurrentLogo, 1);
        const QImage full = w->Picture5[0]->surface().image().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(full.isNull());
        const QRgb ground = full.pixel(full.width() - 1, full.height() - 1);
        // The quarter picture against the model; on the screen, the pane shown holds it too.
        auto matchesModel = [&](const QImage& quarter, const char* what) {
            SCOPED_TRACE(what);
            const int qw = std::min(quarter.width(), full.width() / 4);
            const int qh = std::min(quarter.height(), full.height() / 4);
            ASSERT_GT(qw, 0);
            ASSERT_GT(qh, 0);
            int textPixels = 0, wrong = 0;
            for (int y = 0; y < qh; ++y)
                for (int x = 0; x < qw; ++x) {
                    bool inked = false;
                    for (int dy = 0; dy < 4 && !inked; ++dy)
                        for (int dx = 0; dx < 4 && !inked; ++dx)
                            inked = full.pixel(4 * x + dx, 4 * y + dy) != ground;
                    const bool shown = quarter.pixel(x, y) != ground;
                    textPixels += shown;
                    wrong += shown != inked;
                }
            EXPECT_GT(textPixels, 0) << "no text pixel in " << qw << " x " << qh;
            EXPECT_EQ(wrong, 0) << "of " << qw * qh << " quarter pixels";
        };
        matchesModel(w->Picture5[1]->surface().image().convertToFormat(QImage::Format_RGB32), "Picture5(1)");
        int shownPanes = 0;
        for (forms::PictureBox* pane : {w->Picture5[1], w->PictCombo[1]})
            if (pane->isVisible()) {
                ++shownPanes;
                matchesModel(pane->grab().toImage().convertToFormat(QImage::Format_RGB32),
                             pane->objectName().toLatin1().constData());
            }
        EXPECT_GT(shownPanes, 0) << "no quarter pane on view";
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// "Load Animation Frames" is a window of the main window: after a click on the
// main window beside it, the window manager keeps it above.
TEST_F(StudioUnderWm, AnimationFramesWindowAboveItsOwner)
{
    if (qEnvironmentVariable(kChild).isEmpty())
        GTEST_SKIP() << "runs on the virtual screen its parent test starts";
    auto w = startMaximised();
    ASSERT_TRUE(w);
    w->selectView(2);
    w->cmdAutoLoad_Click(0);
    QWidget* frames = nullptr;
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        frames = w->findChild<QWidget*>(QStringLiteral("frmMultiAnimation"));
        return frames && framed(*frames)
               && mapwatch::frameOnScreen(display, std::uint32_t(frames->winId())) == testsupport::frameOf(*frames);
    }));
    testsupport::pumpUntil([] { return false; }, 300);
    EXPECT_EQ(frames->windowTitle(), QStringLiteral("Load Animation Frames"));
    const QRect frame = mapwatch::frameOnScreen(display, std::uint32_t(frames->winId()));
    const QRect work = w->screen()->availableGeometry();
    EXPECT_TRUE(work.contains(frame)) << text(frame).toStdString() << " outside " << text(work).toStdString();
    const QPoint origin = mapwatch::originOnScreen(display, std::uint32_t(w->winId()));
    QPoint at;
    for (const QPoint& p : {origin + QPoint(w->width() / 2, w->height() - 4), origin + QPoint(8, w->height() - 4),
                            origin + QPoint(w->width() - 8, w->height() - 4), origin + QPoint(w->width() - 8, 8)})
        if (!frame.contains(p)) {
            at = p;
            break;
        }
    ASSERT_FALSE(at.isNull()) << text(frame).toStdString();
    Presses reached(*w);
    ASSERT_TRUE(mapwatch::clickAt(display, at)) << "no XTEST on " << display.toStdString();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return reached.presses > 0 && reached.releases > 0; }));
    testsupport::pumpUntil([] { return false; }, 300);
    screenshot(*w, QStringLiteral("animation-frames-clicked"));
    const int mainAt = mapwatch::stackingIndex(display, std::uint32_t(w->winId()));
    const int framesAt = mapwatch::stackingIndex(display, std::uint32_t(frames->winId()));
    EXPECT_GE(mainAt, 0);
    EXPECT_GT(framesAt, mainAt) << "beneath the main window after a click on it";
    EXPECT_TRUE(frames->isVisible());
    frames->close();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each of the seven fields of the Animation page beside its caption: the
// caption names the field, stands left of its text box on the same row, whole
// and on the screen.
TEST_F(StudioUnderWm, AnimationFieldCaptions)
{
    if (qEnvironmentVariable(kChild).isEmpty())
        GTEST_SKIP() << "runs on the virtual screen its parent test starts";
    auto w = startMaximised();
    ASSERT_TRUE(w);
    w->selectView(2);
    testsupport::pumpUntil([] { return false; }, 300);
    screenshot(*w, QStringLiteral("animation-page"));
    const char* const captions[] = {"Max 32 Min 1",
                                    "Max 65536 Min 1",
                                    "Current Segment",
                                    "Current Frame",
                                    "Segment Repeat Count Max 65535",
                                    "Frame Repeat Count",
                                    "Segment Trans Level %"};
    const QRect work = w->screen()->availableGeometry();
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        auto* field = w->findChild<QLineEdit*>(QStringLiteral("tNumFr(%1)").arg(i));
        auto* spin = w->findChild<QSpinBox*>(QStringLiteral("udtNumFr(%1)").arg(i));
        ASSERT_TRUE(field && spin);
        const QLabel* caption = nullptr;
        for (const QLabel* l : w->findChildren<QLabel*>())
            if (l->buddy() == field)
                caption = l;
        ASSERT_TRUE(caption) << "no caption";
        EXPECT_EQ(caption->text(), QLatin1String(captions[i]));
        ASSERT_TRUE(caption->isVisible());
        const QRect c = onScreen(*w, caption), f = onScreen(*w, field), s = onScreen(*w, spin);
        EXPECT_TRUE(work.contains(c)) << text(c).toStdString();
        EXPECT_LE(c.right(), f.left()) << text(c).toStdString() << " beside " << text(f).toStdString();
        EXPECT_TRUE(c.top() < f.bottom() && f.top() < c.bottom()) << "not on the field's row";
        EXPECT_FALSE(c.intersects(s));
        EXPECT_GE(caption->width(), caption->sizeHint().width()) << "cut";
    }
    EXPECT_EQ(testsupport::layoutFaults(*w->findChild<QGroupBox*>(QStringLiteral("fAnniFields"))), QStringList());
    w->close();
}

// Every road that places a window by a frame or reads one, taken while a window's own record
// of its margins is stale (the window manager changed them after the window's last move or
// resize): each road works from the margins the manager gives now, and its result is judged
// by the frames as the X server has them.
TEST_F(StudioUnderWm, PlacedByTheMarginsOfNow)
{
    if (qEnvironmentVariable(kChild).isEmpty())
        GTEST_SKIP() << "runs on the virtual screen its parent test starts";
    // Narrower than any frame the manager draws, so that a frame measured by them fits where the
    // real one does not.
    const QMargins stale(0, 3, 0, 0);
    const auto settled = [&](const QWidget& x) {
        return framed(x) && mapwatch::frameOnScreen(display, std::uint32_t(x.winId())) == testsupport::frameOf(x);
    };
    const auto serverFrame = [&](const QWidget& x) {
        return mapwatch::frameOnScreen(display, std::uint32_t(x.winId()));
    };
    const auto twips = [](int pixels) { return double(forms::pixelsToTwips(pixels)); };
    // Framed and centred on area, to a pixel, once it has settled.
    const auto expectCentred = [&](const QWidget& x, const QRect& area) {
        const auto centred = [&] {
            const QPoint off = serverFrame(x).center() - area.center();
            return std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
        };
        testsupport::pumpUntil([&] { return settled(x) && centred(); });
        EXPECT_TRUE(centred()) << text(serverFrame(x)).toStdString() << " on " << text(area).toStdString() << "; "
                               << testsupport::placementText(display, x).toStdString();
    };
    // A main window whose frame is larger than the work area by the manager's margins, not by the
    // stale ones, made to fit by `fit`: its frame, as the X server has it, ends inside the area.
    const auto fitAfter = [&](frmStart& w, const std::function<void()>& fit) {
        const QRect work = w.screen()->availableGeometry();
        const QSize larger(work.width() - stale.left() - stale.right(), work.height() - stale.top() - stale.bottom());
        w.resize(larger);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return settled(w) && w.size() == larger; }))
            << testsupport::placementText(display, w).toStdString();
        ASSERT_FALSE(work.contains(serverFrame(w)));
        ASSERT_TRUE(testsupport::holdStaleMargins(display, w, stale));
        w.activateWindow();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return QApplication::activeWindow() == &w; }));
        fit();
        testsupport::pumpUntil([&] { return settled(w) && work.contains(serverFrame(w)); });
        EXPECT_TRUE(work.contains(serverFrame(w)))
            << text(serverFrame(w)).toStdString() << " outside " << text(work).toStdString() << "; "
            << testsupport::placementText(display, w).toStdString();
    };
    struct Road {
        const char* name;
        std::function<void(frmStart&)> run;
    };
    const Road roads[] = {
        {"main window's stored place",
         [&](frmStart& w) {
             ASSERT_TRUE(testsupport::holdStaleMargins(display, w, stale));
             const QRect frame = serverFrame(w);
             w.close();
             EXPECT_EQ(get("Settings", "frmLeft").toDouble(), twips(frame.left()));
             EXPECT_EQ(get("Settings", "frmTop").toDouble(), twips(frame.top()));
             EXPECT_EQ(get("Settings", "frmWidth").toDouble(), twips(frame.width()));
             EXPECT_EQ(get("Settings", "frmHeight").toDouble(), twips(frame.height()));
         }},
        {"main window's title bar kept clear of",
         [&](frmStart& w) {
             ASSERT_TRUE(testsupport::holdStaleMargins(display, w, stale));
             const QRect frame = serverFrame(w);
             const QPoint inside = mapwatch::originOnScreen(display, std::uint32_t(w.winId()));
             const QList<QRect> clear = w.clockLogoControls();
             ASSERT_FALSE(clear.isEmpty());
             EXPECT_EQ(text(clear.front()).toStdString(),
                       text(QRect(frame.topLeft(), QPoint(frame.right(), inside.y() - 1))).toStdString());
         }},
        {"display change", [&](frmStart& w) { fitAfter(w, [&] { w.SysInfo1_DisplayChanged(); }); }},
        {"standard switch",
         [&](frmStart& w) {
             fitAfter(w, [&] {
                 const int other = w.state().VideoStandard == 2 ? 1 : 2;
                 w.selectStandard(other);
                 ASSERT_EQ(w.state().VideoStandard, other);
             });
         }},
        {"Map Overview beside the status bar",
         [&](frmStart& w) {
             ASSERT_TRUE(testsupport::holdStaleMargins(display, w, stale));
             Map& map = Map::load(w);
             map.showOwned();
             // Its frame's right and bottom edges at the main window's inner right edge and above its status bar.
             const QPoint inside = mapwatch::originOnScreen(display, std::uint32_t(w.winId()));
             const QWidget* central = w.centralWidget();
             const QRect client(inside + central->mapTo(&w, QPoint(0, 0)), central->size());
             const int statusTop = inside.y() + w.sbStatus->mapTo(&w, QPoint(0, 0)).y();
             const QPoint corner(client.right(), std::min(client.bottom(), statusTop - 1));
             testsupport::pumpUntil([&] { return settled(map) && serverFrame(map).bottomRight() == corner; });
             const QRect frame = serverFrame(map);
             EXPECT_EQ(frame.right(), corner.x()) << testsupport::placementText(display, map).toStdString();
             EXPECT_EQ(frame.bottom(), corner.y()) << testsupport::placementText(display, map).toStdString();
             EXPECT_TRUE(w.screen()->availableGeometry().contains(frame)) << text(frame).toStdString();
             screenshot(w, QStringLiteral("map-overview"));
             map.close();
         }},
        {"slate wizard centred",
         [&](frmStart& w) {
             ASSERT_TRUE(testsupport::holdStaleMargins(display, w, stale));
             w.mnuSlate->trigger();
             QWidget* wizard = w.windows[QStringLiteral("frmSlate")].data();
             ASSERT_TRUE(wizard);
             expectCentred(*wizard, w.screen()->availableGeometry());
             screenshot(w, QStringLiteral("slate-wizard"));
             wizard->close();
         }},
        {"send progress centred",
         [&](frmStart& w) {
             ASSERT_TRUE(testsupport::holdStaleMargins(display, w, stale));
             unitlink::frmProgress progress(&w);
             progress.show();
             expectCentred(progress, w.screen()->geometry());
         }},
        {"insert and delete window centred",
         [&](frmStart& w) {
             ASSERT_TRUE(testsupport::holdStaleMargins(display, w, stale));
             frmInsDel dialog(&w);
             InsDelSetup setup;
             setup.caption = QStringLiteral("Insert");
             dialog.open(setup);
             expectCentred(dialog, w.screen()->geometry());
         }},
        {"animation frames window's stored place",
         [&](frmStart& w) {
             w.selectView(2);
             w.cmdAutoLoad_Click(0);
             QWidget* frames = nullptr;
             ASSERT_TRUE(testsupport::pumpUntil([&] {
                 frames = w.findChild<QWidget*>(QStringLiteral("frmMultiAnimation"));
                 return frames && settled(*frames);
             }));
             ASSERT_TRUE(testsupport::holdStaleMargins(display, *frames, stale));
             const QRect frame = serverFrame(*frames);
             frames->close();
             EXPECT_EQ(get("Anim", "frmMultiAnimLeft").toDouble(), twips(frame.left()));
             EXPECT_EQ(get("Anim", "frmMultiAnimTop").toDouble(), twips(frame.top()));
         }},
        {"clock window's stored place",
         [&](frmStart& w) {
             w.selectView(4);
             w.ChkText[2]->setChecked(true); // "Analog Clock" opens the window
             frmAnalogClock* clock = nullptr;
             ASSERT_TRUE(testsupport::pumpUntil([&] {
                 clock = frmAnalogClock::loaded(w);
                 return clock && settled(*clock);
             }));
             testsupport::pumpUntil([] { return false; }, 300);
             ASSERT_TRUE(testsupport::pumpUntil([&] { return settled(*clock); }));
             ASSERT_TRUE(testsupport::holdStaleMargins(display, *clock, stale));
             const QRect frame = serverFrame(*clock);
             clock->close();
             EXPECT_EQ(get("ACLK", "frmACLKLeft").toDouble(), twips(frame.left()));
             EXPECT_EQ(get("ACLK", "frmACLKTop").toDouble(), twips(frame.top()));
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // A stored place that fits the smaller screen: the window opens at it, not maximised.
        put("Settings", "frmLeft", QByteArray::number(forms::pixelsToTwips(40)).constData());
        put("Settings", "frmTop", QByteArray::number(forms::pixelsToTwips(30)).constData());
        put("Settings", "frmWidth", QByteArray::number(forms::pixelsToTwips(1100)).constData());
        put("Settings", "frmHeight", QByteArray::number(forms::pixelsToTwips(700)).constData());
        auto w = std::make_unique<frmStart>();
        w->Form_Load();
        ASSERT_FALSE(w->unloaded());
        w->show();
        w->finishStart();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return settled(*w); }))
            << testsupport::placementText(display, *w).toStdString();
        road.run(*w);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
