#pragma once
// Small helpers shared by the benchmarks.
#include "library/clsOrvansRegistry.h"
#include "platform/Sanitizers.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/MsgBox.h"
#include "platform/gdi/Dib.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

// A settings tree of the benchmark's own for the studio's main window: under
// configHome, the serial ports off the machine's own, the video standard
// given, and no network report.
inline void prepareStudioSettings(const QString& configHome, const QString& standard)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    QDir(configHome + QStringLiteral("/Orvane")).removeRecursively();
    orvanetalun::clsOrvansRegistry store;
    store.setAppName(QStringLiteral("Tessaline"));
    for (int n = 1; n <= 4; ++n)
        store.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM%1").arg(n), QStringLiteral("/nonexistent/com"));
    store.SaveSetting(QStringLiteral("File"), QStringLiteral("Standard"), standard);
    // A benchmark pings no server of this machine.
    store.SaveSetting(QStringLiteral("Settings"), QStringLiteral("NetworkDiagnosis"), QStringLiteral("0"));
}

// The path of an outside program a benchmark measures against; empty, with
// the benchmark skipped for `missing`, when it is not installed.
inline QString findProgram(benchmark::State& state, const QString& name, const char* missing)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        state.SkipWithError(missing);
    return path;
}

// Runs program with args to its end: false when it cannot start, runs past
// timeoutMs, crashes or exits with an error. Its standard output goes to output.
inline bool runProgram(const QString& program, const QStringList& args, int timeoutMs = 60000,
                       QByteArray* output = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (output)
        *output = p.readAllStandardOutput();
    return true;
}

// Runs ImageMagick's convert with args to its end. Its yuv writer exits with 1
// on a good write, so the outputs decide: true when every file of outputs,
// removed first, has `bytes` bytes afterwards.
inline bool runConvert(const QString& convert, const QStringList& args, const QStringList& outputs, qint64 bytes,
                       int timeoutMs = 60000)
{
    for (const QString& output : outputs)
        QFile::remove(output);
    QProcess p;
    p.start(convert, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit)
        return false;
    for (const QString& output : outputs)
        if (QFile(output).size() != bytes)
            return false;
    return true;
}

// Mean seconds per run, by a name of the benchmark's own, for the ratios
// printed after the run.
using Seconds = std::map<std::string, double>;

// Prints what and the ratio ours / theirs; nothing when either did not run.
inline void printRatio(const Seconds& seconds, const char* what, const char* ours, const char* theirs)
{
    const auto o = seconds.find(ours);
    const auto t = seconds.find(theirs);
    if (o != seconds.end() && t != seconds.end() && t->second > 0)
        std::printf("%-52s %.2f\n", what, o->second / t->second);
}

// An HD writer input (HdLogoInput) for a 1080i picture of width x height that
// fills the whole frame, read from the two device contexts.
template <class HdInput, class Dc>
void fullFrameHdInput(HdInput& in, Dc* fill, Dc* key, int width, int height)
{
    in.VideoStandard = 2;
    in.FormattedFillDC = fill;
    in.FormattedKeyDC = key;
    in.reader.keyPaneWidth = width;
    in.reader.keyPaneHeight = height;
    in.reader.formattedFill = {0, 0, float(width), float(height)};
    in.reader.unformattedFill = {0, 0, float(width), float(height)};
}

// Writes a file of the given size filled with a fixed pattern; false on failure.
inline bool writePatternFile(const QString& path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < chunk.size(); ++i)
        chunk[i] = char((i * 2654435761u) >> 24);
    for (qint64 left = bytes; left > 0; left -= chunk.size()) {
        if (f.write(chunk.constData(), qMin<qint64>(left, chunk.size())) < 0)
            return false;
    }
    return true;
}

// Gives every byte of dib a fixed pseudo-random value.
inline void fillPattern(gdi::Dib& dib)
{
    std::uint8_t v = 1;
    for (std::uint8_t& b : dib.bits())
        b = v = std::uint8_t(v * 13 + 7);
}

