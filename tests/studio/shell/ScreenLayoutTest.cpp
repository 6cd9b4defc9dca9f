// The main window filling a user's screen, 1366x768 and 1920x1080: the
// Options > FTP address frame.
#include "tests/studio/shell/ShellFixture.h"

#include "platform/forms/PictureBox.h"
#include "studio/clocks/frmAnalogClock.h"
#include "studio/shell/BandContainer.h"
#include "studio/shell/Map.h"
#include "studio/shell/StatusPanels.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <map>
#include <vector>

namespace {

class ScreenLayoutTest : public ShellTest {
protected:
    // The main window maximised on the test screen of that size.
    std::unique_ptr<frmStart> startOn(const QSize& size)
    {
        QScreen* screen = testsupport::screenOfSize(size);
        EXPECT_NE(screen, nullptr);
        if (!screen)
            return nullptr;
        auto w = std::make_unique<frmStart>();
        w->Form_Load();
        w->setScreen(screen);
        w->move(screen->availableGeometry().topLeft() + QPoint(20, 20));
        w->show();
        w->finishStart();
        QApplication::processEvents();
        // The frame filling the work area, as a maximised window.
        const QMargins frame(
            w->geometry().left() - w->frameGeometry().left(), w->geometry().top() - w->frameGeometry().top(),
            w->frameGeometry().right() - w->geometry().right(), w->frameGeometry().bottom() - w->geometry().bottom());
        w->setGeometry(screen->availableGeometry() - frame);
        QApplication::processEvents();
        return w;
    }
};

QString text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

TEST_F(ScreenLayoutTest, FtpAddressFrameNamesTheServerAndDotsTheParts)
{
    put("Settings", "NetworkDiagnosis", "0");
    for (const QSize& size : testsupport::screenSizes()) {
        SCOPED_TRACE(size.height());
        auto w = startOn(size);
        ASSERT_TRUE(w);
        w->selectView(3);
        if (!w->mnuFTP->isChecked())
            w->mnuFTP->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(w->fRemote->isVisible());
        const QList<QLabel*> labels = w->fRemote->findChildren<QLabel*>();
        int dots = 0;
        bool server = false;
        for (const QLabel* l : labels) {
            dots += l->text() == QStringLiteral(".") && l->isVisible();
            server = server || (l->text() == QStringLiteral("Server IP Address") && l->isVisible());
        }
        EXPECT_EQ(dots, 3);
        EXPECT_TRUE(server);
        // Each dot between two parts of the address.
        for (int i = 0; i < 3 && w->lDot[std::size_t(i)]; ++i) {
            const QRect d = w->lDot[std::size_t(i)]->geometry();
            EXPECT_GT(d.left(), w->tIP[std::size_t(i)]->geometry().right());
            EXPECT_LT(d.right(), w->tIP[std::size_t(i) + 1]->geometry().left());
        }
        EXPECT_EQ(testsupport::layoutFaults(*w->fRemote).join(QLatin1Char('\n')).toStdString(), "");
    }
}

// Each page under 1080i: where the shown page does not fit the window, the
// window's page scroll bars are shown, stay clear of the status bar and of
// each other, and scrolling to their ends brings every control of the page
// into the window; scrolling moves the page by the bar's value.
TEST_F(ScreenLayoutTest, PageScrollBarsReachEveryControlOfALargerPage)
{
    put("Settings", "Platform", "7300");
    const int views[] = {0, 1, 2, 3, 4};
    for (const QSize& size : testsupport::screenSizes()) {
        auto w = startOn(size);
        ASSERT_TRUE(w);
        w->selectStandard(2);
        QApplication::processEvents();
        // Filling the screen, then a window smaller than its pages.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                w->resize(700, 450);
                QApplication::processEvents();
            }
            for (int view : views) {
                SCOPED_TRACE(QStringLiteral("%1 pass %2 view %3").arg(size.height()).arg(pass).arg(view).toStdString());
                w->selectView(view);
                QApplication::processEvents();
                QGroupBox* page = nullptr;
                for (QGroupBox* f : w->fdisplay)
                    page = f->isVisible() ? f : page;
                ASSERT_NE(page, nullptr);
                QScrollBar* h = w->HScroll2;
                QScrollBar* v = w->VScroll2;
                const QWidget* interior = h->parentWidget();
                EXPECT_EQ(v->parentWidget(), interior);
                const QRect status = w->sbStatus->geometry();
                // The window's clear area: left of the vertical bar, above the horizontal one and the status bar.
                const int right = v->isVisible() ? v->x() : interior->width();
                const int bottom = std::min(status.top(), h->isVisible() ? h->y() : status.top());
                for (QScrollBar* bar : {h, v}) {
                    if (!bar->isVisible())
                        continue;
                    EXPECT_TRUE(interior->rect().contains(bar->geometry())) << text(bar->geometry()).toStdString();
                    EXPECT_FALSE(bar->geometry().intersects(status)) << text(bar->geometry()).toStdString();
                }
                if (h->isVisible() && v->isVisible()) {
                    EXPECT_FALSE(h->geometry().intersects(v->geometry()));
                }
                // Every shown control of the page, in the interior's pixels, at the bars' far ends.
                const QPoint origin = page->pos();
                h->setValue(h->maximum());
                v->setValue(v->maximum());
                QApplication::processEvents();
                EXPECT_EQ(page->pos(), origin - QPoint(h->value(), v->value()));
                for (const QWidget* c : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                    if (!c->isVisible() || c->size().isEmpty())
                        continue;
                    const QRect r(page->mapTo(interior, c->pos()), c->size());
                    EXPECT_LE(r.right(), right - 1) << c->objectName().toStdString() << " " << text(r).toStdString();
                    EXPECT_LE(r.bottom(), bottom - 1) << c->objectName().toStdString() << " " << text(r).toStdString();
                    EXPECT_TRUE(page->rect().contains(c->geometry()))
                        << c->objectName().toStdString() << " " << text(c->geometry()).toStdString() << " in "
                        << text(page->rect()).toStdString();
                }
                h->setValue(0);
                v->setValue(0);
                QApplication::processEvents();
                EXPECT_EQ(page->pos(), origin);
                if (pass == 1 && view != 0 && view != 4) {
                    EXPECT_TRUE(h->maximum() > 0 || v->maximum() > 0);
                }
            }
        }
    }
}

