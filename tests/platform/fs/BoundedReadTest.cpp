#include "platform/fs/BoundedRead.h"
#include "platform/gdi/LargePages.h"

#include "tests/support/LargePagesProbe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

// A file of a few large pages (a units list of 100,000 units is 20 MB) is read into room the
// system may back with large pages, byte for byte; a small file's bytes are left to the heap.
TEST(BoundedRead, ALargeFileIsReadIntoLargePagesByteForByte)
{
    if (!testsupport::largePagesOnAdvice())
        GTEST_SKIP() << "the system gives no large pages on advice";
    QTemporaryDir dir;
    for (const qsizetype size : {qsizetype(3 * gdi::kLargePageSize + 12345), qsizetype(4096)}) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(i * 131 % 251);
        const QString path = dir.filePath(QStringLiteral("file%1").arg(size));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), size);
        out.close();
        const fs::WholeFile file = fs::readRegularFile(path, 64 * 1024 * 1024);
        ASSERT_TRUE(file.ok()) << file.reason.toStdString();
        EXPECT_TRUE(file.bytes == bytes);
        const bool advised =
            testsupport::mappingFlags(file.bytes.constData() + size / 2).find(" hg") != std::string::npos;
        EXPECT_EQ(advised, size >= qsizetype(gdi::kLargePageSize));
    }
}
