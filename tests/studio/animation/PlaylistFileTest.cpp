// The animation playlist file: its bytes, its round trips and its refusals.
#include "studio/animation/PlaylistFile.h"
#include "tests/support/EventWait.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>

using animation::decodePlaylist;
using animation::encodePlaylist;
using animation::PlaylistWorkspace;

namespace {

// EXPECT is used because ASSERT returns without a value and does not compile in a function that
// returns one. A refused encode thus fails the test but still yields an empty array, rather than
// reading an empty optional.
QByteArray encoded(const PlaylistWorkspace& w)
{
    const std::optional<QByteArray> bytes = encodePlaylist(w);
    EXPECT_TRUE(bytes);
    return bytes.value_or(QByteArray());
}

// The decoder's message goes into the failure text, so a broken round trip names its reason. The
// workspace is returned even after a failed read, and the caller's own checks then run on whatever
// it holds.
PlaylistWorkspace decoded(const QByteArray& bytes)
{
    const animation::PlaylistReadResult r = decodePlaylist(bytes);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    return r.workspace;
}

// The model and everything else the file holds, as one hash.
QByteArray hashOf(const StudioState& s)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArray::number(s.VideoStandard));
    // The comma and semicolon keep neighbouring numbers apart: frame fields 1,12 and 11,2 would
    // otherwise feed the same digits to the hash.
    for (const AnimSegment& seg : s.AnimSegments)
        for (const AnimFrame& f : seg)
            h.addData(QByteArray::number(f.FillIndex) + ',' + QByteArray::number(f.KeyIndex) + ','
                      + QByteArray::number(f.RepeatCount) + ';');
    for (const AnimSegmentAttr& a : s.AnimSegmentAttrs)
        h.addData(QByteArray::number(a.RepeatCount) + ',' + QByteArray::number(a.TransLevel) + ';');
    // Looping over pointers runs the same code on both lists and copies neither.
    for (const auto* list : {&s.AnimFillFiles, &s.AnimKeyFiles})
        for (const AnimFileEntry& e : *list)
            h.addData((e.Folder + '|' + e.FileName + '|').toUtf8() + QByteArray::number(e.MaskRed)
                      + QByteArray::number(e.MaskGreen) + QByteArray::number(e.MaskBlue));
    return h.result();
}

// The values are picked to expose a wrong width or sign: repeat counts 32768 and 65535 lie above
// 32767, the largest signed 16-bit number, logoLeft is negative, and one file name has a letter
// outside ASCII.
PlaylistWorkspace richWorkspace()
{
    PlaylistWorkspace w;
    w.VideoStandard = 3;
    w.gpi = 3;
    w.quickSelect = 10;
    w.fadeIn = 12;
    w.fadeOut = 0;
    w.hold = 600;
    w.maxIntens = 88;
    // A frame is fill index, key index, repeat count. Fill indices 1 and 2 and key index 2 refer
    // to the files pushed below, which follow the entries that the lists hold ahead of them.
    w.segments = {{AnimFrame{1, 2, 65535}}, {AnimFrame{2, 0, 1}, AnimFrame{0, 1, 32768}}};
    // Attributes run parallel to the segments, one each, as repeat count and then level.
    w.attrs = {{65535, 100}, {0, 7}};
    w.fillFiles.push_back(AnimFileEntry{QStringLiteral("f001.bmp"), QStringLiteral("/data/frames/"), 7, 8, 9});
    w.fillFiles.push_back(AnimFileEntry{QStringLiteral("Fr\u00e9d.tga"), QStringLiteral("/data/"), 255, 0, 1});
    w.keyFiles.push_back(AnimFileEntry{QStringLiteral("k001.bmp"), QStringLiteral("/keys/")});
    w.logoTop = 1079;
    w.logoLeft = -300;
    return w;
}

} // namespace

