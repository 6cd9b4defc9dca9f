// Cursor files read as pointer pictures with their hot spots.
#include "platform/forms/MousePointer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(CursorFile, ReadsThePictureAndTheHotSpot)
{
    const QString folder = QStringLiteral(ORVANE_TEST_DATA_DIR "/../../studio/shell/cursors/");
    const std::optional<QCursor> point = forms::loadCursorFile(folder + QStringLiteral("H_point.cur"));
    ASSERT_TRUE(point);
    EXPECT_EQ(point->hotSpot(), QPoint(15, 2));
    EXPECT_EQ(point->pixmap().size(), QSize(32, 32));
    const std::optional<QCursor> move = forms::loadCursorFile(folder + QStringLiteral("H_move.cur"));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->hotSpot(), QPoint(15, 15));
}

TEST(CursorFile, RefusesMissingAndForeignFiles)
{
    QTemporaryDir dir;
    EXPECT_FALSE(forms::loadCursorFile(dir.filePath(QStringLiteral("none.cur"))));
    const QByteArray samples[] = {QByteArray(), QByteArray("BM not a cursor at all, long enough"),
                                  QByteArray::fromHex("000002000100") + QByteArray(40, '\xff')};
    for (const QByteArray& bytes : samples) {
        QFile f(dir.filePath(QStringLiteral("bad.cur")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        EXPECT_FALSE(forms::loadCursorFile(f.fileName())) << bytes.toHex().toStdString();
    }
}