// The Animation page filling the screen: "Invert Segment" beside the insert
// frame button, the preview's container apart from the fields, the key buttons
// and the key signal frame, also when it holds the widest frame a 525 logo
// takes; every control inside its parent.
TEST_F(ScreenLayoutTest, AnimationPageControlsLieInsideTheirParentsApart)
{
    QTemporaryDir dir;
    QImage frame(768, 85, QImage::Format_RGB888);
    frame.fill(QColor(200, 200, 200));
    ASSERT_TRUE(frame.save(dir.filePath(QStringLiteral("wide001.bmp")), "BMP"));
    for (const QSize& size : testsupport::screenSizes()) {
        auto w = startOn(size);
        ASSERT_TRUE(w);
        w->selectView(2);
        QApplication::processEvents();
        QGroupBox* page = w->fdisplay[1];
        ASSERT_TRUE(page->isVisible());
        ASSERT_TRUE(w->cmdAutoLoad[1] && w->cmdAutoLoad[1]->isVisible());
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(QStringLiteral("%1 pass %2").arg(size.height()).arg(pass).toStdString());
            if (pass == 1) {
                StudioState& s = w->state();
                s.ImagePreviewOn = true;
                s.AnimFillFiles.push_back(
                    AnimFileEntry{QStringLiteral("wide001.bmp"), dir.path() + QLatin1Char('/'), 0, 0, 0});
                w->cLogoList->addItem(QStringLiteral("wide001.bmp"));
                w->cLogoList->setCurrentIndex(1);
                QApplication::processEvents();
                ASSERT_EQ(w->pAnniLogo[0]->width(), 772);
                EXPECT_EQ(w->pAnniContain->size(), w->pAnniLogo[0]->size() + QSize(8, 8));
            }
            EXPECT_EQ(testsupport::layoutFaults(*page).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_EQ(w->cmdAutoLoad[1]->y(), w->bDelFra->y());
            EXPECT_FALSE(w->cmdAutoLoad[1]->geometry().intersects(w->bInsFra->geometry()));
            // The four insert and remove buttons under their headings, beside their row captions.
            auto shown = [&](const char* text) -> const QLabel* {
                for (const QLabel* l : page->findChildren<QLabel*>())
                    if (l->text() == QLatin1String(text) && l->isVisible())
                        return l;
                return nullptr;
            };
            auto onPage = [&](const QWidget* c) { return QRect(c->mapTo(page, QPoint(0, 0)), c->size()); };
            const std::pair<const char*, const QPushButton*> rows[] = {{"Segment(s):", w->dInsSeg},
                                                                       {"Frame(s):", w->bInsFra}};
            for (const auto& [caption, first] : rows) {
                SCOPED_TRACE(caption);
                const QLabel* l = shown(caption);
                ASSERT_NE(l, nullptr);
                EXPECT_LT(onPage(l).right(), onPage(first).left());
                EXPECT_LE(std::abs(onPage(l).center().y() - onPage(first).center().y()), 3);
            }
            const std::pair<const char*, const QPushButton*> columns[] = {{"Insert", w->dInsSeg},
                                                                          {"Remove", w->bDelSeg}};
            for (const auto& [heading, top] : columns) {
                SCOPED_TRACE(heading);
                const QLabel* l = shown(heading);
                ASSERT_NE(l, nullptr);
                EXPECT_LT(onPage(l).bottom(), onPage(top).top());
                EXPECT_LE(std::abs(onPage(l).center().x() - onPage(top).center().x()), 3);
            }
            EXPECT_LE(std::abs(onPage(w->bInsFra).center().x() - onPage(w->dInsSeg).center().x()), 3);
            EXPECT_LE(std::abs(onPage(w->bDelFra).center().x() - onPage(w->bDelSeg).center().x()), 3);
        }
    }
}

