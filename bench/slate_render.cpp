// The slate on the main window: a canvas repaint of 20 texts and 3 full-HD
// pictures (what each keystroke costs, also set beside the 16.7 ms of a 60 Hz
// frame), beside ImageMagick's convert drawing the same pictures at the
// canvas's scale and the same texts on a 480 x 270 bitmap; and the 1080i fill
// of one text written as a bitmap, beside convert drawing the same text into a
// bitmap of the same size. Each convert is a process of its own; in
// alternating pairs, with the median and spread of each ratio.
#include "studio/shell/frmStart.h"
#include "studio/slate/SlateController.h"

#include "bench/BenchSupport.h"
#include "library/clsOrvansRegistry.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
        // A benchmark pings no server of this machine.
        store.SaveSetting(QStringLiteral("Settings"), QStringLiteral("NetworkDiagnosis"), QStringLiteral("0"));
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

Studio& studio()
{
    static Studio s;
    return s;
}

// Runs convert to its end; true when out, removed first, is written with at least `bytes` bytes.
bool convertTo(const QStringList& args, const QString& out, qint64 bytes)
{
    static const QString convert = benchsupport::imageMagick(QStringLiteral("convert"));
    QFile::remove(out);
    return !convert.isEmpty() && benchsupport::runProgram(convert, args) && QFileInfo(out).size() >= bytes;
}

// The repaint's slate: 3 full-HD pictures and 20 texts on a 480 x 270 canvas.
struct Repaint {
    std::vector<SlateObject> objects{SlateObject{}};
    QStringList convertArgs;
    QString out;

    Repaint()
    {
        Studio& st = studio();
        gdi::PictureSurface& canvas = st.window->pbSlate->surface();
        canvas.setWidth(480);
        canvas.setHeight(270);
        out = st.files.filePath(QStringLiteral("canvas.bmp"));
        convertArgs = QStringList{QStringLiteral("-size"), QStringLiteral("480x270"), QStringLiteral("xc:white")};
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
            objects.push_back(o);
            // Each picture at the canvas's quarter scale, where the slate puts it.
            convertArgs << QStringLiteral("(") << path << QStringLiteral("-resize") << QStringLiteral("480x270")
                        << QStringLiteral(")") << QStringLiteral("-geometry")
                        << QStringLiteral("+%1+%2").arg(30 * p).arg(20 * p) << QStringLiteral("-composite");
        }
        // 10 points on the canvas, 13 pixels high.
        convertArgs << QStringLiteral("+antialias") << QStringLiteral("-font") << QStringLiteral("DejaVu-Sans")
                    << QStringLiteral("-pointsize") << QStringLiteral("13") << QStringLiteral("-fill")
                    << QStringLiteral("red") << QStringLiteral("-undercolor") << QStringLiteral("blue");
        for (int t = 0; t < 20; ++t) {
            SlateObject o = st.text(QStringLiteral("Line %1 of the slate").arg(t), 10 + 7 * (t % 5), 10 + 12 * t, 10);
            o.TextTransparent = t % 4 == 0;
            o.OutlineWidth = qint16(t % 3);
            objects.push_back(o);
            convertArgs << QStringLiteral("-annotate")
                        << QStringLiteral("+%1+%2").arg(10 + 7 * (t % 5)).arg(10 + 12 * t + 11) << o.Text;
        }
        for (size_t i = 1; i < objects.size(); ++i)
            objects[i].Layer = qint16(i);
        convertArgs << out;
    }
};

Repaint& repaint()
{
    static Repaint r;
    return r;
}

bool repaintCanvas()
{
    Studio& st = studio();
    StudioState& s = st.window->state();
    if (s.SlateObjects.size() != repaint().objects.size())
        s.SlateObjects = repaint().objects;
    s.CurSlateObject = qint16(s.SlateObjects.size() - 1);
    SlateController(s, *st.window).RepaintRTEnter(s.CurSlateObject);
    benchmark::DoNotOptimize(st.window->pbSlate->surface().hdc().bitmap()->bits().data());
    return true;
}

