/*
 * Checks how the header of a firmware file is read and how its model name becomes product codes. A
 * Python script writes each sample file, so the expected layout does not come from the code under
 * test. A test sets BinFileName, calls CheckBinFile and then compares the fields which that call
 * filled. The last test covers the way back, from codes to display texts, without any file.
 */
#include "manager/engine/Firmware.h"
#include "tests/support/EventWait.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

using namespace manager;

namespace {

// Writes a firmware file whose header Python's struct packs from the fields.
QString makeHeader(const QTemporaryDir& dir, const QString& name, const QByteArray& model, int major, int minor,
                   int length = -1)
{
    QString path = dir.filePath(name);
    // The "<" format packs without padding, so the header takes 31 + 31 + 6 + 1 + 1 + 11 + 26 =
    // 107 bytes. Shorter texts are filled up with null bytes. 1024 bytes of body follow; a length
    // of 0 or more cuts the file there, and a negative one keeps it whole.
    const QString script = QStringLiteral(
        "import struct, sys\n"
        "h = struct.pack('<31s31s6sBB11s26s', bytes.fromhex(sys.argv[2]), b'MAIN', b'EU', int(sys.argv[3]),"
        " int(sys.argv[4]), b'R1.2', b'Mon Mar  5 14:28:07 2006')\n"
        "data = h + bytes(range(256)) * 4\n"
        "n = int(sys.argv[5])\n"
        "open(sys.argv[1], 'wb').write(data if n < 0 else data[:n])\n");
    QProcess py;
    // The model travels as hex digits so that bytes such as 0xC4, tab or carriage return reach the
    // script unchanged.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), script, path, QString::fromLatin1(model.toHex()), QString::number(major),
              QString::number(minor), QString::number(length)});
    // EXPECT is used because ASSERT cannot return from a function that yields a value; the path is
    // returned even after a failure.
    EXPECT_TRUE(py.waitForFinished(testsupport::kEventWaitMs));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().constData();
    return path;
}

} // namespace

TEST(Firmware, HeaderFields)
{
    QTemporaryDir dir;
    clsGetBinHardwareType bin;
    // Lower case and leading blanks are deliberate: the name is kept as written, yet the lookup
    // still finds codes 2 and 1.
    bin.BinFileName = makeHeader(dir, QStringLiteral("a.bin"), "  zu7310voa", 1, 6);
    EXPECT_TRUE(bin.CheckBinFile());
    EXPECT_EQ(bin.UnitNameString, QStringLiteral("  zu7310voa"));
    EXPECT_EQ(bin.ProductName, 2);
    EXPECT_EQ(bin.ProductType, 1);
    EXPECT_EQ(bin.Component, QStringLiteral("MAIN"));
    EXPECT_EQ(bin.Location, QStringLiteral("EU"));
    EXPECT_EQ(bin.MajorRevision, QStringLiteral("1"));
    // The minor number is padded to two digits, so 6 reads "06" while 123 stays as it is. The
    // major number is not padded.
    EXPECT_EQ(bin.MinorRevision, QStringLiteral("06"));
    EXPECT_EQ(bin.Revision, QStringLiteral("R1.2"));
    EXPECT_EQ(bin.CreationDate, QStringLiteral("Mon Mar  5 14:28:07 2006"));
}