// File Utilities in FTP mode, straight away and after the Temperature &&
// Clocks page: every control inside its frame, none over another, each button
// at least as high as it needs, the page above the status bar or scrolled to
// it by its scroll bar, and the mouse wheel turns that scroll bar.
TEST_F(ScreenLayoutTest, FileUtilitiesInFtpModeFitsAfterEveryPage)
{
    put("Settings", "NetworkDiagnosis", "0");
    for (const QSize& size : testsupport::screenSizes()) {
        for (const bool afterClocks : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 %2")
                             .arg(size.height())
                             .arg(afterClocks ? "after the clock page" : "")
                             .toStdString());
            auto w = startOn(size);
            ASSERT_TRUE(w);
            if (afterClocks) {
                w->selectView(4);
                QApplication::processEvents();
            }
            w->selectView(3);
            if (!w->mnuFTP->isChecked())
                w->mnuFTP->trigger();
            QApplication::processEvents();
            QGroupBox* page = w->fdisplay[0];
            ASSERT_TRUE(page->isVisible());
            ASSERT_TRUE(w->fRemote->isVisible());
            // The positioning grid's lines cross by design.
            const auto gridLine = [](const QWidget& c) { return c.objectName().startsWith(QLatin1String("vpLine")); };
            EXPECT_EQ(testsupport::layoutFaults(*page, gridLine).join(QLatin1Char('\n')).toStdString(), "");
            for (const QPushButton* b : page->findChildren<QPushButton*>()) {
                if (b->isVisible()) {
                    EXPECT_GE(b->height(), b->minimumSizeHint().height()) << b->text().toStdString();
                }
            }
            // Every control of the page above the status bar, once scrolled to the end;
            // what runs on under the status bar stays behind it.
            QScrollBar* v = w->VScroll2;
            const QWidget* interior = v->parentWidget();
            EXPECT_GT(interior->children().indexOf(w->sbStatus), interior->children().indexOf(page));
            const int statusTop = w->sbStatus->geometry().top();
            const int bottom = std::min(statusTop, w->HScroll2->isVisible() ? w->HScroll2->y() : statusTop);
            v->setValue(v->maximum());
            QApplication::processEvents();
            for (const QWidget* c : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (!c->isVisible() || c->size().isEmpty())
                    continue;
                const QRect r(page->mapTo(interior, c->pos()), c->size());
                EXPECT_LE(r.bottom(), bottom - 1) << c->objectName().toStdString() << " " << text(r).toStdString();
            }
            v->setValue(0);
            QApplication::processEvents();
            if (v->isVisible()) {
                // A turn of the wheel over the page, down a notch and back.
                const QPointF at(page->width() / 2.0, page->height() - 4.0);
                QWheelEvent down(at, page->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                 Qt::NoScrollPhase, false);
                QApplication::sendEvent(page, &down);
                EXPECT_GT(v->value(), 0);
                QWheelEvent up(at, page->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
                QApplication::sendEvent(page, &up);
                EXPECT_EQ(v->value(), 0);
            }
        }
    }
}

