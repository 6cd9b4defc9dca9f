// The slate file codec: exact bytes checked by an independent parser, the
// older layout, round trips, the reader's limits and mutated files.
#include "studio/slate/SlateFile.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slatefile;

namespace {

QString python()
{
    // An empty ORVANE_TEST_PYTHON counts as unset and gives the same default path.
    const QString env = qEnvironmentVariable("ORVANE_TEST_PYTHON");
    return env.isEmpty() ? QStringLiteral("/usr/bin/python3") : env;
}

// Runs slate_tool.py to its end and returns its standard output. A timeout or a non-zero exit is
// recorded as a non-fatal failure, so the caller carries on, possibly with empty output, and has
// to check what it gets.
QByteArray runTool(const QStringList& args)
{
    QProcess p;
    p.start(python(), QStringList{testsupport::dataPath(QStringLiteral("slate/slate_tool.py"))} + args);
    // waitForFinished also returns false when the process could not be started, so a wrong
    // interpreter path ends in this branch too.
    if (!p.waitForFinished(testsupport::kEventWaitMs)) {
        p.kill();
        // The second wait lets the killed process end before p is destroyed; QProcess warns when
        // it is destroyed while still running.
        p.waitForFinished(testsupport::kEventWaitMs);
        ADD_FAILURE() << "slate_tool.py did not finish";
        return {};
    }
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// True only when the file opened and every byte was accepted. The file is closed as f goes out of
// scope, so the data is on disk before a caller hands the path to the tool.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

SlateObject textObject(const QString& text)
{
    SlateObject o;
    o.Layer = 1;
    o.FontName = QStringLiteral("DejaVu Sans");
    o.PointSize = 12;
    o.Text = text;
    o.Align = QStringLiteral("Center");
    return o;
}

// The reader takes a canvas on every call. The last two values bound the left and top edges in the
// older layout, as OlderLayoutMadeElsewhere shows with a smaller canvas.
OlderLayoutCanvas canvas720()
{
    return OlderLayoutCanvas{15, 15, 720, 480};
}

// Uses EXPECT throughout so that one run reports every differing field, and streams i so that each
// failure names the object it belongs to.
void expectSame(const SlateObject& a, const SlateObject& b, size_t i)
{
    EXPECT_EQ(a.Layer, b.Layer) << i;
    EXPECT_EQ(a.Kind, b.Kind) << i;
    EXPECT_EQ(a.FontName, b.FontName) << i;
    EXPECT_EQ(a.PointSize, b.PointSize) << i;
    EXPECT_EQ(a.TextColor, b.TextColor) << i;
    EXPECT_EQ(a.BackColor, b.BackColor) << i;
    EXPECT_EQ(a.Top, b.Top) << i;
    EXPECT_EQ(a.Left, b.Left) << i;
    EXPECT_EQ(a.Bottom, b.Bottom) << i;
    EXPECT_EQ(a.Right, b.Right) << i;
    EXPECT_EQ(a.Text, b.Text) << i;
    EXPECT_EQ(a.Align, b.Align) << i;
    EXPECT_EQ(a.BackTransparent, b.BackTransparent) << i;
    EXPECT_EQ(a.TextTransparent, b.TextTransparent) << i;
    EXPECT_EQ(a.OutlineWidth, b.OutlineWidth) << i;
    EXPECT_EQ(a.OutlineColor, b.OutlineColor) << i;
    EXPECT_EQ(a.PictureFile, b.PictureFile) << i;
    EXPECT_EQ(a.ContentsLocked, b.ContentsLocked) << i;
    EXPECT_EQ(a.PositionLocked, b.PositionLocked) << i;
    EXPECT_EQ(a.Rotation, b.Rotation) << i;
}

} // namespace

TEST(SlateFile, OneTextObjectHasTheTableBytes)
{
    // Element 0 is a placeholder that gets no record: the list has two elements, yet the parsed
    // count below is 1.
    std::vector<SlateObject> objects{SlateObject{}, textObject(QStringLiteral("ABC"))};
    SlateHeader header;
    header.VideoStandard = 2;
    header.BackColor = 0x102030;
    header.FadeIn = 560;
    header.FadeOut = 560;
    header.Hold = 600;
    const QByteArray file = writeSlateFile(header, objects, nullptr);
    // 22 bytes of header, 62 fixed bytes per record, 11 for "DejaVu Sans" and 3 for "ABC" make 98.
    ASSERT_EQ(file.size(), 22 + 62 + 11 + 3);
    // The last two bytes, 1 and 66, are the version bytes that ReaderLimits alters at offsets 4
    // and 5.
    EXPECT_EQ(file.first(6), QByteArray::fromHex("4F56534C0142"));
    // The record starts with its length, four bytes with the lowest first: 0x4B is 75, one less
    // than the 62 + 11 + 3 = 76 bytes the record takes.
    EXPECT_EQ(file.mid(22, 4), QByteArray::fromHex("4B000000"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.ovv"));
    ASSERT_TRUE(writeBytes(path, file));
    // The tool decodes the file without the C++ reader, so an error made alike in writer and
    // reader still shows. If it fails, the JSON object is empty and the count check below reports
    // it.
    const QJsonObject parsed = QJsonDocument::fromJson(runTool({QStringLiteral("parse"), path})).object();
    const QJsonObject h = parsed[QStringLiteral("header")].toObject();
    EXPECT_EQ(h["standard"].toInt(), 2);
    EXPECT_EQ(h["back"].toInt(), 0x102030);
    EXPECT_EQ(h["fadeIn"].toInt(), 560);
    EXPECT_EQ(h["hold"].toInt(), 600);
    EXPECT_EQ(h["count"].toInt(), 1);
    const QJsonArray records = parsed[QStringLiteral("records")].toArray();
    ASSERT_EQ(records.size(), 1);
    const QJsonObject r = records[0].toObject();
    EXPECT_EQ(r["length"].toInt(), 75);
    EXPECT_EQ(r["size"].toInt(), 76);
    EXPECT_EQ(r["layer"].toInt(), 1);
    EXPECT_EQ(r["font"].toString(), "DejaVu Sans");
    EXPECT_EQ(r["pointSize"].toInt(), 12);
    EXPECT_EQ(r["text"].toString(), "ABC");
    // Alignment is stored as a number: 3 for "Center" here, 1 for "Right" in FieldEncodings.
    EXPECT_EQ(r["align"].toInt(), 3);
    EXPECT_EQ(r["picture"].toString(), "");
    EXPECT_EQ(r["rotation"].toInt(), 0);
}

TEST(SlateFile, FieldEncodings)
{
    SlateObject o = textObject(QStringLiteral("x"));
    o.FontName = QStringLiteral("Arial");
    o.Top = -5;
    o.Align = QStringLiteral("Right");
    std::vector<SlateObject> objects{SlateObject{}, o};
    SlateHeader header;
    header.QuickSelect = 16;
    const QByteArray file = writeSlateFile(header, objects, nullptr);
    // The offsets below rest on this size, 90 bytes. The font name and the text lie inside the
    // record, so each later field moves by their lengths.
    ASSERT_EQ(file.size(), 22 + 62 + 5 + 1);
    EXPECT_EQ(quint8(file[12]), 16);
    // Offset 49 is the header, 22 record bytes and the 5 letters of "Arial". A coordinate is a
    // sign byte, 1 for negative, followed by the magnitude in four bytes, lowest first.
    EXPECT_EQ(file.mid(22 + 22 + 5, 5), QByteArray::fromHex("0105000000")); // Top -5
    // Offset 74 also counts the one byte of text, because the alignment comes after both strings.
    EXPECT_EQ(quint8(file[22 + 46 + 5 + 1]), 1);                            // Right

    const ReadResult back = readSlateFile(file, canvas720());
    ASSERT_EQ(back.status, ReadResult::Status::Ok);
    EXPECT_EQ(back.header.QuickSelect, 16);
    EXPECT_EQ(back.objects[1].Top, -5);

    // A sign byte of 2 reads as positive; alignment codes 0 and 4 read as "Left".
    QByteArray changed = file;
    // Only the sign byte changes, so the magnitude of 5 stays and Top turns from -5 to 5.
    changed[22 + 22 + 5] = 2;
    changed[22 + 46 + 5 + 1] = 4;
    const ReadResult other = readSlateFile(changed, canvas720());
    EXPECT_EQ(other.objects[1].Top, 5);
    EXPECT_EQ(other.objects[1].Align, "Left");
}

TEST(SlateFile, OlderLayoutMadeElsewhere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.ovv"));
    runTool({QStringLiteral("older"), path});
    const QByteArray file = testsupport::readFile(path);
    // 47 bytes: 34 fixed, 11 for the font name and 2 for "Hi". The offset patched further down
    // depends on these lengths.
    ASSERT_EQ(file.size(), 34 + 11 + 2);
    const ReadResult r = readSlateFile(file, canvas720());
    ASSERT_EQ(r.status, ReadResult::Status::Ok) << r.message.toStdString();
    EXPECT_TRUE(r.olderLayout);
    ASSERT_EQ(r.objects.size(), 2u);
    const SlateObject& o = r.objects[1];
    EXPECT_EQ(o.Left, 100);
    EXPECT_EQ(o.Top, 40);
    EXPECT_EQ(o.Text, "Hi");
    EXPECT_EQ(o.FontName, "DejaVu Sans");
    EXPECT_EQ(o.PointSize, 12);
    EXPECT_EQ(o.TextColor, 0xFFFFFF);
    EXPECT_EQ(o.Align, "Center");
    EXPECT_EQ(o.Layer, 1);

    // An edge beyond the canvas becomes 0; one exactly on it stays. The last
    // record may lack its reserved bytes.
    const ReadResult small = readSlateFile(file.first(file.size() - 4), OlderLayoutCanvas{15, 15, 100, 39});
    ASSERT_EQ(small.status, ReadResult::Status::Ok);
    // Left 100 equals the limit of 100 and is kept, while Top 40 is past the limit of 39 and
    // becomes 0.
    EXPECT_EQ(small.objects[1].Left, 100);
    EXPECT_EQ(small.objects[1].Top, 0);

    // A text that runs past the end is the import error; nothing usable is kept.
    QByteArray cut = file;
    // Offset 32 holds the text length. Raised to 50 it asks for far more than the 14 bytes that
    // follow it in a file of 47.
    cut[4 + 11 + 1 + 3 + 3 + 10] = 50;
    const ReadResult broken = readSlateFile(cut, canvas720());
    EXPECT_EQ(broken.status, ReadResult::Status::Refused);
    EXPECT_EQ(broken.message, kImportError);
}

TEST(SlateFile, FiveObjectsRoundTrip)
{
    std::vector<SlateObject> objects{SlateObject{}};
    for (int i = 1; i <= 5; ++i) {
        SlateObject o = textObject(QStringLiteral("Line %1\rsecond é").arg(i));
        // Layers run 5 to 1 against the list order, so the comparison would fail if the reader
        // returned the objects sorted by layer.
        o.Layer = qint16(6 - i);
        // The colours differ between objects and between their own bytes, so swapped bytes or
        // mixed-up records show: for i = 3 this is 0x0003FF.
        o.TextColor = 255 + 256 * i;
        o.BackColor = 65536 * 40 + i;
        o.Top = 10 * i;
        o.Left = -3 * i;
        o.Bottom = 10 * i + 30;
        o.Right = 200;
        o.Align = i % 2 ? QStringLiteral("Left") : QStringLiteral("Right");
        o.BackTransparent = i == 2;
        o.TextTransparent = i == 3;
        o.OutlineWidth = qint16(i % 5);
        o.OutlineColor = 0x00FF00;
        o.ContentsLocked = i == 4;
        o.PositionLocked = i == 5;
        objects.push_back(o);
    }
    objects[2].Rotation = -450;
    // The reference stays valid because the list no longer grows; a push_back after this line
    // could leave it dangling.
    SlateObject& picture = objects[4];
    picture.Kind = 1;
    picture.FontName = QStringLiteral("0");
    picture.PointSize = 0;
    // A picture survives with no text, whereas a text object with blank text is dropped, as
    // BlankObjectsDropAndLayersRenumber shows.
    picture.Text.clear();
    picture.Align = QStringLiteral("0");
    picture.PictureFile = QStringLiteral("C:\\Slates\\logo.bmp");

    SlateHeader header{3, 0x0000FF, 2, 7, 100, 200, 300, 80};
    const QByteArray file = writeSlateFile(header, objects, nullptr);
    const ReadResult r = readSlateFile(file, canvas720());
    ASSERT_EQ(r.status, ReadResult::Status::Ok);
    EXPECT_EQ(r.header, header);
    ASSERT_EQ(r.objects.size(), objects.size());
    // The expected list is adjusted only after the file was written, so the writer saw the
    // original values. -450 + 3600 gives 3150.
    objects[2].Rotation = 3150;                  // stored as the same escapement within 0..3599
    objects[4].Align = QStringLiteral("Center"); // a picture's "0" is stored as any other alignment
    for (size_t i = 1; i < objects.size(); ++i)
        expectSame(r.objects[i], objects[i], i);
    // Writing the objects that were read must give identical bytes, which shows that the
    // normalised rotation and alignment encode just as the original values did.
    EXPECT_EQ(writeSlateFile(header, r.objects, nullptr), file);
}

// A refused write returns an empty array and sets kOutOfRange, so no half-written file can result.
// Each case spoils one field of an otherwise valid object.
TEST(SlateFile, WriterRefusesWhatCannotBeReadBack)
{
    const struct {
        const char* what;
        void (*change)(SlateObject&);
    } cases[] = {
        {"top", [](SlateObject& o) { o.Top = 40000; }},
        {"left", [](SlateObject& o) { o.Left = -32768; }},
        {"right", [](SlateObject& o) { o.Right = 1e12; }},
        {"point size", [](SlateObject& o) { o.PointSize = 300; }},
        {"text", [](SlateObject& o) { o.Text = QString(40000, QLatin1Char('a')); }},
    };
    for (const auto& c : cases) {
        SlateObject o = textObject(QStringLiteral("a"));
        c.change(o);
        QString error;
        EXPECT_TRUE(writeSlateFile({}, {SlateObject{}, o}, &error).isEmpty()) << c.what;
        EXPECT_EQ(error, kOutOfRange) << c.what;
    }
    SlateObject edge = textObject(QStringLiteral("a"));
    // The lowest left edge that is accepted; -32768, one further, is refused above.
    edge.Left = -32767;
    edge.Rotation = -1;
    const ReadResult r = readSlateFile(writeSlateFile({}, {SlateObject{}, edge}, nullptr), canvas720());
    ASSERT_EQ(r.status, ReadResult::Status::Ok);
    EXPECT_EQ(r.objects[1].Left, -32767);
    // -1 is brought into 0..3599 by adding 3600.
    EXPECT_EQ(r.objects[1].Rotation, 3599);
}

TEST(SlateFile, ReaderLimits)
{
    const QByteArray good =
        writeSlateFile({}, {SlateObject{}, textObject(QStringLiteral("A")), textObject(QStringLiteral("B"))}, nullptr);
    // Each call patches a fresh copy of good, so the cases do not build on one another.
    auto with = [&good](int offset, char value) {
        QByteArray b = good;
        b[offset] = value;
        return b;
    };
    // 28 bytes is the longest file the size check rejects; the 29 bytes at the end of this test
    // get past it.
    EXPECT_EQ(readSlateFile(good.first(28), canvas720()).message, kCorrupt);
    EXPECT_EQ(readSlateFile(with(5, 66), canvas720()).status, ReadResult::Status::Ok);
    EXPECT_EQ(readSlateFile(with(5, 67), canvas720()).message, kUnknownVersion);
    EXPECT_EQ(readSlateFile(with(4, 2), canvas720()).message, kUnknownVersion);
    EXPECT_EQ(readSlateFile(with(4, 0), canvas720()).message, kUnknownVersion);
    EXPECT_EQ(readSlateFile(with(6, 4), canvas720()).message, kCorrupt);

    // One spare byte after the last record is ignored; a broken second record
    // keeps the first with the corrupt message.
    EXPECT_EQ(readSlateFile(good + QByteArray(1, 'x'), canvas720()).status, ReadResult::Status::Ok);
    // Each record takes 62 + 11 + 1 = 74 bytes, so the second starts at offset 96 and now has 71
    // left. The first is complete and is kept.
    const ReadResult partial = readSlateFile(good.first(good.size() - 3), canvas720());
    EXPECT_EQ(partial.status, ReadResult::Status::Partial);
    EXPECT_EQ(partial.message, kCorrupt);
    ASSERT_EQ(partial.objects.size(), 2u);
    EXPECT_EQ(partial.objects[1].Text, "A");

    // A string length beyond 64 KiB, even inside a huge file, is corrupt.
    QByteArray huge = with(22 + 9 + 2, char(0x02));
    // The patched byte is the third of the length, so 2 there adds 131072. The padding covers
    // that, which means the refusal comes from the limit and not from the end of the data. The
    // first record is the broken one, so no object is left for a partial result.
    huge += QByteArray(200000, ' ');
    EXPECT_EQ(readSlateFile(huge, canvas720()).status, ReadResult::Status::Refused);

    // A file of 29 bytes passes the size check (and is read as the older layout).
    EXPECT_NE(readSlateFile(QByteArray(29, '\0'), canvas720()).message, kCorrupt);
}

TEST(SlateFile, BlankObjectsDropAndLayersRenumber)
{
    std::vector<SlateObject> objects{SlateObject{}, textObject(QStringLiteral("a")), textObject(QStringLiteral("   ")),
                                     textObject(QStringLiteral("c\r\nd\ne"))};
    objects[1].Layer = 9;
    objects[2].Layer = 1;
    objects[3].Layer = 9;
    const ReadResult r = readSlateFile(writeSlateFile({}, objects, nullptr), canvas720());
    ASSERT_EQ(r.objects.size(), 3u);
    EXPECT_EQ(r.objects[1].Text, "a");
    // Both "\r\n" and a lone "\n" come back as "\r".
    EXPECT_EQ(r.objects[2].Text, "c\rd\re");
    EXPECT_EQ(r.objects[1].Layer, 1); // 9, 9: a tie keeps the list order
    EXPECT_EQ(r.objects[2].Layer, 2);

    std::vector<SlateObject> kept{SlateObject{}, textObject("a"), textObject("b"), textObject("c")};
    kept[1].Layer = 3;
    kept[2].Layer = 1;
    kept[3].Layer = 2;
    // Layers 3, 1, 2 already use 1 to 3 once each, so nothing changes and the result is false.
    EXPECT_FALSE(normaliseLayers(kept));
    // -4 is still the lowest of -4, 2 and 3, so renumbering restores 3, 1, 2 and returns true
    // because a layer changed.
    kept[2].Layer = -4;
    EXPECT_TRUE(normaliseLayers(kept));
    EXPECT_EQ(kept[1].Layer, 3);
    EXPECT_EQ(kept[2].Layer, 1);
    EXPECT_EQ(kept[3].Layer, 2);
}

TEST(SlateFile, MutatedFilesGiveAMessageOrAPartialSlate)
{
    std::vector<SlateObject> objects{SlateObject{}};
    for (int i = 0; i < 4; ++i) {
        SlateObject o = textObject(QStringLiteral("Text %1").arg(i));
        o.Layer = qint16(i + 1);
        if (i == 2) {
            o.Kind = 1;
            o.PictureFile = QStringLiteral("/tmp/p.bmp");
        }
        objects.push_back(o);
    }
    const QByteArray base = writeSlateFile({}, objects, nullptr);
    QTemporaryDir dir;
    const QString basePath = dir.filePath(QStringLiteral("base.ovv"));
    const QString outPath = dir.filePath(QStringLiteral("mutations.bin"));
    ASSERT_TRUE(writeBytes(basePath, base));
    // The tool puts its mutated files into one blob, each preceded by its length in four bytes,
    // lowest first.
    runTool({QStringLiteral("mutate"), QStringLiteral("44"), QStringLiteral("5000"), basePath, outPath});
    const QByteArray blob = testsupport::readFile(outPath);

    std::vector<QByteArray> files;
    for (qsizetype pos = 0; pos + 4 <= blob.size();) {
        // The quint8 casts matter where char is signed: 0x90 would otherwise widen to 0xFFFFFF90
        // and spoil the higher bytes.
        const quint32 n = quint32(quint8(blob[pos])) | quint32(quint8(blob[pos + 1])) << 8
                          | quint32(quint8(blob[pos + 2])) << 16 | quint32(quint8(blob[pos + 3])) << 24;
        files.push_back(blob.mid(pos + 4, n));
        pos += 4 + n;
    }
    ASSERT_EQ(files.size(), 5000u);
    // And as many again from byte flips of our own.
    QRandomGenerator rng(45);
    // The generator has a fixed seed, so a failing file comes up again on the next run. One to six
    // bytes are overwritten, and about a third of the files are then cut to a shorter length,
    // possibly to nothing.
    for (int i = 0; i < 5000; ++i) {
        QByteArray b = base;
        for (int k = 0, n = 1 + rng.bounded(6); k < n; ++k)
            b[rng.bounded(int(b.size()))] = char(rng.bounded(256));
        if (rng.bounded(3) == 0)
            b.truncate(rng.bounded(int(b.size())));
        files.push_back(b);
    }
    // The reader's work on each file is bounded by the file: no object it gives comes from
    // nothing (each takes bytes of its own).
    for (const QByteArray& f : files) {
        const ReadResult r = readSlateFile(f, canvas720());
        // The placeholder at index 0 is present even after a refusal. This has to stop the test,
        // since size() - 1 below would wrap round on an empty list.
        ASSERT_FALSE(r.objects.empty());
        EXPECT_LE(r.objects.size(), 1 + size_t(f.size()));
        EXPECT_EQ(r.objects[0].Layer, 0);
        switch (r.status) {
        case ReadResult::Status::Ok: EXPECT_TRUE(r.message.isEmpty()); break;
        case ReadResult::Status::Partial:
            EXPECT_TRUE(r.message == kCorrupt || r.message == kImportError);
            EXPECT_GT(r.objects.size(), 1u);
            break;
        case ReadResult::Status::Refused: EXPECT_FALSE(r.message.isEmpty()); break;
        }
        const size_t n = r.objects.size() - 1;
        // One slot more than n, so that a layer can be used directly as an index; slot 0 stays
        // unused.
        std::vector<bool> seen(n + 1, false);
        for (size_t i = 1; i <= n; ++i) {
            // The range checks come before the layer is used as an index, and they are ASSERTs so
            // that a bad value never reaches seen. With n layers in 1..n and none repeated, each
            // number occurs exactly once.
            ASSERT_GE(r.objects[i].Layer, 1);
            ASSERT_LE(size_t(r.objects[i].Layer), n);
            ASSERT_FALSE(seen[size_t(r.objects[i].Layer)]);
            seen[size_t(r.objects[i].Layer)] = true;
        }
    }
}
