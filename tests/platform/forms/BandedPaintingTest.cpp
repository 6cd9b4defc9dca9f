/*
 * Renders the same widgets under the application's plain style and under forms::BandedStyle and
 * demands identical pixels, then checks that banded painting sets no pool thread to work. Each
 * case is a recipe that builds a fresh window under the style in force, and rendered() draws it
 * over a fixed ground colour. The style is shared by the whole application, so AppStyle has to be
 * created before a test switches it. The thread check reads /proc and therefore needs Linux.
 */
#include "platform/forms/BandedPainting.h"

#include "platform/forms/PictureBox.h"
#include "platform/gdi/Raster.h"
#include "tests/support/EventWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QStyleFactory>
#include <QThread>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The application's style as a plain start has it, and back again after a test.
class AppStyle {
public:
    // Keeps the name rather than the pointer, because setStyle() hands ownership to QApplication,
    // which deletes the style it replaces.
    AppStyle() : name_(QApplication::style()->name()) {}
    // Runs as well when an ASSERT leaves the test early, so a later test does not start with the
    // banded style.
    ~AppStyle() { plain(); }
    AppStyle(const AppStyle&) = delete;
    AppStyle& operator=(const AppStyle&) = delete;
    void plain() const { QApplication::setStyle(QStyleFactory::create(name_)); }

private:
    QString name_;
};

// A picture of every pixel kind a picture box shows: colour ramps, noise, and
// an alpha that ramps across (for the translucent formats).
QImage picture(QSize size, QImage::Format format)
{
    // Drawn in ARGB32, where setPixel() takes colours with plain alpha; the conversion at the end
    // premultiplies or drops the alpha as the format asks.
    QImage image(size, QImage::Format_ARGB32);
    // The seed is fixed so that two calls with the same size and format give the same picture. The
    // plain and the banded window are built separately and could not be compared otherwise.
    std::uint32_t seed = 0x9E3779B9U;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            // Alpha grows along the diagonal from 0 to at most 254, as x + y stays at least 2
            // below the divisor: for 600 by 500 the last pixel has 1098 * 255 / 1100 = 254.
            image.setPixel(
                x, y,
                qRgba((x * 5) & 255, (y * 3) & 255, int(seed & 255), (x + y) * 255 / (size.width() + size.height())));
        }
    return image.convertToFormat(format);
}

// A window of widgets drawn by the two elements the banded style draws in bands.
struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    QRegion region; // the part rendered; empty: all of it
};

// The window is 20 pixels larger than the box each way, leaving a margin of 10 around it. It owns
// the box, and the box its children, so the caller holds only the window.
std::unique_ptr<QWidget> groupBox(const QString& title, QSize size, bool checkable, int opaqueChildren)
{
    auto window = std::make_unique<QWidget>();
    window->resize(size + QSize(20, 20));
    auto* box = new QGroupBox(title, window.get());
    box->setCheckable(checkable);
    box->setGeometry(10, 10, size.width(), size.height());
    // Opaque children side by side leave the box a clip of several rectangles a line.
    for (int i = 0; i < opaqueChildren; ++i) {
        auto* child = new QLabel(box);
        child->setAutoFillBackground(true);
        // Spreads strips 20 pixels wide with gaps between them: for a width of 1200 and 9 children
        // they start at 30, 156, 283 and so on. The strips stop 40 pixels short of the top and the
        // bottom, so lines there are not interrupted. With no children the loop does not run, and
        // nothing is divided by zero.
        child->setGeometry(30 + i * (size.width() - 60) / opaqueChildren, 40, 20, size.height() - 80);
    }
    return window;
}

std::unique_ptr<QWidget> label(QSize size, const QImage& image, bool enabled)
{
    auto window = std::make_unique<QWidget>();
    window->resize(size + QSize(4, 4));
    auto* shown = new QLabel(window.get());
    shown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    shown->setGeometry(2, 2, size.width(), size.height());
    // Without the flag the pixmap could be converted to another format, and the 24-bit cases would
    // no longer draw a 24-bit picture.
    shown->setPixmap(QPixmap::fromImage(image, Qt::NoFormatConversion));
    shown->setEnabled(enabled);
    return window;
}

