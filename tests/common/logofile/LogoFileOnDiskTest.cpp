// The walk of a logo file on disk: the same layout as the walk of its bytes in
// memory, with only the tags, lengths and asked-for sections read.
#include "common/logofile/LogoFile.h"

#include "tests/common/logofile/LargeLogo.h"
#include "tests/common/logofile/SampleLogo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace logofile;

namespace {

// A file device that counts the bytes read from it.
class CountingFile : public QFile {
public:
    using QFile::QFile;
    // Running total since construction; opening or seeking the file does not reset it.
    qint64 bytesRead = 0;

protected:
    // QIODevice's public read calls end up in this virtual, so the count covers whichever of them
    // the source uses. It adds what was delivered, not what was asked for.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = QFile::readData(data, maxSize);
        // A failed read returns -1, which would lower the total if it were added.
        if (n > 0)
            bytesRead += n;
        return n;
    }
};

class LogoFileOnDisk : public ::testing::Test {
protected:
    // Writes under one fixed name, so a second call in a test replaces the first file. The local
    // QFile closes on return, which flushes the bytes before the caller opens the path again.
    QString put(const QByteArray& bytes)
    {
        QString path = dir.filePath(QStringLiteral("logo.ovl"));
        QFile f(path);
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this function
        // returns a QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    static void expectSameLayout(const LogoLayout& a, const LogoLayout& b)
    {
        EXPECT_EQ(a.header, b.header);
        EXPECT_EQ(a.fad4, b.fad4);
        // A failed ASSERT leaves this helper, so the loop below can index b with a's count.
        ASSERT_EQ(a.sections.size(), b.sections.size());
        for (std::size_t i = 0; i < a.sections.size(); ++i) {
            EXPECT_EQ(a.sections[i].tag, b.sections[i].tag) << i;
            EXPECT_EQ(a.sections[i].offset, b.sections[i].offset) << i;
            EXPECT_EQ(a.sections[i].length, b.sections[i].length) << i;
            EXPECT_EQ(a.sections[i].extent, b.sections[i].extent) << i;
        }
        EXPECT_EQ(a.endMarkerOffset, b.endMarkerOffset);
        EXPECT_EQ(a.placement, b.placement);
        EXPECT_EQ(a.placementOffset, b.placementOffset);
        EXPECT_EQ(a.cutOffset, b.cutOffset);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(LogoFileOnDisk, WalkAndSectionsAreThoseOfTheBytesInMemory)
{
    LogoFileContents wide = sample::everySection(2, 4);
    wide.otherSections.push_back({tags::CRWL, 70000, QByteArray(70000, '\x21')}); // wider than a window
    const QByteArray files[] = {
        sample::bytes(sample::plainStill(2, 4)),
        sample::bytes(sample::everySection(0, 2)),
        sample::bytes(wide),
        serializeLogoFile(sample::hdAnimationHead(3)),
    };
    for (const QByteArray& bytes : files) {
        const LogoLayout inMemory = walkLogoFile(bytes);
        QFile f(put(bytes));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        FileLogoSource source(f);
        const LogoLayout onDisk = walkLogoFile(source);
        expectSameLayout(onDisk, inMemory);
        MemoryLogoSource memory(bytes);
        for (const SectionRef& s : onDisk.sections) {
            // The result starts with the section's 8 bytes of tag and length, and its SectionRef
            // is rebased to that buffer: end() is the buffer's size, not an offset in the file.
            const SectionBytes part = readSection(source, s);
            EXPECT_EQ(part.bytes, bytes.mid(s.offset, s.end() - s.offset)) << tagText(s.tag).toStdString();
            EXPECT_EQ(part.section.end(), part.bytes.size());
            // Only the head and the tail, joined.
            const SectionBytes ends = readSection(source, s, 24, 8);
            // The extent leaves out the 8 bytes of tag and length. With 24 head and 8 tail bytes
            // asked for, an extent up to 32 comes back whole. The 70000-byte CRWL body comes back
            // as 8 + 24 + 8 = 40 bytes, with an extent of 32.
            if (s.extent > 32) {
                EXPECT_EQ(ends.bytes, bytes.mid(s.offset, 8 + 24) + bytes.mid(s.end() - 8, 8));
                EXPECT_EQ(ends.section.extent, 32);
            } else {
                EXPECT_EQ(ends.bytes, part.bytes);
            }
            EXPECT_EQ(readSection(memory, s, 24, 8).bytes, ends.bytes);
        }
    }
}

TEST_F(LogoFileOnDisk, LargeAnimationIsWalkedWithoutReadingItsPixels)
{
    const QString path = dir.filePath(QStringLiteral("ANIM11.OVL"));
    const qint64 size = sample::writeLargeLogo(path, sample::hdAnimationHead(11), 11);
    ASSERT_GT(size, 64 * 1024 * 1024);
    CountingFile f(path);
    // Without Unbuffered, QIODevice's own read-ahead would be counted as if the source had asked
    // for it.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    FileLogoSource source(f);
    const LogoLayout layout = walkLogoFile(source);
    ASSERT_TRUE(layout.placement);
    EXPECT_EQ(layout.placement->Logo_HDWidth, 1920);
    EXPECT_EQ(size - layout.pixelDataOffset, 11 * sample::FullFrame1080iBytes);
    ASSERT_TRUE(layout.find(tags::ASEQ));
    const SectionBytes aseq = readSection(source, *layout.find(tags::ASEQ));
    EXPECT_EQ(decodeAnimationSequence(aseq.bytes, aseq.section).Seq_ImageCount, 11);
    // The budget covers both the walk and the ASEQ read, since both go through the same source.
    // Reading even part of each image would soon exceed two windows.
    EXPECT_LE(f.bytesRead, 2 * FileLogoSource::WindowBytes);
}

TEST_F(LogoFileOnDisk, HostileFilesAreRefusedWithTheirReason)
{
    const QByteArray head = serializeLogoFile(sample::hdAnimationHead(2));
    // Copies head and overwrites the big-endian length of its first section. That section starts
    // at 28, so the length lies in bytes 32 to 35, with shifts of 24, 16, 8 and 0.
    const auto lengthAt = [&](std::uint32_t length) {
        QByteArray b = head;
        for (int i = 0; i < 4; ++i)
            b[SectionsOffset + 4 + i] = char(length >> (24 - 8 * i));
        return b;
    };
    // The loop's <= writes one section more than the limit, each an empty LINK of 8 bytes.
    QByteArray many = head.left(SectionsOffset);
    for (qsizetype i = 0; i <= MaxSections; ++i)
        many += QByteArray("LINK\0\0\0\0", 8);
    // A proper end marker and placement block follow, so the section count is what the walk has to
    // object to.
    many += head.mid(head.size() - EndMarkerSize - PlacementBlockSize);
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 size; // sparse beyond the bytes
        QString reason;
    } cases[] = {
        {"past the end", lengthAt(std::uint32_t(head.size())), head.size(),
         QStringLiteral("The ASEQ section of the Logo File runs past the end of the file.")},
        {"4 GB claim", lengthAt(0xFFFFFFFFu), qint64(64) * 1024 * 1024 + 4,
         QStringLiteral("The ASEQ section of the Logo File runs past the end of the file.")},
        {"cut in a section header", head.left(SectionsOffset + 5), SectionsOffset + 5,
         QStringLiteral("The Logo File ends inside the length of its ASEQ section.")},
        {"too many sections", many, many.size(), QStringLiteral("The Logo File holds more than 65536 sections.")},
    };
    for (const auto& c : cases) {
        const QString path = put(c.bytes);
        // Growing the file gives the 4 GB claim a large real size to be measured against; for the
        // other cases the size is unchanged.
        ASSERT_TRUE(QFile::resize(path, c.size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        FileLogoSource source(f);
        try {
            (void)walkLogoFile(source);
            ADD_FAILURE() << c.name << " was walked";
        } catch (const LogoFormatError& e) {
            EXPECT_EQ(e.reason(), c.reason) << c.name;
        }
    }
}

TEST_F(LogoFileOnDisk, AFileShorterThanItWasIsAReadError)
{
    const QByteArray bytes = sample::bytes(sample::everySection(0, 2));
    const QString path = put(bytes);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    FileLogoSource source(f);
    // Byte 20 lies inside FAD4, which spans bytes 8 to 27, so the header is still there but the
    // next record is not. The source was built on the longer file, and the failure must be
    // reported as a read error, not as a fault of the format.
    ASSERT_TRUE(QFile::resize(path, 20)); // cut by another program after it was opened
    try {
        (void)walkLogoFile(source);
        ADD_FAILURE() << "a cut file was walked";
    } catch (const LogoFormatError& e) {
        EXPECT_TRUE(e.reason().startsWith(QStringLiteral("The file cannot be read: "))) << e.reason().toStdString();
    }
}