// The Temperature && Clocks window, opened by ticking a clock logo, covers
// none of the main window's controls a clock logo is made with, rolled up or
// not, and lies inside the screen's work area.
TEST_F(ScreenLayoutTest, ClockSettingsWindowOpensClearOfTheLogoButtons)
{
    for (const QSize& size : testsupport::screenSizes()) {
        SCOPED_TRACE(size.height());
        store_.DeleteSetting(QStringLiteral("ACLK"));
        auto w = startOn(size);
        ASSERT_TRUE(w);
        w->selectView(4);
        QApplication::processEvents();
        w->ChkText[2]->setChecked(false);
        w->ChkText[2]->setChecked(true);
        QApplication::processEvents();
        auto* clock = dynamic_cast<frmAnalogClock*>(w->windows[QStringLiteral("frmAnalogClock")].data());
        ASSERT_TRUE(clock && clock->isVisible());
        const QRect work = w->screen()->availableGeometry();
        const QWidget* controls[] = {w->Frame8, w->Command1, w->cbTrim, w->cbSave};
        for (int rolled = 0; rolled < 2; ++rolled) {
            SCOPED_TRACE(rolled ? "rolled up" : "whole");
            const QRect frame = clock->frameGeometry();
            EXPECT_TRUE(work.contains(frame)) << text(frame).toStdString();
            for (const QWidget* c : controls) {
                const QRect r(c->mapToGlobal(QPoint(0, 0)), c->size());
                EXPECT_FALSE(frame.intersects(r)) << c->objectName().toStdString() << " " << text(r).toStdString()
                                                  << " under " << text(frame).toStdString();
            }
            clock->mnuResize->trigger(); // "Minimize"
            QApplication::processEvents();
        }
    }
}

