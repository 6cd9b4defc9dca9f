#include "platform/forms/ImageList.h"

#include <gtest/gtest.h>

TEST(ImageList, KeysAreUniqueAndReplaceable)
{
    forms::ImageList list;
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(3, 3, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    EXPECT_TRUE(list.add(QStringLiteral("a.ovl"), red, QStringLiteral("THUMB")));
    EXPECT_FALSE(list.add(QStringLiteral("a.ovl"), blue));
    EXPECT_TRUE(list.add(QStringLiteral("A.ovl"), blue)); // keys are compared exactly
    EXPECT_EQ(list.find(QStringLiteral("a.ovl"))->picture, red);

    list.replace(QStringLiteral("a.ovl"), blue, QStringLiteral("NEW"));
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.images()[0].key, QStringLiteral("a.ovl"));
    EXPECT_EQ(list.images()[0].tag, QStringLiteral("NEW"));
    EXPECT_EQ(list.images()[0].picture, blue);
    list.replace(QStringLiteral("b.ovl"), red);
    EXPECT_EQ(list.count(), 3);

    EXPECT_TRUE(list.remove(QStringLiteral("A.ovl")));
    EXPECT_FALSE(list.remove(QStringLiteral("A.ovl")));
    EXPECT_EQ(list.find(QStringLiteral("A.ovl")), nullptr);
    list.clear();
    EXPECT_EQ(list.count(), 0);
}
