// The slate on the main window: a canvas repaint of 20 texts and 3 full-HD
// pictures (what each keystroke costs, beside the 16.7 ms of a 60 Hz frame),
// and the 1080i fill of one text written as a bitmap, beside ImageMagick
// drawing the same text into a bitmap of the same size.
#include "studio/shell/frmStart.h"
#include "studio/slate/SlateController.h"

#include "bench/BenchSupport.h"
#include "library/clsOrvansRegistry.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

struct Studio {
    QTemporaryDir config;
    QTemporaryDir files;
    forms::FakeMessageBox box;
    std::unique_ptr<forms::ServiceGuard<forms::MessageBoxService>> guard;
    std::unique_ptr<frmStart> window;

    Studio()
    {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        guard = std::make_unique<forms::ServiceGuard<forms::MessageBoxService>>(box);
        orvanetalun::clsOrvansRegistry store;
        store.setAppName(QStringLiteral("Tessaline"));
        // The start-up probes the serial ports: keep it off the machine's own.
        for (int n = 1; n <= 4; ++n)
            store.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM%1").arg(n),
                              QStringLiteral("/nonexistent/com"));
        window = std::make_unique<frmStart>();
        window->Form_Load();
        window->finishStart();
        window->rtEnter[0]->setEnabled(true);
        window->setSlateEntryText(QString());
        window->state().StandardScale = 4;
    }

    SlateObject text(const QString& body, double left, double top, double points)
    {
        SlateObject o;
        o.Kind = 0;
        o.FontName = QStringLiteral("DejaVu Sans");
        o.PointSize = points;
        o.TextColor = 255;
        o.BackColor = 255 * 65536;
        o.Left = left;
        o.Top = top;
        o.Text = body;
        o.Align = QStringLiteral("Left");
        return o;
    }
};

// Mean milliseconds of each benchmark's iterations, for the ratios printed at the end.
std::map<std::string, double> meanMs;

void keepMean(benchmark::State& state, const QElapsedTimer& timer, const char* name)
{
    if (state.iterations() > 0)
        meanMs[name] = double(timer.nsecsElapsed()) / 1e6 / double(state.iterations());
}

Studio& studio()
{
    static Studio s;
    return s;
}

void BM_CanvasRepaint20Texts3Pictures(benchmark::State& state)
{
    Studio& st = studio();
    StudioState& s = st.window->state();
    gdi::PictureSurface& canvas = st.window->pbSlate->surface();
    canvas.setWidth(480);
    canvas.setHeight(270);
    s.SlateObjects.assign(1, SlateObject{});
    for (int p = 0; p < 3; ++p) {
        QImage image(1920, 1080, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(40 * p, 200, 255 - 60 * p));
        painter.end();
        const QString path = st.files.filePath(QStringLiteral("picture%1.png").arg(p));
        image.save(path);
        SlateObject o;
        o.Kind = 1;
        o.FontName = o.Align = QStringLiteral("0");
        o.Left = 30.0 * p;
        o.Top = 20.0 * p;
        o.PictureFile = path;
        s.SlateObjects.push_back(o);
    }
    for (int t = 0; t < 20; ++t) {
        SlateObject o = st.text(QStringLiteral("Line %1 of the slate").arg(t), 10 + 7 * (t % 5), 10 + 12 * t, 10);
        o.TextTransparent = t % 4 == 0;
        o.OutlineWidth = qint16(t % 3);
        s.SlateObjects.push_back(o);
    }
    for (size_t i = 1; i < s.SlateObjects.size(); ++i)
        s.SlateObjects[i].Layer = qint16(i);
    s.CurSlateObject = qint16(s.SlateObjects.size() - 1);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        SlateController(s, *st.window).RepaintRTEnter(s.CurSlateObject);
        benchmark::DoNotOptimize(canvas.hdc().bitmap()->bits().data());
    }
    keepMean(state, timer, "repaint");
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CanvasRepaint20Texts3Pictures)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fill1080iWrittenAsBitmap(benchmark::State& state)
{
    Studio& st = studio();
    StudioState& s = st.window->state();
    gdi::PictureSurface& fill = st.window->PictPixnew[0]->surface();
    fill.setWidth(1920);
    fill.setHeight(1080);
    st.window->setSlateCanvasBackColor(0);
    // 12 points on the canvas: 48 at the fill's scale, 64 pixels high, as convert's 64 points at 72 per inch.
    SlateObject o = st.text(QStringLiteral("TEXT"), 10, 20, 12);
    o.BackTransparent = true;
    o.Layer = 1;
    s.SlateObjects = {SlateObject{}, o};
    s.CurSlateObject = 1;
    const QString out = st.files.filePath(QStringLiteral("fill.bmp"));
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        SlateController(s, *st.window).RenderSlateFill(QPoint(0, 0));
        if (!fill.image().save(out, "BMP"))
            state.SkipWithError("the bitmap could not be written");
    }
    keepMean(state, timer, "fill");
}
BENCHMARK(BM_Fill1080iWrittenAsBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertAnnotate1080i(benchmark::State& state)
{
    const QString convert = benchsupport::findProgram(state, QStringLiteral("convert"), "ImageMagick is not installed");
    if (convert.isEmpty())
        return;
    const QString out = studio().files.filePath(QStringLiteral("out.bmp"));
    const QStringList args{QStringLiteral("-size"),      QStringLiteral("1920x1080"),
                           QStringLiteral("xc:black"),   QStringLiteral("+antialias"),
                           QStringLiteral("-font"),      QStringLiteral("DejaVu-Sans"),
                           QStringLiteral("-pointsize"), QStringLiteral("64"),
                           QStringLiteral("-fill"),      QStringLiteral("red"),
                           QStringLiteral("-annotate"),  QStringLiteral("+40+80"),
                           QStringLiteral("TEXT"),       out};
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        if (!benchsupport::runProgram(convert, args))
            state.SkipWithError("convert failed");
    }
    keepMean(state, timer, "convert");
}
BENCHMARK(BM_ConvertAnnotate1080i)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const int result = benchsupport::runWithOffscreenApplication(argc, argv, [] {
        const double repaint = meanMs["repaint"], fill = meanMs["fill"], convert = meanMs["convert"];
        if (repaint > 0)
            std::printf("canvas repaint: %.2f ms, %.2f of a 60 Hz frame (16.7 ms)\n", repaint, repaint / (1000.0 / 60));
        if (fill > 0 && convert > 0)
            std::printf("1080i fill: %.2f ms, convert: %.2f ms, ratio fill/convert %.2f\n", fill, convert,
                        fill / convert);
        studio().window.reset();
    });
    return result;
}