namespace {

// What of `w` shows on the screen: its rectangle in `top`'s pixels, cut by each
// of its parents up to `top`.
QRect shownIn(const QWidget* w, const QWidget* top)
{
    QRect shown(w->mapTo(top, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        shown &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
    return shown & top->rect();
}

} // namespace

// Each page turned down by the mouse wheel, at both screen sizes (File
// Utilities also in FTP mode, whose page is the tallest): what shows of the
// page stays below the bands, beside the side band and above the status bar,
// every button of the bands is the one a click at its middle reaches, and a
// click on "Logo" there goes to the Logo page.
TEST_F(ScreenLayoutTest, PagesTurnedByTheWheelKeepBelowTheBands)
{
    put("Settings", "NetworkDiagnosis", "0");
    struct Case {
        int view;
        bool ftp;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, false}, {3, false}, {3, true}, {4, false}};
    for (const QSize& size : testsupport::screenSizes()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(
                QStringLiteral("%1 view %2%3").arg(size.height()).arg(c.view).arg(c.ftp ? " FTP" : "").toStdString());
            auto w = startOn(size);
            ASSERT_TRUE(w);
            if (c.ftp != w->mnuFTP->isChecked())
                w->mnuFTP->trigger();
            w->selectView(c.view);
            QApplication::processEvents();
            QGroupBox* page = nullptr;
            for (QGroupBox* f : w->fdisplay)
                page = f->isVisible() ? f : page;
            ASSERT_NE(page, nullptr);
            const QPointF at(page->width() / 2.0, std::min(page->height() - 4.0, 300.0));
            for (int notch = 0; notch < 5; ++notch) {
                QWheelEvent down(at, page->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                 Qt::NoScrollPhase, false);
                QApplication::sendEvent(page, &down);
            }
            QApplication::processEvents();
            if (size.height() == 768 && c.ftp) {
                EXPECT_GT(w->VScroll2->value(), 0); // this page does turn
            }
            const QWidget* interior = w->centralWidget();
            const QRect shown = shownIn(page, interior);
            std::vector<const QWidget*> above{w->CBtools[0], w->sbStatus};
            if (w->CBtools[1]->isVisible())
                above.push_back(w->CBtools[1]);
            for (const QWidget* band : above) {
                const QRect r(band->mapTo(interior, QPoint(0, 0)), band->size());
                EXPECT_FALSE(shown.intersects(r)) << band->objectName().toStdString() << " " << text(r).toStdString()
                                                  << " under the page's " << text(shown).toStdString();
            }
            for (const QWidget* band :
                 {static_cast<const QWidget*>(w->CBtools[0]), static_cast<const QWidget*>(w->CBtools[1])}) {
                if (!band->isVisible())
                    continue;
                for (const QAbstractButton* b : band->findChildren<QAbstractButton*>()) {
                    if (!b->isVisible() || b->size().isEmpty())
                        continue;
                    const QPoint middle = b->mapTo(w.get(), b->rect().center());
                    const QWidget* hit = w->childAt(middle);
                    EXPECT_TRUE(hit && (hit == b || b->isAncestorOf(hit)))
                        << b->text().toStdString() << " " << b->objectName().toStdString() << " hit "
                        << (hit ? hit->objectName().toStdString() : std::string("nothing"));
                }
            }
            if (const QString out = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR"); !out.isEmpty())
                w->grab().save(QStringLiteral("%1/wheel-%2-view%3%4.png")
                                   .arg(out)
                                   .arg(size.height())
                                   .arg(c.view)
                                   .arg(c.ftp ? "-ftp" : ""));
            // The user's click on "Logo", delivered to what lies under the pointer.
            const QPoint logo = w->oView[0]->mapTo(w.get(), w->oView[0]->rect().center());
            if (QWidget* hit = w->childAt(logo); hit && w->oView[0]->isVisible()) {
                QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(w.get(), logo));
                EXPECT_TRUE(w->oView[0]->isChecked());
                EXPECT_TRUE(w->fdisplay[3]->isVisible());
            }
        }
    }
}

