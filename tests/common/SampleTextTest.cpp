// A sample text drawn as a filled outline: one colour, aliased, inside its
// measured cell, clipped at the surface's edges.
#include "common/SampleText.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"

#include <QRect>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The tests count every pixel that is not black as ink, so they rely on a new bitmap starting out
// black.
gdi::DcPtr surface(int width, int height)
{
    gdi::DcPtr dc = gdi::createCompatibleDC();
    dc->selectBitmap(std::make_shared<gdi::Dib>(width, height, 32));
    return dc;
}

// Grows the box by one pixel at a time; an empty QRect united with another gives the other, so a
// blank bitmap returns an empty box. The background colour goes into colours as well, which must
// not be null.
QRect inkBox(const gdi::Dib& dib, QSet<gdi::ColorRef>* colours)
{
    QRect box;
    for (int y = 0; y < dib.absHeight(); ++y)
        for (int x = 0; x < dib.width(); ++x) {
            const gdi::ColorRef c = dib.pixel(x, y);
            colours->insert(c);
            if (c != gdi::Black)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

TEST(SampleText, FilledOutlineHasOneColourInsideItsCell)
{
    const QString text = QStringLiteral("-10") + QChar(0x00B0) + QLatin1Char('C');
    const QSize cell = sampletext::extent("DejaVu Sans", 24.35, text);
    ASSERT_GT(cell.width(), 40);
    // The height comes from the font alone: empty text is as tall as any other but has no width.
    EXPECT_EQ(cell.height(), sampletext::extent("DejaVu Sans", 24.35, QString()).height());
    EXPECT_EQ(sampletext::extent("DejaVu Sans", 24.35, QString()).width(), 0);

    gdi::DcPtr dc = surface(200, 80);
    ASSERT_TRUE(sampletext::fillOutline(*dc, 12, 14, "DejaVu Sans", 24.35, gdi::rgb(255, 0, 0), text));
    QSet<gdi::ColorRef> colours;
    const QRect ink = inkBox(*dc->bitmap(), &colours);
    // Exactly two colours means that the edges are not smoothed, as blending would add shades
    // between black and red.
    EXPECT_EQ(colours, (QSet<gdi::ColorRef>{gdi::Black, gdi::rgb(255, 0, 0)}));
    EXPECT_TRUE(QRect(QPoint(12, 14), cell).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width();
    // Guards against a stray fragment passing the containment check above.
    EXPECT_GT(ink.width(), cell.width() / 2);
    // The surface keeps its own brush.
    EXPECT_EQ(dc->brush().color, gdi::White);
}

TEST(SampleText, EdgesEmptyTextAndTheDefaultFont)
{
    EXPECT_EQ(sampletext::faceFor("Default Font"), "Arrus BT");
    // Only the exact spelling "Default Font" is replaced; any other name, even one differing just
    // in case, passes through.
    EXPECT_EQ(sampletext::faceFor("default font"), "default font");
    EXPECT_EQ(sampletext::faceFor("DejaVu Serif"), "DejaVu Serif");

    gdi::DcPtr dc = surface(40, 20);
    // Empty text has no outline to fill, which is reported as false.
    EXPECT_FALSE(sampletext::fillOutline(*dc, 0, 0, "DejaVu Sans", 12, gdi::White, QString()));
    // Partly outside: clipped, nothing outside the bitmap is touched.
    EXPECT_TRUE(sampletext::fillOutline(*dc, -10, -5, "DejaVu Sans", 30, gdi::White, QStringLiteral("00:00")));
    QSet<gdi::ColorRef> colours;
    EXPECT_FALSE(inkBox(*dc->bitmap(), &colours).isEmpty());
}