std::unique_ptr<QWidget> pictureBox(QSize size)
{
    auto window = std::make_unique<QWidget>();
    window->resize(size + QSize(10, 10));
    auto* box = new forms::PictureBox(window.get());
    gdi::PictureSurface& surface = box->surface();
    surface.move(5, 5);
    surface.setWidth(size.width());
    surface.setHeight(size.height());
    // Sets every second pixel of every third row, one in six, from a formula in x and y, so two
    // boxes of the same size get the same pixels.
    for (int y = 0; y < size.height(); y += 3)
        for (int x = 0; x < size.width(); x += 2)
            gdi::setPixel(&surface.hdc(), x, y, gdi::rgb(x & 255, y & 255, (x * y) & 255));
    window->show(); // the box shows its surface's pixels when shown
    return window;
}

QImage rendered(QWidget& window, const QRegion& region)
{
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(30, 60, 90, 255));
    // An empty region means the whole window. Pixels outside the region keep the ground colour,
    // which the first test fills in again to tell whether a case drew anything; both places need
    // the same value.
    window.render(&image, QPoint(), region.isEmpty() ? QRegion(window.rect()) : region);
    return image;
}

// Rows of rectangles with gaps: a region of several rectangles a line.
QRegion combed(QSize size, int teeth)
{
    QRegion region;
    // For a width of 820 and 12 teeth, each tooth is 820 / 12 - 7 = 61 wide and they start at 0,
    // 68, 136, 205, which leaves gaps of 7 or 8. The width per tooth has to be more than 7, or the
    // rectangles are empty.
    for (int i = 0; i < teeth; ++i)
        region += QRect(i * size.width() / teeth, 0, size.width() / teeth - 7, size.height());
    return region;
}

const std::vector<Case>& cases()
{
    // The table is built once, but its widgets are not: make runs anew for each window, under the
    // style set at that moment. Regions are in window coordinates, so the combs take the window's
    // size, such as 820 by 620 for a box of 800 by 600.
    static const std::vector<Case> table = {
        {"titled group box",
         [] {
             return groupBox(QStringLiteral("Logo"), {900, 700}, false, 0);
         },
         {}},
        {"untitled group box",
         [] {
             return groupBox({}, {300, 1000}, false, 0);
         },
         {}},
        {"checkable group box",
         [] {
             return groupBox(QStringLiteral("Key"), {640, 480}, true, 0);
         },
         {}},
        {"group box with opaque children",
         [] {
             return groupBox(QStringLiteral("Logo"), {1200, 800}, false, 9);
         },
         {}},
        {"group box through a comb",
         [] {
             return groupBox(QStringLiteral("Logo"), {800, 600}, false, 3);
         },
         combed({820, 620}, 12)},
        {"short group box",
         [] {
             return groupBox(QStringLiteral("Trim"), {400, 40}, false, 0);
         },
         {}},
        {"24-bit picture",
         [] {
             return label({1000, 700}, picture({1000, 700}, QImage::Format_BGR888), true);
         },
         {}},
        {"translucent picture",
         [] {
             return label({600, 500}, picture({600, 500}, QImage::Format_ARGB32_Premultiplied), true);
         },
         {}},
        {"picture larger than its label",
         [] {
             return label({300, 200}, picture({500, 450}, QImage::Format_ARGB32), true);
         },
         {}},
        {"picture of a disabled label",
         [] {
             return label({400, 300}, picture({400, 300}, QImage::Format_RGB32), false);
         },
         {}},
        {"24-bit picture through a comb",
         [] {
             return label({700, 400}, picture({700, 400}, QImage::Format_BGR888), true);
         },
         combed({704, 404}, 20)},
        {"a strip of a group box",
         [] {
             return groupBox(QStringLiteral("Logo"), {900, 700}, false, 2);
         },
         QRegion(0, 300, 920, 40)},
        {"two strips of a 24-bit picture",
         [] {
             // Rows 100 to 119 and 500 to 649 are drawn, so the painting has to begin inside the
             // picture and skip the rows between the strips.
             return label({1000, 700}, picture({1000, 700}, QImage::Format_BGR888), true);
         },
         QRegion(0, 100, 1004, 20) + QRegion(0, 500, 1004, 150)},
        {"picture box",
         [] {
             return pictureBox({720, 576});
         },
         {}},
    };
    return table;
}

