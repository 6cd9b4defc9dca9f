#include "tests/studio/shell/PictureShellFixture.h"

#include "platform/forms/BandedPainting.h"
#include "studio/shell/StatusPanels.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QIconEngine>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>

#include <map>
#include <set>
#include <vector>

namespace {

// The application's plain style, made again when the test ends.
struct RestoredStyle {
    const QString name = QApplication::style()->name();
    ~RestoredStyle() { QApplication::setStyle(QStyleFactory::create(name)); }
};

// An icon of one colour that counts the pictures made of it.
class CountingIconEngine : public QIconEngine {
public:
    CountingIconEngine(QColor colour, int* made) : colour_(colour), made_(made) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->fillRect(rect, colour_);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        ++*made_;
        QPixmap p(size);
        p.fill(colour_);
        return p;
    }
    QIconEngine* clone() const override { return new CountingIconEngine(colour_, made_); }

private:
    QColor colour_;
    int* made_;
};

} // namespace

// A status picture is set for every frame the unit sends and every pack the studio sends, so
// setting one makes no picture of its icon: each is made once, and the panel shows it as the
// icon draws it.
TEST(StatusPanelPictures, EachIconIsMadeIntoAPictureOnceHoweverOftenItIsShown)
{
    int made = 0;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    std::vector<QIcon> icons;
    for (const QColor& c : colours)
        icons.emplace_back(new CountingIconEngine(c, &made));
    StatusPanels bar({140, 40, 0});
    bar.setImageList(icons);
    // The second panel's box, and its picture: the first label made in it.
    const QList<QFrame*> boxes = bar.findChildren<QFrame*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(boxes.size(), 3);
    const QList<QLabel*> labels = boxes[1]->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    QLabel* icon = labels.isEmpty() ? nullptr : labels.first();
    ASSERT_NE(icon, nullptr);
    struct Case {
        int image;
        QColor shown; // invalid: no picture
    };
    const Case cases[] = {{2, Qt::green}, {1, Qt::red}, {3, Qt::blue}, {0, QColor()}, {2, Qt::green}};
    for (int round = 0; round < 20; ++round) {
        for (const Case& c : cases) {
            bar.setPanelPicture(2, c.image);
            ASSERT_EQ(bar.panelPicture(2), c.image);
            ASSERT_EQ(icon->isVisibleTo(&bar), c.shown.isValid()) << c.image;
            if (c.shown.isValid()) {
                const QImage shown = icon->pixmap().toImage();
                ASSERT_FALSE(shown.isNull());
                ASSERT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), c.shown) << c.image;
            }
        }
    }
    EXPECT_LE(made, 3);
}

// The main window after Get Logo and Format of an SD picture, in every view a
// user goes through on that road, looks the same pixel for pixel whether its
// frames and pictures are drawn in bands or whole.
TEST_F(PictureShellTest, TheBandedWindowLooksAsThePlainOneAfterGetLogoAndFormat)
{
    const RestoredStyle restore;

    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    put("File", "Standard", "1");
    put("Settings", "NetworkDiagnosis", "0");
    auto w = start();
    ASSERT_FALSE(w->unloaded());
    w->resize(1366, 740);
    QImage picture(720, 576, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x & 255, y & 255, (x ^ y) & 255, (x + y) % 256));
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));

    const auto grabs = [&] {
        // The Logo page, then the File Utilities page and back.
        std::vector<QImage> shots{w->grab().toImage()};
        w->selectView(3);
        shots.push_back(w->grab().toImage());
        w->selectView(0);
        return shots;
    };
    const auto both = [&](const char* step) {
        SCOPED_TRACE(step);
        QApplication::setStyle(QStyleFactory::create(restore.name));
        QApplication::processEvents();
        const std::vector<QImage> plain = grabs();
        forms::useBandedPainting();
        QApplication::processEvents();
        const std::vector<QImage> banded = grabs();
        ASSERT_EQ(plain.size(), banded.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            ASSERT_EQ(plain[i].size(), w->size());
            EXPECT_TRUE(plain[i] == banded[i]) << "view " << i;
        }
    };
    both("started");
    dialogs.answerFile(path);
    w->Command1->click();
    QApplication::processEvents();
    ASSERT_TRUE(w->state().PictureLoaded);
    both("logo got");
    for (std::size_t b = 0; b < w->sGrabHand.size(); ++b)
        w->sGrabHand[b]->setChecked(b == 0);
    w->cbTrim->click();
    QApplication::processEvents();
    ASSERT_TRUE(w->state().LogoFormatted);
    both("formatted");
}