// The first six bytes are the letters OVAP and the two version bytes 01 00. The slice at offset 9
// covers four 16-bit words stored high byte first, so 0028 is 40.
TEST(PlaylistFile, NewWorkspaceIs39Bytes)
{
    const QByteArray bytes = encoded(PlaylistWorkspace{});
    ASSERT_EQ(bytes.size(), 39);
    EXPECT_EQ(bytes.left(6).toHex(), QByteArray("4f5641500100"));
    EXPECT_EQ(bytes.right(4).toHex(), QByteArray("00006464"));
    EXPECT_EQ(bytes.mid(9, 8).toHex(), QByteArray("0028002800000800"));
}

// Encodes, decodes and compares field by field, then encodes the result again. The sizes are
// asserted before indexing, because a short list would otherwise be read past its end.
TEST(PlaylistFile, EverythingRoundTrips)
{
    const PlaylistWorkspace w = richWorkspace();
    const QByteArray bytes = encoded(w);
    const PlaylistWorkspace back = decoded(bytes);
    EXPECT_EQ(back.VideoStandard, 3);
    EXPECT_EQ(back.gpi, 3);
    EXPECT_EQ(back.quickSelect, 10);
    EXPECT_EQ(back.fadeIn, 12);
    EXPECT_EQ(back.maxIntens, 88);
    ASSERT_EQ(back.segments.size(), 2u);
    EXPECT_EQ(back.segments[0][0].RepeatCount, 65535);
    EXPECT_EQ(back.segments[1][1].RepeatCount, 32768);
    EXPECT_EQ(back.attrs[0].RepeatCount, 65535);
    EXPECT_EQ(back.attrs[1].TransLevel, 7);
    // Two fill files were pushed but three come back: index 0 is an entry ahead of them, so the
    // first pushed file is at 1. The key list has two such entries, which puts its single pushed
    // file at 2.
    ASSERT_EQ(back.fillFiles.size(), 3u);
    EXPECT_EQ(back.fillFiles[2].FileName, QStringLiteral("Fr\u00e9d.tga"));
    EXPECT_EQ(back.fillFiles[1].Folder, QStringLiteral("/data/frames/"));
    EXPECT_EQ(back.fillFiles[2].MaskRed, 255);
    ASSERT_EQ(back.keyFiles.size(), 3u);
    EXPECT_EQ(back.keyFiles[2].FileName, QStringLiteral("k001.bmp"));
    EXPECT_EQ(back.logoTop, 1079);
    EXPECT_EQ(back.logoLeft, -300);
    // This also covers fields without a check of their own, such as hold and fadeOut: if decoding
    // lost a value that the encoder writes, the second encoding would differ.
    EXPECT_EQ(encoded(back), bytes); // byte for byte
}

// Intensity and fade are stored in converted form, so whole ranges are tried to catch a value that
// rounding would shift by one on the way back.
TEST(PlaylistFile, IntensityFadeAndLeftRoundTrip)
{
    for (int m = 0; m <= 100; ++m) {
        PlaylistWorkspace w;
        w.maxIntens = m;
        EXPECT_EQ(decoded(encoded(w)).maxIntens, m) << m;
    }
    PlaylistWorkspace w;
    w.maxIntens = 88;
    w.fadeIn = 560;
    const QByteArray bytes = encoded(w);
    // Neither stored word is the value itself: a fade in of 560 is written as 0x0028, which is 40,
    // and an intensity of 88 as 0x00f6, which is 246.
    EXPECT_EQ(bytes.mid(9, 2).toHex(), QByteArray("0028"));
    EXPECT_EQ(bytes.mid(15, 2).toHex(), QByteArray("00f6"));
    EXPECT_EQ(decoded(bytes).fadeIn, 560);
    // Covers 2348 positions on both sides of zero. ASSERT stops at the first mismatch instead of
    // reporting each one.
    for (int left = -300; left <= 2047; ++left) {
        w.logoLeft = left;
        ASSERT_EQ(decoded(encoded(w)).logoLeft, left) << left;
    }
    for (int repeat : {32768, 40000, 65535}) {
        w.segments = {{AnimFrame{0, 0, repeat}}};
        // The cast is needed because the attribute's count is a double, and brace initialisation
        // from a non-constant int would be a narrowing conversion, which C++ rejects.
        w.attrs = {{double(repeat), 0}};
        const PlaylistWorkspace back = decoded(encoded(w));
        EXPECT_EQ(back.segments[0][0].RepeatCount, repeat);
        EXPECT_EQ(back.attrs[0].RepeatCount, repeat);
    }
}

