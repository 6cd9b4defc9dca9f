// The crawl editor's preview at rest and at work: the processor time the open window takes
// while the user types nothing (no text: the clock does not tick) and while a crawl moves at
// 10 ms a tick, beside the same two states of a bare Qt window (an empty text box; a label that
// a 10 ms timer moves across the window), each over half a second of wall time. Prints the
// ratios of ours to the bare window.
#include "bench/BenchSupport.h"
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
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kWindowMs = 500;

std::map<std::string, double> cpuShare; // processor seconds per wall second, by benchmark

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

void measure(benchmark::State& state, const std::string& name)
{
    QApplication::processEvents();
    double total = 0;
    for (auto _ : state) {
        const double cpu = cpuOverWindow();
        state.SetIterationTime(cpu);
        total += cpu;
    }
    if (state.iterations() > 0) {
        const double share = total / (double(state.iterations()) * kWindowMs / 1000.0);
        state.counters["cpu_percent"] = 100 * share;
        cpuShare[name] = share;
    }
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

void BM_CrawlEditorIdle(benchmark::State& state)
{
    Editor editor;
    measure(state, "ours idle");
}

void BM_CrawlEditorMoving(benchmark::State& state)
{
    Editor editor;
    editor.window->cmbRate->setCurrentText(QStringLiteral("5"));
    editor.window->setEntryText(QStringLiteral("BREAKING NEWS: the crawl editor's preview at work"));
    measure(state, "ours moving");
}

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

void BM_BareQtIdle(benchmark::State& state)
{
    Bare bare;
    measure(state, "bare idle");
}

void BM_BareQtMoving(benchmark::State& state)
{
    Bare bare;
    bare.timer.start(10);
    measure(state, "bare moving");
}

void ratio(const char* what, const std::string& ours, const std::string& theirs)
{
    if (!cpuShare.count(ours) || !cpuShare.count(theirs))
        return;
    const double a = cpuShare[ours], b = cpuShare[theirs];
    std::printf("%s: %.2f %% / %.2f %% of one core", what, 100 * a, 100 * b);
    if (b > 0)
        std::printf(" = %.2f", a / b);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::Unattended unattended;
    benchmark::Initialize(&argc, argv);
    using Bench = void (*)(benchmark::State&);
    const std::pair<const char*, Bench> benches[] = {{"CrawlEditorIdle", BM_CrawlEditorIdle},
                                                     {"BareQtIdle", BM_BareQtIdle},
                                                     {"CrawlEditorMoving", BM_CrawlEditorMoving},
                                                     {"BareQtMoving", BM_BareQtMoving}};
    for (const auto& [name, fn] : benches)
        benchmark::RegisterBenchmark(name, fn)
            ->UseManualTime()
            ->Iterations(benchsupport::iterations(4))
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nprocessor time, crawl editor / bare Qt window, over %d ms of wall time\n", kWindowMs);
    ratio("idle", "ours idle", "bare idle");
    ratio("moving", "ours moving", "bare moving");
    return 0;
}
