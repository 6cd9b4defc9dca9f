// Font measurement for text logos, against values computed from the fonts' tables by fontTools.
#include "library/clsFontCoordinates.h"
#include "platform/gdi/Gdi.h"
#include "platform/vb/VbError.h"
#include "tests/library/FontFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <vector>

using namespace orvanetalun;

namespace {

struct LineCall {
    double x1, y1, x2, y2;
    uint32_t color;
};

// Stands in for the picture that AnalysFont draws on and records the calls it gets, so that tests
// can check their number and order without real pixels.
class FakePicture : public FontCoordinatesPicture {
public:
    bool AutoRedraw() const override { return autoRedraw; }
    // The history keeps both switches of a measurement, which the final value alone would hide
    // when it equals the starting one.
    void setAutoRedraw(bool value) override
    {
        autoRedraw = value;
        redrawHistory.push_back(value);
    }
    double Width() const override { return width; }
    double Height() const override { return height; }
    void Line(double x1, double y1, double x2, double y2, uint32_t color) override
    {
        lines.push_back({x1, y1, x2, y2, color});
    }
    // Storing the line count shows when a refresh came: {2} means a single refresh after both
    // lines.
    void Refresh() override { refreshes.push_back(int(lines.size())); }

    // Tests set this field directly to choose the starting state; that leaves no entry in
    // redrawHistory.
    bool autoRedraw = false;
    double width = 640;
    double height = 480;
    std::vector<bool> redrawHistory;
    std::vector<LineCall> lines;
    std::vector<int> refreshes; // number of lines drawn at each refresh
};

// Expected results at one size: EMSize, ExternalLeading, CalculatedFontHeight,
// BaseLine - TopStart and LeftStart - LeftLine (the A width of "W").
struct Expected {
    int size;
    int emSize;
    int externalLeading;
    int height;
    int baseOffset;
    int aWidth;
};

// Measures at left 100 and top 50, then turns the expected offsets into positions. DejaVu Sans at
// 24 has a base offset of 28 and an A width of 1, so BaseLine must be 78 and LeftLine 99.
void expectMeasures(const QString& face, const Expected& e)
{
    SCOPED_TRACE(face.toStdString() + " at " + std::to_string(e.size));
    FakePicture picture;
    clsFontCoordinates c;
    c.AnalysFont(int16_t(e.size), face, 100.0f, 50.0f, picture);
    EXPECT_EQ(c.EMSize(), e.emSize);
    EXPECT_EQ(c.ExternalLeading(), e.externalLeading);
    EXPECT_EQ(c.CalculatedFontHeight(), e.height);
    EXPECT_FLOAT_EQ(c.BaseLine(), 50.0f + float(e.baseOffset));
    EXPECT_FLOAT_EQ(c.LeftLine(), 100.0f - float(e.aWidth));
}

} // namespace

// Numbers written down from tests/data/fonts/font_metrics.py (fontTools) for the pinned fonts.
TEST(FontMetricsTest, WrittenDownValuesOfDejaVuAndLiberationSans)
{
    // The columns follow the field order of Expected. The em size is the point size times 96/72,
    // rounded: 8 points give 10.67 and so 11, and 72 points give 96.
    const Expected dejaVu[] = {
        {8, 11, 0, 11, 9, 0},   {10, 13, 0, 13, 11, 0}, {12, 16, 0, 17, 14, 1},  {18, 24, 0, 24, 20, 1},
        {24, 32, 0, 34, 28, 1}, {36, 48, 0, 50, 42, 2}, {72, 96, 0, 100, 83, 3},
    };
    const Expected liberation[] = {
        {8, 11, 0, 9, 8, 0},    {10, 13, 0, 13, 11, 0}, {12, 16, 1, 14, 11, 0}, {18, 24, 1, 24, 19, 0},
        {24, 32, 1, 32, 26, 0}, {36, 48, 2, 47, 37, 0}, {72, 96, 3, 94, 76, 0},
    };
    for (const Expected& e : dejaVu)
        expectMeasures(QStringLiteral("DejaVu Sans"), e);
    for (const Expected& e : liberation)
        expectMeasures(QStringLiteral("Liberation Sans"), e);
}