// Blacks out holes all over a 24-bit key, so the soft key finds edges everywhere.
inline void punchHoles(gdi::Dib& dib)
{
    for (int y = 0; y < dib.absHeight(); ++y) {
        std::uint8_t* row = dib.row(y);
        for (int x = 0; x < dib.width(); ++x)
            if ((x / 7 + y / 5) % 3 == 0)
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 0;
    }
}

// Reports perIteration bytes handled by each iteration.
inline void setBytesPerIteration(benchmark::State& state, std::size_t perIteration)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(perIteration));
}

// Nobody sits at a benchmark's screen: while one of these lives, the first dialog the run
// meets (a message box, an input box, a file, colour or folder dialog, or any other modal
// window) ends the run at once, with the dialog's text on standard error and exit code 1.
// A benchmark that answers dialogs on purpose installs its own doubles inside it.
// beforeExit runs first (to stop the peers the run started).
class Unattended {
public:
    explicit Unattended(std::function<void()> beforeExit = {}) : beforeExit_(std::move(beforeExit))
    {
        current() = this;
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return; // no windows
        QObject::connect(&watch_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                QStringList texts{modal->windowTitle()};
                for (const QLabel* label : modal->findChildren<QLabel*>())
                    texts << label->text();
                stop(QStringLiteral("a modal window"), texts.join(QStringLiteral(" | ")));
            }
        });
        watch_.start(100);
    }
    ~Unattended() { current() = nullptr; }
    Unattended(const Unattended&) = delete;
    Unattended& operator=(const Unattended&) = delete;

    [[noreturn]] void stop(const QString& kind, const QString& text)
    {
        std::fprintf(stderr, "\nthe benchmark met %s, which nobody can answer: %s\n", qPrintable(kind),
                     qPrintable(text));
        std::fflush(stderr);
        std::fflush(stdout);
        if (beforeExit_)
            std::exchange(beforeExit_, {})();
        std::_Exit(1);
    }

private:
    static Unattended*& current()
    {
        static Unattended* instance = nullptr;
        return instance;
    }

    struct Boxes : forms::MessageBoxService {
        int show(const forms::MsgBoxRequest& r) override { current()->stop(QStringLiteral("a message box"), r.text); }
        void open(const forms::MsgBoxRequest& r, QWidget*, Answer) override { show(r); }
    };
    struct Inputs : forms::InputBoxService {
        QString ask(const forms::InputBoxRequest& r) override
        {
            current()->stop(QStringLiteral("an input box"), r.prompt);
        }
    };
    struct Dialogs : forms::CommonDialogService {
        forms::FileDialogAnswer showFile(const forms::FileDialogRequest& r) override
        {
            current()->stop(QStringLiteral("a file dialog"), r.title);
        }
        std::optional<qint32> showColor(const forms::ColorDialogRequest&) override
        {
            current()->stop(QStringLiteral("a colour dialog"), QString());
        }
        QString browseFolder(const forms::FolderDialogRequest& r) override
        {
            current()->stop(QStringLiteral("a folder dialog"), r.title);
        }
    };

    std::function<void()> beforeExit_;
    Boxes boxes_;
    Inputs inputs_;
    Dialogs dialogs_;
    forms::ServiceGuard<forms::MessageBoxService> boxesGuard_{boxes_};
    forms::ServiceGuard<forms::InputBoxService> inputsGuard_{inputs_};
    forms::ServiceGuard<forms::CommonDialogService> dialogsGuard_{dialogs_};
    QTimer watch_;
};

// Whether this run is the test run's once-over (ORVANE_BENCH_ONCE): one pair at the smallest
// size, which shows that a benchmark runs, ends by itself and gets its output right.
inline bool onceOver()
{
    return !qEnvironmentVariableIsEmpty("ORVANE_BENCH_ONCE");
}

// A benchmark's input size: `full` in a measuring run, `once` in the once-over, which takes the
// same road on a smaller input. The benchmarks' names give the full size.
template <typename T>
T sized(T full, T once)
{
    return onceOver() ? once : full;
}