TEST(Firmware, Table)
{
    QTemporaryDir dir;
    struct Row {
        QByteArray model;
        int major, minor;
        const char* name;
        const char* majorText;
        const char* minorText;
        qint32 code, type;
    };
    // Thirty-one X fill the model field with no null byte at its end, so reading must stop at the
    // field's width. An unknown model still counts as a readable file and gets -1 for both codes.
    // Tab, carriage return and the no-break space 0xA0 are not trimmed and so defeat the lookup.
    const Row rows[] = {
        {QByteArray(31, 'X'), 0, 0, "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", "0", "00", -1, -1},
        {"SD7310KQ", 2, 123, "SD7310KQ", "2", "123", 32, 2},
        {"\xC4"
         "7350KQ",
         255, 9, "\u00C47350KQ", "255", "09", -1, -1}, // Windows-1252 text
        // Blanks are trimmed, nothing else.
        {"  ZU7310VO ", 1, 0, "  ZU7310VO ", "1", "00", 1, 1},
        {"ZU7310VO\t", 1, 0, "ZU7310VO\t", "1", "00", -1, -1},
        {"ZU7310VO\r", 1, 0, "ZU7310VO\r", "1", "00", -1, -1},
        {"ZU7310VO\xA0", 1, 0, "ZU7310VO\u00A0", "1", "00", -1, -1},
    };
    int i = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        clsGetBinHardwareType bin;
        // The counter gives each row its own file within the shared directory.
        bin.BinFileName = makeHeader(dir, QString::number(i++) + QStringLiteral(".bin"), r.model, r.major, r.minor);
        EXPECT_TRUE(bin.CheckBinFile());
        EXPECT_EQ(bin.UnitNameString, QString::fromUtf8(r.name));
        EXPECT_EQ(bin.MajorRevision, QString::fromLatin1(r.majorText));
        EXPECT_EQ(bin.MinorRevision, QString::fromLatin1(r.minorText));
        EXPECT_EQ(bin.ProductName, r.code);
        EXPECT_EQ(bin.ProductType, r.type);
    }
    // The display text for code 32 lacks the "SD" that the name in the file carries, so the two
    // cannot be compared directly.
    EXPECT_EQ(clsStrings::ToString(32, 2), QStringLiteral("7310KQ"));
}

TEST(Firmware, ShortOrMissingFileIsNotRead)
{
    QTemporaryDir dir;
    // A cut at 50 ends inside the second field, and 106 is one byte short of the header.
    for (const QString& path : {makeHeader(dir, QStringLiteral("short.bin"), "ZU7310VO", 1, 2, 50),
                                makeHeader(dir, QStringLiteral("header-less-one.bin"), "ZU7310VO", 1, 2, 106),
                                dir.filePath(QStringLiteral("missing.bin"))}) {
        SCOPED_TRACE(path.toStdString());
        clsGetBinHardwareType bin;
        bin.BinFileName = path;
        EXPECT_FALSE(bin.CheckBinFile());
        // Zero means that nothing was read, unlike the -1 of a file whose model is unknown.
        EXPECT_EQ(bin.ProductName, 0);
        EXPECT_EQ(bin.ProductType, 0);
        EXPECT_TRUE(bin.UnitNameString.isEmpty());
        EXPECT_TRUE(bin.MajorRevision.isEmpty());
    }
    // Exactly the header is enough.
    clsGetBinHardwareType bin;
    bin.BinFileName = makeHeader(dir, QStringLiteral("header.bin"), "DE7350DU", 1, 2, 107);
    EXPECT_TRUE(bin.CheckBinFile());
    EXPECT_EQ(bin.ProductName, 512);
}

TEST(Firmware, DisplayTexts)
{
    // Each row holds code, kind and text. Kind 2 gives product names and kind 3 product types.
    // Product codes are single bits, so the combined value 3 has no text, and -1 reads "Non" under
    // these two kinds but is empty under kind 1.
    const std::tuple<qint32, qint32, const char*> rows[] = {
        {-1, 2, "Non"},     {1, 2, "ZU7310VO"},   {2, 2, "ZU7310VOA"},
        {4, 2, "HD7310XS"}, {8, 2, "7310XS"},     {16, 2, "7310DKR-KQA"},
        {32, 2, "7310KQ"},  {64, 2, "7310KQA"},   {128, 2, "DU7350DO"},
        {256, 2, "7350KQ"}, {512, 2, "DE7350DU"}, {0, 2, ""},
        {3, 2, ""},         {-1, 3, "Non"},       {1, 3, "HD"},
        {2, 3, "SD"},       {4, 3, "Analog"},     {0, 3, ""},
        {8, 3, ""},         {1, 1, ""},           {-1, 1, ""},
        {32, 4, ""},
    };
    for (const auto& [code, kind, text] : rows)
        EXPECT_EQ(clsStrings::ToString(code, kind), QString::fromLatin1(text)) << code << " " << kind;
}