TEST(PlaylistFile, ValuesThatDoNotFitRefuseTheSave)
{
    // Each entry spoils one field of an otherwise new workspace. Indexing segments[0][0] and
    // attrs[0] relies on a new workspace already having one segment with one frame.
    const std::vector<std::function<void(PlaylistWorkspace&)>> breakers{
        [](PlaylistWorkspace& w) { w.logoTop = -1; },
        [](PlaylistWorkspace& w) { w.segments[0][0].RepeatCount = 65536; },
        [](PlaylistWorkspace& w) { w.attrs[0].TransLevel = -1; },
        [](PlaylistWorkspace& w) {
            // This character lies outside Latin-1, unlike the accented letter in richWorkspace,
            // which can be saved.
            w.fillFiles.push_back({QStringLiteral("\u4e2d.bmp"), QStringLiteral("/a/")});
        },
        [](PlaylistWorkspace& w) { w.logoLeft = 40000; },
    };
    for (const auto& spoil : breakers) {
        // A fresh workspace for each pass keeps the faults apart, so a refusal can be put down to
        // one field.
        PlaylistWorkspace w;
        spoil(w);
        EXPECT_FALSE(encodePlaylist(w));
    }
}

// Cuts a full file to each shorter length, from 0 to size - 1 bytes, and expects a refusal each
// time. Decoding receives bytes and no model, so only applyPlaylistWorkspace could change the
// state whose hash is compared.
TEST(PlaylistFile, EveryTruncationIsRefusedAndTheModelStays)
{
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full.ova"));
    {
        // The inner block closes the file, which flushes it, before its size is taken and head
        // reads it.
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(encoded(richWorkspace()));
    }
    StudioState s;
    s.AnimSegments = {{AnimFrame{0, 0, 4}}};
    const QByteArray before = hashOf(s);
    const qint64 size = QFileInfo(full).size();
    for (qint64 n = 0; n < size; ++n) {
        QProcess head;
        head.setStandardOutputFile(dir.filePath(QStringLiteral("cut.ova")));
        // head -c n copies the first n bytes. The output file is created even for n = 0, and is
        // truncated on each start, so a shorter earlier cut leaves nothing behind.
        head.start(QStringLiteral("head"), {QStringLiteral("-c"), QString::number(n), full});
        ASSERT_TRUE(head.waitForFinished(testsupport::kEventWaitMs));
        QFile cut(dir.filePath(QStringLiteral("cut.ova")));
        ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
        const animation::PlaylistReadResult r = decodePlaylist(cut.readAll());
        ASSERT_FALSE(r.ok) << n;
        EXPECT_TRUE(r.message == animation::playlistmsg::TooSmall || r.message == animation::playlistmsg::BadId) << n;
        if (r.ok)
            animation::applyPlaylistWorkspace(s, r.workspace);
        EXPECT_EQ(hashOf(s), before);
    }
    // Length is tested before the identifier: three bytes are too few to hold it, while four wrong
    // ones are enough to be refused as a bad id.
    EXPECT_EQ(decodePlaylist(QByteArray("OVA")).message, animation::playlistmsg::TooSmall);
    EXPECT_EQ(decodePlaylist(QByteArray("OVAQ")).message, animation::playlistmsg::BadId);
}