// The same numbers computed at test time from the tables, for more fonts and sizes.
TEST(FontMetricsTest, MatchesFontToolsComputation)
{
    // The variable lets a machine name another interpreter that has fontTools installed.
    const QString python = qEnvironmentVariable("ORVANE_TEST_PYTHON", QStringLiteral("/usr/bin/python3"));
    const QString script = testsupport::dataPath(QStringLiteral("fonts/font_metrics.py"));
    const struct {
        const char* face;
        const char* file;
    } fonts[] = {
        {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {"DejaVu Sans Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
        {"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
        {"DejaVu Sans Mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
        {"Liberation Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
        {"Liberation Serif Italic", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf"},
        {"Liberation Mono", "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"},
    };
    // The sizes go to the script in one call, which answers with a line for each; the count check
    // below catches a lost line before it could pass unnoticed.
    const QStringList sizes = {"6", "7", "8", "9", "10", "11", "12", "14", "16", "20", "28", "48", "100", "250"};
    for (const auto& f : fonts) {
        QProcess p;
        p.start(python, QStringList{script, QString::fromLatin1(f.file)} + sizes);
        // The exit code means something only once the process has ended, so the wait comes first.
        // A script that fails then reports its own error text.
        ASSERT_TRUE(p.waitForFinished(testsupport::kEventWaitMs));
        ASSERT_EQ(p.exitCode(), 0) << "python3-fonttools is needed (tools/deps.sh): "
                                   << p.readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), sizes.size());
        for (const QString& line : lines) {
            const QStringList v = line.split(' ');
            // The column count is checked before the indexing. The values are picked in the field
            // order of Expected, not in the script's order: the em size is column 7, while the A
            // width, last in Expected, is column 6.
            ASSERT_EQ(v.size(), 10);
            // size em ascent descent internal external aW emSize height baseOffset
            expectMeasures(QString::fromLatin1(f.face),
                           {v[0].toInt(), v[7].toInt(), v[5].toInt(), v[8].toInt(), v[9].toInt(), v[6].toInt()});
        }
    }
}

TEST(FontMetricsTest, ScalingRoundsHalvesToEven)
{
    // The result is the first argument times the second, divided by the third, then rounded. A
    // half goes to the even neighbour, so 2.5 falls to 2 and 3.5 rises to 4; a zero divisor raises
    // an error.
    EXPECT_EQ(clsFontCoordinates::scaleToPoints(5, 1, 2), 2.0f);   // 2.5
    EXPECT_EQ(clsFontCoordinates::scaleToPoints(7, 1, 2), 4.0f);   // 3.5
    EXPECT_EQ(clsFontCoordinates::scaleToPoints(12, 3, 13), 3.0f); // 2.77
    EXPECT_EQ(clsFontCoordinates::scaleToPoints(12, 13, 13), 12.0f);
    EXPECT_EQ(clsFontCoordinates::scaleToPoints(-5, 1, 2), -2.0f); // -2.5
    EXPECT_EQ(testsupport::vbErrorNumber([] { clsFontCoordinates::scaleToPoints(12, 3, 0); }), vb::ErrDivisionByZero);
}

TEST(FontMetricsTest, LinesAreDrawnOnlyOnRequestAndAutoRedrawIsRestored)
{
    FakePicture quiet;
    clsFontCoordinates c;
    c.AnalysFont(12, QStringLiteral("DejaVu Sans"), 100, 50, quiet);
    EXPECT_TRUE(quiet.lines.empty());
    EXPECT_TRUE(quiet.refreshes.empty());
    // AutoRedraw is switched on for the measurement even when nothing is drawn, and then put back.
    EXPECT_EQ(quiet.redrawHistory, (std::vector<bool>{true, false}));
    EXPECT_FALSE(quiet.autoRedraw);

    FakePicture drawn;
    // Starting from true shows that the old value is restored, since a plain reset to false would
    // fail the last check of this test.
    drawn.autoRedraw = true;
    c.AnalysFont(12, QStringLiteral("DejaVu Sans"), 100, 50, drawn, true);
    // Must stop the test here if it fails, as the two lines are indexed below.
    ASSERT_EQ(drawn.lines.size(), 2u);
    // First the vertical line at the left line, then the horizontal one at the base line.
    const LineCall& v = drawn.lines[0];
    EXPECT_DOUBLE_EQ(v.x1, c.LeftLine());
    EXPECT_DOUBLE_EQ(v.x2, c.LeftLine());
    EXPECT_DOUBLE_EQ(v.y1, 0);
    EXPECT_DOUBLE_EQ(v.y2, drawn.height);
    const LineCall& h = drawn.lines[1];
    EXPECT_DOUBLE_EQ(h.y1, c.BaseLine());
    EXPECT_DOUBLE_EQ(h.y2, c.BaseLine());
    EXPECT_DOUBLE_EQ(h.x1, 0);
    EXPECT_DOUBLE_EQ(h.x2, drawn.width);
    EXPECT_EQ(v.color, 0x00FFFFFFu);
    EXPECT_EQ(h.color, 0x00FFFFFFu);
    EXPECT_EQ(drawn.refreshes, (std::vector<int>{2}));
    EXPECT_TRUE(drawn.autoRedraw);
}

TEST(FontMetricsTest, OverflowIsRaisedAndThePictureRestored)
{
    FakePicture picture;
    clsFontCoordinates c;
    // 32767 points are 43689 pixels: the em size does not fit 16 bits.
    EXPECT_EQ(testsupport::vbErrorNumber([&] { c.AnalysFont(32767, QStringLiteral("DejaVu Sans"), 0, 0, picture); }),
              vb::ErrOverflow);
    // The error leaves AnalysFont after AutoRedraw was due to be switched on, so the restoring has
    // to work on the failure path too.
    EXPECT_FALSE(picture.autoRedraw);
}

TEST(FontMetricsTest, LongFaceNamesAreCutTo31Characters)
{
    // 11 characters and 29 more make 40. A Windows logical font holds 32 characters for the face
    // name, the closing null included, which leaves 31.
    const QString name40 = QStringLiteral("DejaVu Sans") + QString(29, QLatin1Char('x'));
    EXPECT_EQ(clsFontCoordinates::logicalFaceName(name40).size(), 31);
    EXPECT_EQ(clsFontCoordinates::logicalFaceName(QString(33, QLatin1Char('y'))).size(), 31);
    EXPECT_EQ(clsFontCoordinates::logicalFaceName(QStringLiteral("DejaVu Sans")), "DejaVu Sans");
    // Characters outside the ANSI code page become what the code page makes of them.
    EXPECT_EQ(clsFontCoordinates::logicalFaceName(QString::fromUtf8("Caf\xc3\xa9 \xe4\xb8\xad")),
              QString::fromUtf8("Caf\xc3\xa9 ?"));

    FakePicture picture;
    clsFontCoordinates c;
    // The cut name still ends in a row of "x", yet an unknown face has to be measured with some
    // font instead of raising an error.
    EXPECT_NO_THROW(c.AnalysFont(12, name40, 0, 0, picture));
    EXPECT_GT(c.EMSize(), 0);
}

TEST(FontMetricsTest, DrawsTheLinesOnAPictureSurface)
{
    gdi::PictureSurface surface;
    surface.setWidth(200);
    surface.setHeight(100);
    surface.setBackColor(gdi::Black);
    // A pen object of its own, made before the call, keeps the old colour for the comparison after
    // drawing.
    const gdi::PenPtr pen = std::make_shared<gdi::Pen>(surface.hdc().pen());
    clsFontCoordinates c;
    c.AnalysFont(12, QStringLiteral("DejaVu Sans"), 50, 20, surface, true);
    // With left 50 and top 20, the 12-point row of the table above (base offset 14, A width 1)
    // gives x = 49 and y = 34.
    const int x = int(c.LeftLine());
    const int y = int(c.BaseLine());
    // Points near both ends of each line show that it spans the whole surface. The point three
    // pixels right of and below the crossing lies on neither line and must keep the background.
    EXPECT_EQ(gdi::getPixel(&surface.hdc(), x, 5), gdi::White);
    EXPECT_EQ(gdi::getPixel(&surface.hdc(), x, 95), gdi::White);
    EXPECT_EQ(gdi::getPixel(&surface.hdc(), 5, y), gdi::White);
    EXPECT_EQ(gdi::getPixel(&surface.hdc(), 195, y), gdi::White);
    EXPECT_EQ(gdi::getPixel(&surface.hdc(), x + 3, y + 3), gdi::Black);
    EXPECT_EQ(surface.hdc().pen().color, pen->color); // the surface's own pen is back
    EXPECT_GE(surface.refreshCount(), 1);

    gdi::PictureSurface quiet;
    quiet.setWidth(50);
    quiet.setHeight(50);
    quiet.setBackColor(gdi::Black);
    c.AnalysFont(12, QStringLiteral("DejaVu Sans"), 20, 10, quiet);
    // The diagonal meets each row and column of the 50 by 50 surface, so a line drawn across its
    // full width or height would colour one of these pixels.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(gdi::getPixel(&quiet.hdc(), i, i), gdi::Black);
}
