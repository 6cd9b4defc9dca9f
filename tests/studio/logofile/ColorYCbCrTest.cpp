#include "studio/logofile/ColorToYCbCr.h"

#include "platform/gdi/Color.h"
#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

namespace {

int errorNumber(std::int32_t color, std::int32_t key)
{
    try {
        colorBytesFor(color, key);
    } catch (const vb::VbError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(ColorToYCbCr, TableOfColours)
{
    struct Row {
        int r, g, b, key;
        const char* hex;
    };
    const Row rows[] = {
        {255, 255, 255, 100, "03AC0200020003FF"},
        {0, 0, 0, 100, "00400200020003FF"},
        {255, 0, 0, 100, "0146016903C003FF"},
        {0, 255, 0, 50, "024200D7008901FF"},
        {0, 0, 255, 0, "00A403C001B70000"},
        {128, 128, 128, 75, "01F80200020002FF"},
        // The luma is summed from the normalised channels in weight order; other
        // orders give 393 here.
        {16, 113, 215, 100, "018802ED013903FF"},
        {200, 100, 50, 200, nullptr},
    };
    for (const Row& row : rows) {
        TextLogoItem item;
        item.Color = std::int32_t(gdi::rgb(row.r, row.g, row.b));
        item.KeyLevel = row.key;
        item.FontName = QStringLiteral("untouched");
        ColorToYCbCr(item);
        SCOPED_TRACE(testing::Message() << row.r << "," << row.g << "," << row.b);
        if (row.hex)
            EXPECT_EQ(item.ColorBytes.toHex().toUpper(), QByteArray(row.hex));
        else // a key level above 100 is not limited
            EXPECT_EQ(item.ColorBytes.right(2).toHex().toUpper(), QByteArray("07FE"));
        EXPECT_EQ(item.FontName, QStringLiteral("untouched"));
    }
}

TEST(ColorToYCbCr, GreysHaveNoColourDifference)
{
    for (int v = 0; v < 256; ++v) {
        const QByteArray bytes = colorBytesFor(std::int32_t(gdi::rgb(v, v, v)), 100);
        ASSERT_EQ(bytes.mid(2, 4).toHex(), QByteArray("02000200")) << v;
    }
}

TEST(ColorToYCbCr, RefusedValuesKeepTheOldBytes)
{
    EXPECT_EQ(errorNumber(-1, 100), vb::ErrOverflow); // a system colour reference
    EXPECT_EQ(errorNumber(0xFFFFFF, -1), vb::ErrOverflow);
    EXPECT_EQ(errorNumber(0xFFFFFF, 3000000), vb::ErrOverflow); // 3000000 * 1023 leaves 32 bits
    EXPECT_EQ(errorNumber(0xFFFFFF, 2000000), 0);

    TextLogoItem item;
    item.ColorBytes = QByteArray::fromHex("0102030405060708");
    item.Color = -2147483647 - 1;
    EXPECT_THROW(ColorToYCbCr(item), vb::VbError);
    EXPECT_EQ(item.ColorBytes.toHex(), QByteArray("0102030405060708"));
}