// Whether the limits a benchmark keeps (a stall, a parse time, a ratio) are judged in this run:
// in a run of a plain build, never under the sanitizers (whose times are no measure) nor in the
// once-over.
inline bool limitsJudged()
{
    return !ORVANE_ADDRESS_SANITIZER && !onceOver();
}

// Limits not kept in a judged run so far.
inline int& limitsMissed()
{
    static int missed = 0;
    return missed;
}

// Prints `what`, its value and whether it keeps its limit (value <= limit): "kept", "NOT KEPT"
// (counted: the run then ends with status 1), or, in a run that does not judge limits, "not
// judged". `format` prints the value and the limit, e.g. "%.1f ms (limit %.0f ms: %s)".
inline bool keepLimit(const char* what, double value, double limit, const char* format)
{
    const bool kept = value <= limit;
    const char* verdict = !limitsJudged() ? "not judged here" : kept ? "kept" : "NOT KEPT";
    std::printf("%-56s ", what);
    std::printf(format, value, limit, verdict);
    std::printf("\n");
    if (!kept && limitsJudged())
        ++limitsMissed();
    return kept;
}

// The exit status of a benchmark's main(): 1 when a judged limit was not kept.
inline int limitsStatus()
{
    if (limitsMissed() > 0)
        std::printf("%d limit(s) NOT KEPT\n", limitsMissed());
    return limitsMissed() > 0 ? 1 : 0;
}

// main() of a benchmark that needs a QApplication: offscreen, unattended, then every
// benchmark the command line selects, then `afterwards` (a summary to print, which may keep
// limits: a judged limit not kept ends the run with status 1).
inline int runWithOffscreenApplication(int argc, char** argv, const std::function<void()>& afterwards = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Unattended unattended;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (afterwards)
        afterwards();
    return limitsStatus();
}

// Times each run of once by the wall clock as the iteration's manual time and
// keeps the mean in perIteration; a run that fails skips the benchmark with failure.
inline void timeEach(benchmark::State& state, double& perIteration, const std::function<bool()>& once,
                     const char* failure = "the step failed")
{
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!once()) {
            state.SkipWithError(failure);
            return;
        }
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        total += s;
    }
    if (state.iterations() > 0)
        perIteration = total / double(state.iterations());
}

// Times of a comparison taken in pairs: ours and theirs one after the other,
// the order alternating from pair to pair, by a nanosecond clock.
struct Pairs {
    std::vector<double> ours, theirs; // seconds
};

// Seconds of one run, or below 0 when it failed.
using TimedRun = std::function<double()>;

// A TimedRun that times run by the wall clock.
inline TimedRun wallClock(std::function<bool()> run)
{
    return [run = std::move(run)] {
        QElapsedTimer t;
        t.start();
        const bool ok = run();
        const double s = double(t.nsecsElapsed()) / 1e9;
        return ok ? s : -1.0;
    };
}

// A TimedRun of run by the wall clock with its check outside the time: prepare runs before the
// clock starts and check after it stops; a run or a check that fails gives below 0.
inline TimedRun timedRun(std::function<bool()> run, std::function<bool()> check = {},
                         std::function<void()> prepare = {})
{
    return [run = std::move(run), check = std::move(check), prepare = std::move(prepare)] {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        const bool ok = run();
        benchmark::ClobberMemory();
        const double s = double(t.nsecsElapsed()) / 1e9;
        return ok && (!check || check()) ? s : -1.0;
    };
}

// ImageMagick's own program `name` (convert, mogrify) on PATH, passing over scripts that stand
// in for it: their interpreter's start would be timed with every run. Empty when there is none.
inline QString imageMagick(const QString& name)
{
    for (const QString& dir : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QFileInfo candidate(QDir(dir).filePath(name));
        QFile f(candidate.canonicalFilePath());
        if (candidate.isExecutable() && f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray::fromHex("7f454c46"))
            return candidate.canonicalFilePath();
    }
    return {};
}