// The voluntary context switches of each thread of Qt's thread pools, by thread.
std::map<std::string, std::string> pooledThreads()
{
    std::map<std::string, std::string> threads;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        // The kernel keeps 15 characters of a thread's name, and "Thread (pooled)" is exactly that
        // long. A thread may end between the listing and the open; it is then left out, here and
        // at its status file.
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("Thread (pooled)"))
            continue;
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        std::string switches;
        // The count grows when a thread gives up the processor to wait, so a pool thread that was
        // woken and went back to waiting shows a new number. The prefix is 24 characters long, and
        // the nonvoluntary line does not start with it.
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                switches = line.mid(24).trimmed().toStdString();
        threads[tid.toStdString()] = switches;
    }
    return threads;
}

// The pools' threads once none of them moves any more: a thread still going
// back to its wait after earlier work is waited for.
std::map<std::string, std::string> settledPooledThreads()
{
    // Two equal snapshots 20 ms apart count as settled. If that does not happen within the time
    // limit, the last snapshot is returned and the caller gets no sign of it.
    QElapsedTimer clock;
    clock.start();
    std::map<std::string, std::string> last = pooledThreads();
    while (clock.elapsed() < testsupport::kEventWaitMs) {
        QThread::msleep(20);
        std::map<std::string, std::string> now = pooledThreads();
        if (now == last)
            return now;
        last = std::move(now);
    }
    return last;
}

} // namespace

TEST(BandedPainting, EveryBandedElementIsDrawnAsThePlainStyleDrawsIt)
{
    const AppStyle style;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // Set before make(), because new widgets take the application's style. The case before
        // this one has left the banded style in place.
        style.plain();
        const std::unique_ptr<QWidget> plainWindow = c.make();
        const QImage plain = rendered(*plainWindow, c.region);
        forms::useBandedPainting();
        ASSERT_NE(dynamic_cast<forms::BandedStyle*>(QApplication::style()), nullptr);
        const std::unique_ptr<QWidget> bandedWindow = c.make();
        const QImage banded = rendered(*bandedWindow, c.region);
        // Drawn again in the same window, through the style the window now has.
        const QImage again = rendered(*plainWindow, c.region);
        ASSERT_EQ(plain.size(), banded.size());
        // The comparison is exact, without tolerance: a single differing pixel fails the case.
        EXPECT_TRUE(plain == banded);
        EXPECT_TRUE(plain == again);
        // The case shows something: the two renderings differ from the ground.
        QImage ground(plain.size(), plain.format());
        // If nothing were drawn at all, both comparisons above would hold without proving
        // anything.
        ground.fill(qRgba(30, 60, 90, 255));
        EXPECT_FALSE(plain == ground);
    }
}

TEST(BandedPainting, ATallFrameOrPictureIsDrawnWithoutAThreadPool)
{
    const AppStyle style;
    const auto tall = [] {
        auto window = groupBox(QStringLiteral("Logo"), {1200, 1000}, false, 4);
        auto* shown = new QLabel(window.get());
        shown->setGeometry(600, 100, 500, 800);
        shown->setPixmap(QPixmap::fromImage(picture({500, 800}, QImage::Format_BGR888), Qt::NoFormatConversion));
        return window;
    };
    // The plain style hands the tall fills to a pool: new threads, or old ones woken.
    style.plain();
    std::unique_ptr<QWidget> window = tall();
    // Read after the window is built, so that pool work done meanwhile, such as converting the
    // picture, does not count as painting.
    const std::map<std::string, std::string> beforePlain = settledPooledThreads();
    rendered(*window, {});
    // This is the control: it shows that such a window does set pool threads to work here and that
    // the snapshots reveal it. Otherwise the banded half could pass merely because there was
    // nothing to split.
    EXPECT_NE(settledPooledThreads(), beforePlain) << "the plain style split no fill";

    forms::useBandedPainting();
    // The new window is complete before the assignment destroys the old one, and the snapshot
    // comes after both.
    window = tall();
    const std::map<std::string, std::string> before = settledPooledThreads();
    // Two passes draw the whole window; the third goes through a comb, so that a clip of several
    // rectangles a line is covered too.
    for (int i = 0; i < 3; ++i)
        rendered(*window, i == 2 ? combed(window->size(), 5) : QRegion());
    // The maps must agree in threads and in counts, so a newly started pool thread fails this just
    // as a woken one does.
    EXPECT_EQ(pooledThreads(), before);
}