// Every picture read and drawn at the quarter scale, and no message.
bool repaintDrawnAll()
{
    Studio& st = studio();
    const StudioState& s = st.window->state();
    if (!st.box.calls().empty() || !s.SlateUnreadablePictures.empty() || s.SlateObjects.size() != 24)
        return false;
    for (int p = 1; p <= 3; ++p)
        if (s.SlateObjects[std::size_t(p)].Right - s.SlateObjects[std::size_t(p)].Left != 480)
            return false;
    return true;
}

bool convertCanvas()
{
    Repaint& r = repaint();
    return convertTo(r.convertArgs, r.out, 480 * 270 * 3);
}

// The 1080i fill: one text written as a bitmap.
QString fillFile()
{
    return studio().files.filePath(QStringLiteral("fill.bmp"));
}

void prepareFill()
{
    Studio& st = studio();
    StudioState& s = st.window->state();
    gdi::PictureSurface& fill = st.window->PictPixnew[0]->surface();
    if (fill.width() == 1920 && s.SlateObjects.size() == 2)
        return;
    fill.setWidth(1920);
    fill.setHeight(1080);
    st.window->setSlateCanvasBackColor(0);
    // 12 points on the canvas: 48 at the fill's scale, 64 pixels high, as convert's 64 points at 72 per inch.
    SlateObject o = st.text(QStringLiteral("TEXT"), 10, 20, 12);
    o.BackTransparent = true;
    o.Layer = 1;
    s.SlateObjects = {SlateObject{}, o};
    s.CurSlateObject = 1;
}

bool renderFill()
{
    Studio& st = studio();
    SlateController(st.window->state(), *st.window).RenderSlateFill(QPoint(0, 0));
    return st.window->PictPixnew[0]->surface().image().save(fillFile(), "BMP");
}

// The text is in the written fill: red on black.
bool fillHoldsText()
{
    const QImage image(fillFile());
    if (image.size() != QSize(1920, 1080) || !studio().box.calls().empty())
        return false;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            if (qRed(image.pixel(x, y)) > 128 && qBlue(image.pixel(x, y)) < 64)
                return true;
    return false;
}

bool convertFill()
{
    const QString out = studio().files.filePath(QStringLiteral("out.bmp"));
    const QStringList args{QStringLiteral("-size"),      QStringLiteral("1920x1080"),
                           QStringLiteral("xc:black"),   QStringLiteral("+antialias"),
                           QStringLiteral("-font"),      QStringLiteral("DejaVu-Sans"),
                           QStringLiteral("-pointsize"), QStringLiteral("64"),
                           QStringLiteral("-fill"),      QStringLiteral("red"),
                           QStringLiteral("-annotate"),  QStringLiteral("+40+80"),
                           QStringLiteral("TEXT"),       out};
    return convertTo(args, out, 1920 * 1080 * 3);
}

} // namespace

int main(int argc, char** argv)
{
    // The main window and the files are made at the first run, before its clock starts.
    const auto prepare = [] { repaint(); };
    benchsupport::registerPaired("CanvasRepaint20Texts3Pictures",
                                 benchsupport::timedRun(repaintCanvas, repaintDrawnAll, prepare),
                                 benchsupport::timedRun(convertCanvas, {}, prepare), benchsupport::pairCount(9));
    benchsupport::registerPaired("Fill1080iWrittenAsBitmap",
                                 benchsupport::timedRun(renderFill, fillHoldsText, prepareFill),
                                 benchsupport::timedRun(convertFill, {}, [] { studio(); }), benchsupport::pairCount(9));
    return benchsupport::runWithOffscreenApplication(argc, argv, [] {
        if (benchsupport::pairedTimes().empty())
            return; // nothing ran (a listing)
        std::printf("\n");
        benchsupport::printPaired("CanvasRepaint20Texts3Pictures", "canvas repaint / convert drawing the canvas");
        benchsupport::printPaired("Fill1080iWrittenAsBitmap", "1080i fill as a bitmap / convert -annotate");
        const auto it = benchsupport::pairedTimes().find("CanvasRepaint20Texts3Pictures");
        if (it != benchsupport::pairedTimes().end() && !it->second.ours.empty()) {
            const double ms = benchsupport::median(it->second.ours) * 1e3;
            std::printf("canvas repaint: %.2f ms, %.2f of a 60 Hz frame (16.7 ms)\n", ms, ms / (1000.0 / 60));
        }
        studio().window.reset();
    });
}