// The Temperature && Clocks window at both screen sizes: clear of the main
// window's title bar and of the clock page's controls (the logo choice boxes,
// Get Logo, Format, Save, the picture statistics, every button of its bands);
// hidden by a switch to every other page and back with its own page when the
// choices were kept.
TEST_F(ScreenLayoutTest, ClockWindowKeepsClearAndGoesWithItsPage)
{
    for (const QSize& size : testsupport::screenSizes()) {
        SCOPED_TRACE(size.height());
        store_.DeleteSetting(QStringLiteral("ACLK"));
        auto w = startOn(size);
        ASSERT_TRUE(w);
        auto openClock = [&]() -> frmAnalogClock* {
            w->selectView(4);
            QApplication::processEvents();
            if (!w->ChkText[2]->isChecked())
                w->ChkText[2]->setChecked(true);
            QApplication::processEvents();
            return dynamic_cast<frmAnalogClock*>(w->windows[QStringLiteral("frmAnalogClock")].data());
        };
        frmAnalogClock* clock = openClock();
        ASSERT_TRUE(clock && clock->isVisible());
        const QRect frame = clock->frameGeometry();
        const QRect mainFrame = w->frameGeometry();
        if (const QString out = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR"); !out.isEmpty()) {
            // The screen as the user sees it: the main window with the clock window over it.
            QImage screen(w->screen()->geometry().size(), QImage::Format_RGB32);
            screen.fill(Qt::black);
            QPainter p(&screen);
            p.drawPixmap(w->geometry().topLeft() - w->screen()->geometry().topLeft(), w->grab());
            p.drawPixmap(clock->geometry().topLeft() - w->screen()->geometry().topLeft(), clock->grab());
            p.end();
            screen.save(QStringLiteral("%1/clock-window-%2.png").arg(out).arg(size.height()));
        }
        int title = w->geometry().top() - mainFrame.top();
        if (title <= 0)
            title = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w.get());
        const QRect titleBar(mainFrame.left(), mainFrame.top(), mainFrame.width(), title);
        EXPECT_FALSE(frame.intersects(titleBar))
            << text(frame).toStdString() << " over " << text(titleBar).toStdString();
        EXPECT_TRUE(w->screen()->availableGeometry().contains(frame)) << text(frame).toStdString();
        std::vector<const QWidget*> controls{w->Frame8, w->lIL, w->lIT, w->Command1, w->cbTrim, w->cbSave};
        for (const QCheckBox* c : w->ChkText)
            controls.push_back(c);
        for (const QCheckBox* c : w->sGrabHand)
            controls.push_back(c);
        // The page's options and tools in its bands.
        for (const BandContainer* band : {w->CBtools[0], w->CBtools[1]})
            for (const QAbstractButton* b : band->findChildren<QAbstractButton*>())
                controls.push_back(b);
        for (const QWidget* c : controls) {
            if (!c->isVisible())
                continue;
            const QRect r(c->mapToGlobal(QPoint(0, 0)), c->size());
            EXPECT_FALSE(frame.intersects(r)) << c->objectName().toStdString() << " " << text(r).toStdString()
                                              << " under " << text(frame).toStdString();
        }
        for (int page = 0; page < 4; ++page) {
            SCOPED_TRACE(page);
            clock = openClock();
            ASSERT_TRUE(clock && clock->isVisible());
            w->selectView(page);
            QApplication::processEvents();
            const frmAnalogClock* after = frmAnalogClock::loaded(*w);
            EXPECT_TRUE(!after || after->isHidden());
            if (page == 3) {
                // File Utilities keeps the clock choices: the window comes back with its page.
                w->selectView(4);
                QApplication::processEvents();
                after = frmAnalogClock::loaded(*w);
                ASSERT_TRUE(after);
                EXPECT_TRUE(after->isVisible());
            }
        }
    }
}

// View > Map Overview of each HD standard at full size, on both screens:
// the map sits in the main window's inner right corner above the status bar,
// so that every status panel stays in view, and on the screen.
TEST_F(ScreenLayoutTest, MapOverviewLeavesTheStatusPanelsInView)
{
    put("File", "Zoom", "0");
    for (const QSize& size : testsupport::screenSizes()) {
        for (const int standard : {2, 3}) {
            SCOPED_TRACE(QStringLiteral("%1 standard %2").arg(size.height()).arg(standard).toStdString());
            auto w = startOn(size);
            ASSERT_TRUE(w);
            w->selectStandard(standard);
            QApplication::processEvents();
            w->mnuMapOver->trigger();
            QApplication::processEvents();
            Map* map = Map::find(*w);
            ASSERT_NE(map, nullptr);
            ASSERT_TRUE(map->isVisible());
            const QRect frame = map->frameGeometry();
            const QRect status(w->sbStatus->mapToGlobal(QPoint(0, 0)), w->sbStatus->size());
            EXPECT_FALSE(frame.intersects(status))
                << text(frame).toStdString() << " over " << text(status).toStdString();
            EXPECT_TRUE(w->screen()->availableGeometry().contains(frame)) << text(frame).toStdString();
            const QWidget* inner = w->centralWidget();
            EXPECT_EQ(frame.right(), inner->mapToGlobal(QPoint(inner->width() - 1, 0)).x());
            EXPECT_EQ(frame.bottom(), status.top() - 1);
            map->close();
        }
    }
}

