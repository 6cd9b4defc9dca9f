// The slate's SD logo file: header and pixel records through the one SD encoder.
#include "studio/formatting/SlateYCbCr.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace formatting;

namespace {

std::vector<std::uint8_t> bytesOf(const QByteArray& a)
{
    return std::vector<std::uint8_t>(a.begin(), a.end());
}

} // namespace

class SlateYCbCrFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        fill = gdi::Dib(16, 4, 24);
        key = gdi::Dib(16, 4, 24);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x) {
                fill.setPixel(x, y, gdi::White);
                key.setPixel(x, y, gdi::White);
            }
        input.videoStandard = 0;
        input.paneTop = 100;
        input.paneLeft = -24;
        input.paneWidth = 768;
        input.fadeIn = 600;
        input.fadeOut = 0;
        input.hold = 100;
        input.maxIntens = 1;
        input.gpi = {true, false, true, false};
        path = dir.filePath(QStringLiteral("slate.ovl"));
    }

    QTemporaryDir dir;
    QString path;
    gdi::Dib fill{1, 1, 24};
    gdi::Dib key{1, 1, 24};
    SlateYCbCrInput input;
    logofile::LogoHeaderFields fields;
    LogoPixelTable rows;
};

TEST_F(SlateYCbCrFile, WritesHeaderAndRecords)
{
    LogoPlacementRect place{0, 4, 2, 10}; // 10 pixels wide: written 8 wide
    const auto result = writeSlateYCbCr(path, fill, key, place, fields, rows, input);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(place.PixelCount, 8);
    const QByteArray file = testsupport::readFile(path);
    ASSERT_EQ(file.size(), 56 + 6 * 4 * 8);
    const auto b = bytesOf(file.left(56));
    const std::vector<std::uint8_t> header{
        'O',  'V',  'L', 0x1A, 0, 2, 0, 1, 'F', 'A', 'D', '4', 0, 0, 0, 10, 0, 0, // effect field
        0,    0,                                                                  // fade in at 600
        0x07, 0xEC,                                                               // maximum level 2028 for position 1
        0x01, 0xF4,                                                               // hold 500
        0x02, 0x58,                                                               // fade out 600
        0,    0,    0,   0,    0, 0, 0, 0, 0,   0,   0,   72,                     // Logo_Top: Int(100 / 2 + 22 + 0)
        0,    3,                                                                  // Logo_Height
        0xFF, 0xE8,                                                               // Logo_Position left of the edge
        0x03, 0x00,                                                               // Logo_Width 768
        0,    0,    0,   2,    0, 4, 0, 8, 0,   1,                                // first ticked GPI
        0,    0};                                                                 // no quick select
    EXPECT_EQ(b, header);
    EXPECT_EQ(bytesOf(file.mid(56, 6)), (std::vector<std::uint8_t>{0x80, 0x08, 0x00, 0x80, 0x0E, 0xB0}));
    EXPECT_EQ(fields.placement.Logo_HDWidth, 8);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].size(), 8u);
}

TEST_F(SlateYCbCrFile, Top625AndKeptHdTop)
{
    input.videoStandard = 1;
    input.paneTop = 101;
    LogoPlacementRect place{1, 2, 0, 4};
    auto f = slateHeaderFields(fields, place, input);
    EXPECT_EQ(f.placement.Logo_Top, 74);
    EXPECT_EQ(f.header.Logo_Type, 2);
    fields.placement.Logo_Top = 1234;
    input.videoStandard = 2;
    f = slateHeaderFields(fields, place, input);
    EXPECT_EQ(f.placement.Logo_Top, 1234);
    EXPECT_EQ(f.header.Logo_Type, 1);
    EXPECT_EQ(f.placement.Logo_Height + 1, f.placement.Logo_HDHeight);
}

TEST_F(SlateYCbCrFile, FailureLeavesTheOldFileAndFields)
{
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old logo");
    }
    // An empty used area writes nothing.
    LogoPlacementRect empty{0, 4, 0, 3};
    auto result = writeSlateYCbCr(path, fill, key, empty, fields, rows, input);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(testsupport::readFile(path), "old logo");

    // A slider out of range does not fit its two bytes.
    input.fadeIn = 700;
    LogoPlacementRect place{0, 4, 0, 8};
    result = writeSlateYCbCr(path, fill, key, place, fields, rows, input);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(testsupport::readFile(path), "old logo");
    EXPECT_EQ(fields, logofile::LogoHeaderFields{});

    // A folder that does not exist.
    input.fadeIn = 0;
    result = writeSlateYCbCr(dir.filePath(QStringLiteral("no/such/slate.ovl")), fill, key, place, fields, rows, input);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(rows.empty());
}