namespace {

// What the window's screen shows: its backing store, as the offscreen screen grabs it.
QImage onScreen(QWidget& w)
{
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Painted in bands, the window's screen (its backing store, painted a part at a time as
// the road changes it) shows after Get Logo and after Format what a fresh drawing of the
// whole window shows.
TEST_F(PictureShellTest, TheBandedScreenEndsEachStepAsAFreshDrawingOfTheWindow)
{
    const RestoredStyle restore;
    forms::useBandedPainting();

    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    put("File", "Standard", "1");
    put("Settings", "NetworkDiagnosis", "0");
    auto w = start();
    ASSERT_FALSE(w->unloaded());
    QApplication::processEvents();
    EXPECT_TRUE(onScreen(*w) == w->grab().toImage().convertToFormat(QImage::Format_RGB32));

    QImage picture(720, 576, QImage::Format_ARGB32);
    picture.fill(qRgba(20, 120, 220, 128));
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));
    dialogs.answerFile(path);
    w->Command1->click();
    QApplication::processEvents();
    ASSERT_TRUE(w->state().PictureLoaded);
    EXPECT_TRUE(onScreen(*w) == w->grab().toImage().convertToFormat(QImage::Format_RGB32));
    for (std::size_t b = 0; b < w->sGrabHand.size(); ++b)
        w->sGrabHand[b]->setChecked(b == 0);
    w->cbTrim->click();
    QApplication::processEvents();
    ASSERT_TRUE(w->state().LogoFormatted);
    EXPECT_TRUE(onScreen(*w) == w->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// A status bar refresh repaints the panels whose text or picture changed since the last
// one, and leaves the others as the screen shows them; a refresh with nothing changed
// repaints the whole bar. The screen then shows the bar as a fresh drawing of it does.
TEST_F(PictureShellTest, AStatusRefreshRepaintsThePanelsThatChanged)
{
    put("File", "Standard", "1");
    put("Settings", "NetworkDiagnosis", "0");
    auto w = start();
    ASSERT_FALSE(w->unloaded());
    QApplication::processEvents();
    StatusPanels& bar = *w->sbStatus;
    struct Paints : QObject {
        std::map<QObject*, int> of;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            of[watched] += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } paints;
    std::vector<QWidget*> texts;
    for (int i = 1; i <= bar.panelCount(); ++i) {
        auto* text = bar.findChild<QWidget*>(QStringLiteral("sbStatus.Panels(%1)").arg(i));
        ASSERT_NE(text, nullptr) << i;
        text->installEventFilter(&paints);
        texts.push_back(text);
    }
    const QRect onWindow(bar.mapTo(w.get(), QPoint(0, 0)), bar.size());
    bar.Refresh(); // what the start changed
    QApplication::processEvents();
    const struct {
        const char* name;
        std::set<int> changed; // panel numbers
        bool picture;
    } cases[] = {
        {"one text", {3}, false},
        {"a text and a picture", {3, 2}, true},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        paints.of.clear();
        for (const int panel : c.changed)
            if (c.picture && panel == 2)
                bar.setPanelPicture(2, bar.panelPicture(2) == 2 ? 3 : 2);
            else
                bar.setPanelText(panel, QStringLiteral("%1 %2").arg(c.name).arg(panel));
        bar.Refresh();
        for (int i = 1; i <= bar.panelCount(); ++i) {
            const bool repainted = c.changed.empty() || c.changed.count(i) > 0;
            const int count = paints.of[texts[std::size_t(i - 1)]];
            EXPECT_EQ(count > 0, repainted) << "panel " << i << " painted " << count;
        }
        EXPECT_TRUE(onScreen(*w).copy(onWindow) == bar.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
}

// A status bar refresh (each status a command sets on its way) paints the bar at once and
// nothing else of the window: the Logo page waiting to be painted paints in the event loop,
// and the screen then shows the window as a fresh drawing of it does.
TEST_F(PictureShellTest, AStatusRefreshPaintsTheBarAlone)
{
    put("File", "Standard", "1");
    put("Settings", "NetworkDiagnosis", "0");
    auto w = start();
    ASSERT_FALSE(w->unloaded());
    QApplication::processEvents();
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } page;
    w->fdisplay[3]->installEventFilter(&page);
    w->fdisplay[3]->update();
    w->sbStatus->setPanelText(1, QStringLiteral("Getting Logo"));
    w->sbStatus->Refresh();
    EXPECT_EQ(page.paints, 0);
    const QRect bar(w->sbStatus->mapTo(w.get(), QPoint(0, 0)), w->sbStatus->size());
    EXPECT_TRUE(onScreen(*w).copy(bar) == w->sbStatus->grab().toImage().convertToFormat(QImage::Format_RGB32));
    QApplication::processEvents();
    EXPECT_GE(page.paints, 1);
    EXPECT_TRUE(onScreen(*w) == w->grab().toImage().convertToFormat(QImage::Format_RGB32));
    w->fdisplay[3]->removeEventFilter(&page);
}