TEST(PlaylistFile, HeaderValuesFromAHandMadeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gpi.ova"));
    // GPI 2 (B), quick select 0, one segment of one blank frame, no files, Top 0 Left 0.
    const QString bytes = QStringLiteral(
        "OVAP\\x01\\x00\\x02\\x02\\x00\\x00\\x28\\x00\\x28\\x00\\x00\\x00\\x00\\x00\\x01"
        "\\x00\\x00\\x00\\x00\\x00\\x01\\x00\\x00\\x00\\x00\\x00\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x64\\x64");
    QProcess printf;
    printf.setStandardOutputFile(path);
    printf.start(QStringLiteral("printf"), {bytes});
    ASSERT_TRUE(printf.waitForFinished(testsupport::kEventWaitMs));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    ASSERT_EQ(data.size(), 39);
    const PlaylistWorkspace w = decoded(data);
    EXPECT_EQ(w.gpi, 2);
    EXPECT_EQ(w.quickSelect, 0);
    EXPECT_EQ(w.VideoStandard, 2);
    EXPECT_EQ(w.fadeIn, 560);

    // One byte to overwrite in the good file and the message that must follow.
    struct Case {
        int offset;
        char value;
        QString message;
    };
    // The limits can be read together with the accepted values: quick select 10 round-trips and 11
    // is refused, standard 3 passes and 4 does not. Offset 18 is the low byte of the segment
    // count, where both 0 and 33 are refused.
    const std::vector<Case> cases{
        {0, 'X', animation::playlistmsg::BadId},
        {4, 2, animation::playlistmsg::BadVersion},
        {5, 1, animation::playlistmsg::BadVersion},
        {7, 5, animation::playlistmsg::BadGpi},
        {8, 11, animation::playlistmsg::BadQuickSelect},
        {6, 4, animation::playlistmsg::BadStandard},
        {18, 0, animation::playlistmsg::BadSegments},
        {18, 33, animation::playlistmsg::BadSegments},
        {24, 0, animation::playlistmsg::BadFrames},
        {26, 1, animation::playlistmsg::BadFrames}, // fill index 1 of an empty list
        {28, 2, animation::playlistmsg::BadFrames}, // key index 2 of no key files
    };
    for (const Case& c : cases) {
        // Starting from the good bytes each time leaves a single wrong byte, so the message
        // belongs to that check and not to an earlier one.
        QByteArray spoilt = data;
        spoilt[c.offset] = c.value;
        EXPECT_EQ(decodePlaylist(spoilt).message, c.message) << c.offset;
    }
    QByteArray level = data;
    // A level above the range is limited on reading, 250 becoming 100, and the file is still
    // accepted. Bytes after the end of the data are tolerated as well.
    level[20] = char(250);
    EXPECT_EQ(decoded(level).attrs[0].TransLevel, 100);
    EXPECT_TRUE(decodePlaylist(data + "trailing").ok);
}

// The folder comes back with forward slashes and keeps its final one, so folder + name is a full
// path again. A bare name, a path ending in a separator and an empty string have no folder or no
// name, and are refused.
TEST(PlaylistFile, StoredPathsSplitAtEitherSeparator)
{
    QString folder, name;
    ASSERT_TRUE(animation::splitStoredPath(QStringLiteral("C:\\frames\\logo001.bmp"), &folder, &name));
    EXPECT_EQ(name, QStringLiteral("logo001.bmp"));
    EXPECT_EQ(folder, QStringLiteral("C:/frames/"));
    ASSERT_TRUE(animation::splitStoredPath(QStringLiteral("/home/a/b.bmp"), &folder, &name));
    EXPECT_EQ(folder, QStringLiteral("/home/a/"));
    EXPECT_FALSE(animation::splitStoredPath(QStringLiteral("logo.bmp"), &folder, &name));
    EXPECT_FALSE(animation::splitStoredPath(QStringLiteral("/a/"), &folder, &name));
    EXPECT_FALSE(animation::splitStoredPath(QString(), &folder, &name));
}