// The wizard's slate formatted in the 1080i quarter view at both screen sizes,
// started from the Temperature && Clocks page with clock logos chosen and from
// the Slate page: the two roads give the same quarter pictures, and no row of
// them is black where the slate has content.
TEST_F(ScreenLayoutTest, WizardSlateFormatsAlikeFromTheClockAndSlatePages)
{
    put("Slate", "Back", "65280"); // a green slate on the black of the rest of the box
    put("File", "Zoom", "1");
    for (const QSize& size : testsupport::screenSizes()) {
        std::map<int, std::vector<QImage>> quarters;
        int slateLines = 0;
        for (const int page : {4, 1}) {
            SCOPED_TRACE(QStringLiteral("%1 page %2").arg(size.height()).arg(page).toStdString());
            auto w = startOn(size);
            ASSERT_TRUE(w);
            w->selectStandard(2);
            w->selectView(page);
            if (page == 4)
                for (const int box : {0, 1, 3}) // temperature, digital clock, date
                    w->ChkText[std::size_t(box)]->setChecked(true);
            QApplication::processEvents();
            ASSERT_EQ(w->state().CurrentLogo, 1);
            ASSERT_TRUE(wizardSlate(*w, QStringLiteral("Slate\nSecond line of it")));
            slateLines = int(std::abs(w->state().DibHeight));
            ASSERT_GT(slateLines, 8);
            w->sGrabHand[0]->setChecked(true);
            w->cbTrim->click(); // Format
            ASSERT_TRUE(w->state().LogoFormatted) << box_.texts().join(QLatin1Char('|')).toStdString();
            QApplication::processEvents();
            std::vector<QImage>& shown = quarters[page];
            for (const forms::PictureBox* pane : {w->PictPixnew[1], w->PictPixnewCombo[1]})
                shown.push_back(pane->surface().image().convertToFormat(QImage::Format_RGB32));
            // Each row of the quarter view stands for four lines of the picture.
            for (const QImage& q : shown) {
                for (int row = 0; 4 * row < slateLines && row < q.height(); ++row) {
                    bool black = true;
                    for (int x = 0; x < q.width() && black; ++x)
                        black = (q.pixel(x, row) & 0xFFFFFF) == 0;
                    EXPECT_FALSE(black) << "row " << row << " of " << q.height();
                }
            }
        }
        SCOPED_TRACE(size.height());
        ASSERT_EQ(quarters[4].size(), quarters[1].size());
        for (std::size_t k = 0; k < quarters[1].size(); ++k)
            EXPECT_TRUE(quarters[4][k] == quarters[1][k]) << (k == 0 ? "fill" : "key and fill");
    }
}

// The size readouts of Logo Statistics for a picture of a whole HD frame (four
// digits each) on the Logo and Temperature && Clocks pages at both screen
// sizes: each shows its whole text inside its frame.
TEST_F(ScreenLayoutTest, LogoStatisticsShowTheirWholeText)
{
    QTemporaryDir dir;
    const QString png = flatPicture(dir.filePath(QStringLiteral("frame.png")), QSize(1920, 1080));
    if (png.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    for (const QSize& size : testsupport::screenSizes()) {
        auto w = startOn(size);
        ASSERT_TRUE(w);
        w->selectStandard(2);
        w->selectView(0);
        box_.script({forms::vbNo}); // no key file
        dialogs.answerFile(png);
        w->Command1->click();
        ASSERT_TRUE(w->state().PictureLoaded) << box_.texts().join(QLatin1Char('|')).toStdString();
        for (const int page : {0, 4}) {
            SCOPED_TRACE(QStringLiteral("%1 page %2").arg(size.height()).arg(page).toStdString());
            w->selectView(page);
            QApplication::processEvents();
            EXPECT_EQ(w->lIH->text(), QStringLiteral("Height: Lines  1080"));
            EXPECT_EQ(w->lIW->text(), QStringLiteral("Width: Pixels  1920"));
            for (const QLabel* l : {w->lIH, w->lIW, w->lIT, w->lIL}) {
                EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()))
                    << l->text().toStdString() << " in " << l->width();
                EXPECT_TRUE(w->Frame8->rect().contains(QRect(l->mapTo(w->Frame8, QPoint(0, 0)), l->size())))
                    << l->text().toStdString();
            }
        }
    }
}