// The environment of an ImageMagick peer: truly single-threaded (OMP_NUM_THREADS=1, its only way
// to start no worker threads), or with its default threads (none set, whatever the run sets).
inline QProcessEnvironment magickEnvironment(bool singleThreaded)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (singleThreaded)
        environment.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("1"));
    else
        environment.remove(QStringLiteral("OMP_NUM_THREADS"));
    return environment;
}

// Pairs a comparison takes: RUNS from the environment (at least 1), else `fallback`.
inline int pairCount(int fallback = 9)
{
    bool ok = false;
    const int runs = qEnvironmentVariableIntValue("RUNS", &ok);
    return ok && runs > 0 ? runs : fallback;
}

// Iterations a benchmark runs: RUNS from the environment, else `n` (the test run's once-over
// sets RUNS=1).
inline int iterations(int n)
{
    return pairCount(n);
}

inline std::map<std::string, Pairs>& pairedTimes()
{
    static std::map<std::string, Pairs> times;
    return times;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Registers the benchmark `name`: each of its `pairs` iterations times ours and
// theirs once, in turn (theirs first in every other pair), keeping both in
// pairedTimes()[name]; the iteration's time is ours'. A failed run skips it.
inline benchmark::internal::Benchmark* registerPaired(const std::string& name, TimedRun ours, TimedRun theirs,
                                                      int pairs = pairCount())
{
    auto run = [name, ours = std::move(ours), theirs = std::move(theirs)](benchmark::State& state) {
        Pairs& p = pairedTimes()[name];
        p = {};
        for (auto _ : state) {
            const bool theirsFirst = p.ours.size() % 2 == 1;
            const double t1 = theirsFirst ? theirs() : ours();
            const double t2 = theirsFirst ? ours() : theirs();
            const double o = theirsFirst ? t2 : t1;
            const double t = theirsFirst ? t1 : t2;
            if (o < 0 || t < 0) {
                state.SkipWithError(o < 0 ? "our run failed" : "the peer's run failed");
                p = {};
                return;
            }
            p.ours.push_back(o);
            p.theirs.push_back(t);
            state.SetIterationTime(o);
        }
        state.counters["peer_ms"] = median(p.theirs) * 1e3;
    };
    return benchmark::RegisterBenchmark(name.c_str(), run)
        ->Iterations(pairs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// The comparison `name` ran (not when the benchmarks were only listed, or filtered out).
inline bool ran(const std::string& name)
{
    const auto it = pairedTimes().find(name);
    return it != pairedTimes().end() && !it->second.ours.empty();
}

// The ratios ours / theirs of the comparison's pairs.
inline std::vector<double> pairRatios(const std::string& name)
{
    std::vector<double> ratios;
    const auto it = pairedTimes().find(name);
    if (it == pairedTimes().end())
        return ratios;
    const Pairs& p = it->second;
    for (std::size_t i = 0; i < p.ours.size(); ++i)
        if (p.theirs[i] > 0)
            ratios.push_back(p.ours[i] / p.theirs[i]);
    return ratios;
}

// The median of the comparison's ratios; below 0 when it did not run.
inline double medianRatio(const std::string& name)
{
    const std::vector<double> ratios = pairRatios(name);
    return ratios.empty() ? -1 : median(ratios);
}

// Prints, for the comparison `name`, the median times of ours and theirs and
// the median and the spread (lowest to highest) of the ratio ours / theirs of
// each pair; nothing when it did not run.
inline void printPaired(const std::string& name, const char* what)
{
    const std::vector<double> ratios = pairRatios(name);
    if (ratios.empty())
        return;
    const Pairs& p = pairedTimes().at(name);
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%-56s %9.3f ms / %9.3f ms  ratio %.3g (%.3g-%.3g, %zu pairs)\n", what, median(p.ours) * 1e3,
                median(p.theirs) * 1e3, median(ratios), *low, *high, ratios.size());
}

} // namespace benchsupport
