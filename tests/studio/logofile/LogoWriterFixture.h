#pragma once
// The formatted logo the SD and HD writer tests start from.
#include "studio/logofile/SdLogoWriter.h"

#include "library/clsFontCoordinates.h"
#include "tests/support/FillKeyPictures.h"

#include <QByteArray>

namespace logowritertest {

class FakePreview : public orvanetalun::FontCoordinatesPicture {
public:
    bool AutoRedraw() const override { return false; }
    void setAutoRedraw(bool) override {}
    double Width() const override { return 256; }
    double Height() const override { return 256; }
    void Line(double, double, double, double, uint32_t) override {}
    void Refresh() override {}
};

// White fill, black key, the panes and fill rectangles the size of the
// pictures. The formatted pane and the standard are the test's own.
struct WriterLogo : testsupport::FillKeyPictures {
    WriterLogo(int width, int height) : FillKeyPictures(width, height)
    {
        in.FormattedFillDC = fillDc.get();
        in.FormattedKeyDC = keyDc.get();
        in.reader.keyPaneWidth = float(width);
        in.reader.keyPaneHeight = float(height);
        in.reader.formattedFill = {0, 0, float(width), float(height)};
        in.reader.unformattedFill = {0, 0, float(width), float(height)};
        in.reader.FontMode = {1, 1, 1};
        in.preview = &preview;
    }
    WriterLogo(const WriterLogo&) = delete;
    WriterLogo& operator=(const WriterLogo&) = delete;

    FakePreview preview;
    SdLogoInput in;
};

// n bytes of the file from offset, in hex.
inline QByteArray hexAt(const QByteArray& file, qsizetype offset, qsizetype n)
{
    return file.mid(offset, n).toHex();
}

} // namespace logowritertest
