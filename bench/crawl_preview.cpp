// The crawl editor's preview at rest and at work: the processor time the open window takes
// while the user types nothing (no text: the clock does not tick) and while a crawl moves at
// 10 ms a tick, beside the same two states of a bare Qt window (an empty text box; a label that
// a 10 ms timer moves across the window), each over half a second of wall time, in alternating
// pairs (each window made afresh, alone, outside the half second); prints the median processor
// times and the median and spread of each ratio of ours to the bare window.
#include "bench/BenchSupport.h"
#include "manager/crawls/CrawlEditorModel.h"
#include "manager/crawls/frmCrawlEditor.h"

#include "library/clsOrvansRegistry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr int kWindowMs = 500;

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs the event loop for kWindowMs; gives the processor seconds it took.
double cpuOverWindow()
{
    QEventLoop loop;
    QTimer::singleShot(kWindowMs, &loop, &QEventLoop::quit);
    const double start = processSeconds();
    loop.exec();
    return processSeconds() - start;
}

struct Editor {
    QTemporaryDir dir;
    QMdiArea area;
    frmCrawlEditor* window = nullptr;

    Editor()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        auto settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
        settings->setAppName(QStringLiteral("CrawlPreviewBench"));
        settings->SaveSetting(QStringLiteral("Crawl"), QStringLiteral("UseEnhancedFont"), QStringLiteral("0"));
        area.resize(1200, 800);
        area.show();
        frmCrawlEditor::Setup s;
        s.settings = settings;
        s.mainWidth = 18000;
        s.mainHeight = 12000;
        window = new frmCrawlEditor(std::move(s));
        area.addSubWindow(window)->show();
    }
};

// What a bare Qt window of the same size takes: an empty text box; a label on a 10 ms timer.
struct Bare {
    QWidget window;
    QPlainTextEdit* text = new QPlainTextEdit(&window);
    QLabel* label = new QLabel(&window);
    QTimer timer;
    double left = 0;

    Bare()
    {
        window.resize(900, 600);
        text->setGeometry(180, 60, 540, 300);
        label->setText(QStringLiteral("BREAKING NEWS: the crawl editor's preview at work"));
        QFont font(QStringLiteral("Arial"));
        font.setBold(true);
        font.setPointSize(60);
        label->setFont(font);
        label->setAutoFillBackground(true);
        label->setStyleSheet(QStringLiteral("background: red; color: white"));
        label->adjustSize();
        left = window.width();
        window.show();
        QObject::connect(&timer, &QTimer::timeout, [this] {
            left -= 3.0 / 15; // rate 5 at 59.94: 3 twips a tick
            if (left + label->width() <= 0)
                left = window.width();
            label->move(int(left), 400);
        });
    }
};

// The editor, its preview box moving or not, and whether the box has moved (or begun its
// pause) since mark().
struct EditorRun : Editor {
    double left = 0;
    void start(bool moving)
    {
        if (moving) {
            window->cmbRate->setCurrentText(QStringLiteral("5"));
            window->setEntryText(QStringLiteral("BREAKING NEWS: the crawl editor's preview at work"));
        }
    }
    void mark() { left = window->PreviewMotion().left; }
    bool moved() const { return window->PreviewMotion().left != left || window->PreviewMotion().Pausing(); }
};

struct BareRun : Bare {
    int x = 0;
    void start(bool moving)
    {
        if (moving)
            timer.start(10);
    }
    void mark() { x = label->x(); }
    bool moved() const { return label->x() != x; }
};

// The processor seconds of the event loop over kWindowMs with a window of its own, made and set
// going first; below 0 when its box moved and should not have, or did not and should have.
template <class Window>
benchsupport::TimedRun overWindow(bool moving, const char* who)
{
    return [moving, who] {
        Window w;
        w.start(moving);
        QApplication::processEvents();
        w.mark();
        const double cpu = cpuOverWindow();
        if (w.moved() == moving)
            return cpu;
        std::fprintf(stderr, "%s: the box %s\n", who, moving ? "did not move" : "moved");
        return -1.0;
    };
}

} // namespace

int main(int argc, char** argv)
{
    for (const bool moving : {false, true})
        benchsupport::registerPaired(moving ? "CrawlPreviewMoving" : "CrawlPreviewIdle",
                                     overWindow<EditorRun>(moving, "the crawl editor"),
                                     overWindow<BareRun>(moving, "the bare window"), benchsupport::pairCount(4));
    return benchsupport::runWithOffscreenApplication(argc, argv, [] {
        if (!benchsupport::ran("CrawlPreviewIdle") && !benchsupport::ran("CrawlPreviewMoving"))
            return;
        std::printf("\nprocessor time over %d ms of wall time, crawl editor / bare Qt window\n", kWindowMs);
        benchsupport::printPaired("CrawlPreviewIdle", "idle");
        benchsupport::printPaired("CrawlPreviewMoving", "moving");
    });
}
