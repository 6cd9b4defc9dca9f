// The release of a dragged text element: the four work panes repainted from
// the 256 x 256 work pictures and the temperature, digital clock and date
// drawn as filled outlines on each, beside ImageMagick drawing the same three
// texts aliased onto a 256 x 256 picture and writing it (a process of its
// own), in alternating pairs, with the median and spread of the ratio.
#include "studio/clocks/TextElements.h"
#include "studio/model/StudioState.h"

#include "bench/BenchSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/PictureSurface.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>

namespace {

// Stands in for the main window behind TextElements. Only the panes and the window list are real
// storage; the other calls do nothing or give fixed answers, among them a checked state for
// whichever text choice is asked about.
class BenchHost : public ClocksHost {
public:
    Qt::CheckState textChoiceState(int) const override { return Qt::Checked; }
    void setTextChoiceState(int, Qt::CheckState) override {}
    void unloadAnalogClockWindow() override {}
    std::map<QString, QPointer<QWidget>>& windowList() override { return windows; }
    QWidget* windowOwner() override { return nullptr; }
    QList<QRect> clockLogoControls() const override { return {}; }
    void refreshTextElement(int) override {}
    void changeTextColor(int) override {}
    // The enum value is the array index, so a pane must be below TextPaneCount. The reference lets
    // drawing land in surfaces that last from run to run.
    gdi::PictureSurface& textPane(TextPane pane) override { return panes[std::size_t(pane)]; }
    void textImagesChanged() override {}

    std::map<QString, QPointer<QWidget>> windows;
    std::array<gdi::PictureSurface, TextPaneCount> panes;
};

// The studio's text elements on 256 x 256 work pictures, laid out once.
struct Release {
    // The state and the host are declared before elements, which is built on both: members are
    // destroyed in reverse order, so elements goes first.
    StudioState s;
    BenchHost host;
    std::unique_ptr<TextElements> elements;

    Release()
    {
        // A quarter pane has a quarter of the side, 256 / 4 = 64, and so a sixteenth of the area.
        for (std::size_t i = 0; i < host.panes.size(); ++i) {
            const int size = isQuarterPane(TextPane(i)) ? 64 : 256;
            host.panes[i].setWidth(size);
            host.panes[i].setHeight(size);
        }
        // Each context gets a 24-bit bitmap of its own, 256 x 256 x 3 = 196,608 bytes of pixels,
        // filled with a pattern.
        for (gdi::DcPtr* dc : {&s.FillDC, &s.ComboDC}) {
            *dc = gdi::createCompatibleDC();
            auto dib = std::make_shared<gdi::Dib>(256, 256, 24);
            benchsupport::fillPattern(*dib);
            (*dc)->selectBitmap(dib);
        }
        // These must agree with the size of the bitmaps selected above.
        s.DibWidth = 256;
        s.DibHeight = 256;
        s.VideoStandard = 2;
        s.TextChoosen = {true, true};
        s.DateChoosen = true;
        TextLogoItem* items[] = {&s.TemperatureItem, &s.DigitalClockItem, &s.DateItem};
        for (TextLogoItem* item : items) {
            item->FontName = QStringLiteral("DejaVu Sans");
            item->FontSize = QStringLiteral("Small");
            // Red sits in the low byte, so this is the pure red that convert is given as its fill.
            item->Color = 0x0000FF;
        }
        // The length is passed because the bytes begin with a zero: read as a C string, the array
        // would come out empty.
        s.TemperatureItem.FormatBytes = QByteArray("\0\2", 2);
        s.DigitalClockItem.FormatBytes = QByteArray("\0\2", 2);
        s.DateItem.DateFormat = QStringLiteral("%d/%m/%Y");
        elements = std::make_unique<TextElements>(s, host);
        elements->SetUpDateImages();
        for (int e = 0; e < 3; ++e)
            elements->layOutTextElement(e);
    }

    bool once()
    {
        // Raised again before each release, since the result is that ImgText_MouseUp has lowered
        // it. Left down from the run before, it would make the check pass whatever the call did.
        s.TextImages.TextDragActive = true;
        elements->ImgText_MouseUp(0);
        return !s.TextImages.TextDragActive;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const QString convert = benchsupport::imageMagick(QStringLiteral("convert"));
    QTemporaryDir dir;
    if (convert.isEmpty() || !dir.isValid()) {
        std::fprintf(stderr, "ImageMagick's convert and a folder are needed\n");
        return 1;
    }
    const QString out = dir.filePath(QStringLiteral("out.bmp"));
    const QStringList args{QStringLiteral("-size"),      QStringLiteral("256x256"),
                           QStringLiteral("xc:gray"),    QStringLiteral("+antialias"),
                           QStringLiteral("-font"),      QStringLiteral("DejaVu-Sans"),
                           QStringLiteral("-pointsize"), QStringLiteral("24"),
                           QStringLiteral("-fill"),      QStringLiteral("red"),
                           QStringLiteral("-annotate"),  QStringLiteral("+90+40"),
                           QStringLiteral("-10C"),       QStringLiteral("-annotate"),
                           QStringLiteral("+70+115"),    QStringLiteral("00:00:00"),
                           QStringLiteral("-annotate"),  QStringLiteral("+60+190"),
                           QStringLiteral("15/12/2026"), out};
    // Laid out at the first run (the application is there by then), before its clock starts.
    std::unique_ptr<Release> release;
    // Captures the pointer itself by reference while it is still null; it is followed only when a
    // run calls this, after the lambda below has filled it.
    const auto releaseOnce = benchsupport::wallClock([&] { return release->once(); });
    benchsupport::registerPaired(
        "TextElementRelease",
        [&] {
            if (!release)
                release = std::make_unique<Release>();
            return releaseOnce();
        },
        benchsupport::wallClock([&] {
            // Without the removal, a failed convert could pass on the bitmap of an earlier run.
            // The size asked for is the pixels alone, 196,608 bytes, which a 24-bit BMP exceeds by
            // its headers.
            QFile::remove(out);
            return benchsupport::runProgram(convert, args) && QFileInfo(out).size() >= 256 * 256 * 3;
        }),
        benchsupport::pairCount(15));
    return benchsupport::runWithOffscreenApplication(argc, argv, [&] {
        if (benchsupport::pairedTimes().empty())
            return; // nothing ran (a listing)
        std::printf("\n");
        benchsupport::printPaired("TextElementRelease", "text element release / convert three texts");
        // Freed here because, as a local of main, it would otherwise outlast the call to
        // runWithOffscreenApplication.
        release.reset();
    });
}
