// Frame numbers read from file names, and the keyed collection of frame files.
#include "studio/animation/FrameFiles.h"

#include <gtest/gtest.h>

// Pins how a frame number is read from a file name and how the collection of frame files answers
// to keys and positions. The two look-ups are independent: a key is made from a number, while a
// position follows the order of adding.
TEST(FrameFiles, FrameNumbersOfNames)
{
    // Two digits straight after a letter give -1 (x12), but after a space they count (ab 12 gives
    // 12). 99999999999 does not fit a 32-bit int and gives -1 too.
    const std::vector<std::pair<QString, int>> cases{
        {"f001.bmp", 1},    {"MyFill120.tga", 120},  {"7.bmp", 7},
        {"x12.tga", -1},    {"f1000.bmp", 1000},     {"f12345.bmp", 12345},
        {"MyFill.bmp", -1}, {"Frame012.tiff", 12},   {"Frame-01.bmp", -1},
        {"ab 12.bmp", 12},  {"f12.bmp", -1},         {".bmp", -1},
        {"bmp", -1},        {"99999999999.bmp", -1}, {"a1000000.png", 1000000},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(animation::frameNumberOf(name), number) << name.toStdString();
}

TEST(FrameFiles, KeysAndLookUps)
{
    animation::clsFiles files;
    auto a = std::make_shared<animation::clsFileInfo>();
    a->FileBaseName = QStringLiteral("a");
    files.Add(a, animation::frameKey(5));
    files.Add(std::make_shared<animation::clsFileInfo>(), animation::frameKey(1));
    // Added without a key: it counts as the third file, yet the empty key must not find it.
    files.Add(std::make_shared<animation::clsFileInfo>());
    EXPECT_EQ(files.Count(), 3);
    EXPECT_TRUE(files.ItemExists(QStringLiteral("005")));
    EXPECT_FALSE(files.ItemExists(QString()));
    EXPECT_FALSE(files.ItemExists(QStringLiteral("002")));
    EXPECT_EQ(files.Item(1)->FileBaseName, QStringLiteral("a")); // insertion order
    EXPECT_THROW(files.Add(std::make_shared<animation::clsFileInfo>(), QStringLiteral("001")), vb::VbError);
    // Positions start at 1, so 0 throws.
    EXPECT_THROW(files.Item(0), vb::VbError);
    EXPECT_EQ(animation::frameKey(1000), QStringLiteral("1000"));
}
