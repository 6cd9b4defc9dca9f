/*
 * Checks the logo file format in both directions: writers against bytes counted by hand, and
 * readers against what the writers produce. Contents go through serializeLogoFile to bytes,
 * walkLogoFile turns bytes into a layout of offsets, and the decoders or parseLogoFile turn those
 * into fields again. Later tests feed the walk unknown, cut and randomly altered files, where a
 * refusal has to be a LogoFormatError. The tests share helpers but no state, so they can run in
 * any order.
 */
#include "common/logofile/LogoFile.h"

#include "tests/common/logofile/SampleLogo.h"

#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

#include <random>

using namespace logofile;

namespace {

// Lets expected bytes be grouped by field. Callers print both sides again with toHex(' '), so a
// mismatch shows as readable text whatever the grouping was.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Runs one section writer on an empty buffer and returns its tag, length, body and fill. The tag
// check catches a test that pairs a tag with the wrong writer.
QByteArray section(const Tag& tag, auto write)
{
    fs::ByteWriter out;
    write(out);
    EXPECT_EQ(QByteArray(out.data().left(4)), QByteArray(tag.data(), 4));
    return out.take();
}

// A file of header, FAD4, the given sections, end marker and placement block.
QByteArray fileWithSections(const QByteArray& sections, const QByteArray& afterPlacement = {})
{
    // The default header and FAD4 take 8 + 20 bytes, so the sections begin at offset 28. Nothing
    // is padded here: afterPlacement begins right behind the placement block, where the pixel data
    // belongs.
    fs::ByteWriter out;
    writeHeader(out, {});
    writeFad4(out, {});
    out.bytes(sections);
    writeEndMarker(out);
    // Ten different values, so that a field read from the wrong place shows up.
    writePlacement(out, PlacementBlock{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    out.bytes(afterPlacement);
    return out.take();
}

} // namespace

TEST(LogoFileFormat, PlainStillHasTheDocumentedSizeAndHeader)
{
    const QByteArray file = serializeLogoFile(sample::plainStill(20, 48));
    // Before the pixels come 8 header, 20 FAD4, 8 end marker and 20 placement bytes, 56 in all.
    // The remaining 5760 are 20 x 48 x 6. The sum is already a multiple of 8.
    EXPECT_EQ(file.size(), 5816);
    EXPECT_EQ(paddingTo8(file.size()), 0);
    // FAD4 states a length of 10 but occupies 12 body bytes: the length leaves out the two bytes
    // of fill that bring the next record to a multiple of four.
    EXPECT_EQ(file.left(28).toHex(' '),
              hex("4F564C1A 0002 0001 46414434 0000000A 0000 0000 0000 0000 0000 0000").toHex(' '));
    // End marker right after FAD4, then the placement block.
    EXPECT_EQ(file.mid(28, 8), QByteArray(8, '\0'));
    EXPECT_EQ(file.mid(36, 4).toHex(), QByteArray("00280013"));
}

TEST(LogoFileFormat, SectionBytesAsTheUnitsExpectThem)
{
    // The same rule on a smaller section: the length is 2, and two zero bytes follow the word.
    EXPECT_EQ(section(tags::CLSP, [](auto& o) { writeClsp(o); }).toHex(' '),
              hex("434C5350 00000002 0003 0000").toHex(' '));
    fs::ByteWriter block;
    writePlacement(block, PlacementBlock{0, 0, PositionLeftOfEdgeSd});
    // The position is the third word of the block, at bytes 4 and 5. FFE8 is -24 as a signed
    // 16-bit number.
    EXPECT_EQ(block.data().mid(4, 2).toHex(), QByteArray("ffe8"));
    // Both samples fit 600 minus the slider value, so the slider's high end means a duration of
    // zero.
    EXPECT_EQ(durationFromSlider(600), 0);
    EXPECT_EQ(durationFromSlider(570), 30);
    EXPECT_EQ(storedFontName(QString()), storedFontName(QStringLiteral("Utopia-Regular")));

    EXPECT_EQ(section(tags::CWND,
                      [](auto& o) {
                          // A negative position is stored as its 16-bit two's complement, so -2
                          // becomes FFFE.
                          writeTextWindow(o, {592, wordOf(-2)});
                      })
                  .toHex(' '),
              hex("43574E44 00000004 0250 FFFE").toHex(' '));

    TemperatureSection t;
    t.format = 7;
    t.horizontal = 0x0102;
    t.vertical = 0x0304;
    t.fontSize = 2;
    t.mode = 1;
    t.colour = {0x3AC, 0x200, 0x200, 1023};
    // "Default Font" is not stored under that name: the field receives Utopia-Regular, 14
    // characters filled with zeros to 32 bytes.
    t.fontName = storedFontName(QStringLiteral("Default Font"));
    const QByteArray temp = section(tags::TEMP, [&](auto& o) { writeTemperature(o, t); });
    // 8 bytes of tag and length, 24 of fields and 32 of font name. The stated length, hex 38 or
    // 56, leaves out the first 8.
    ASSERT_EQ(temp.size(), 64);
    EXPECT_EQ(temp.left(32).toHex(' '),
              hex("54454D50 00000038 0007 0102 0304 0002 0001 FFFFFFFFFFFF 03AC 0200 0200 03FF").toHex(' '));
    EXPECT_EQ(temp.mid(32), QByteArray("Utopia-Regular") + QByteArray(18, '\0'));

    DigitalClockSection d;
    // The time offset is stored last, as four words: 1, 12, 30 and 0 appear as 0001 000c 001e
    // 0000.
    d.timeOffset = ClockTimeOffset{1, 12, 30, 0};
    const QByteArray clock = section(tags::DCLK, [&](auto& o) { writeDigitalClock(o, d); });
    ASSERT_EQ(clock.size(), 72);
    EXPECT_EQ(clock.mid(4, 4).toHex(), QByteArray("00000040"));
    EXPECT_EQ(clock.right(8).toHex(), QByteArray("0001000c001e0000"));

    DateSection date;
    date.dateFormat = dateFormatField(QStringLiteral("%d/%m"));
    const QByteArray dat2 = section(tags::DAT2, [&](auto& o) { writeDate(o, date); });
    // The stated length is hex 90, or 144, and the 8 bytes of tag and length make 152.
    ASSERT_EQ(dat2.size(), 152);
    EXPECT_EQ(dat2.mid(4, 4).toHex(), QByteArray("00000090"));
    EXPECT_EQ(dat2.mid(8, 6), QByteArray("%d/%m\0", 6));
}

TEST(LogoFileFormat, AnalogClockLengthAndPad)
{
    AnalogClockSection c;
    c.radius = 128;
    c.hourSteps = 24;
    c.minuteSteps = 60;
    c.secondSteps = 15;
    c.handImages = QByteArray(handImageBytes(128, 24, 60, 15), '\0');
    // The head is 40 bytes and the images are 2 x 128 x 128 x (24 + 60 + 15 + 3) = 3342336 bytes,
    // hex 330000. Together they give hex 330028, already a multiple of four, so no fill follows.
    EXPECT_EQ(c.length(), 0x00330028u);
    QByteArray bytes = section(tags::ACLK, [&](auto& o) { writeAnalogClock(o, c); });
    EXPECT_EQ(bytes.mid(4, 4).toHex(), QByteArray("00330028"));
    EXPECT_EQ(bytes.mid(14, 2).toHex(), QByteArray("80ff"));
    EXPECT_EQ(bytes.size(), 8 + 0x00330028);

    // An odd radius with an even number of images: 2 x 127 x 127 x 101 = 3258058, and 40 more give
    // 3258098. That leaves 2 over a multiple of four, so two zero bytes follow which the length
    // does not count.
    c.radius = 127;
    c.secondSteps = 14;
    c.handImages = QByteArray(handImageBytes(127, 24, 60, 14), '\0');
    EXPECT_EQ(c.length() % 4, 2u);
    bytes = section(tags::ACLK, [&](auto& o) { writeAnalogClock(o, c); });
    EXPECT_EQ(bytes.size(), 8 + qsizetype(c.length()) + 2);
    EXPECT_EQ(bytes.right(2), QByteArray(2, '\0'));
}

TEST(LogoFileFormat, ThumbnailLengthsAndAbsentRecords)
{
    ThumbnailSection t;
    t.Thumb_Standard = 2;
    t.pixels = QByteArray(thumbnailSize(2)->imageBytes(), '\x01');
    QByteArray bytes = section(tags::THMB, [&](auto& o) { writeThumbnail(o, t); });
    // The 140 bytes before the pixels are 28 of thumbnail fields and the records of 44, 48 and 20
    // bytes. They are written even when absent, so the pixels keep a fixed place.
    EXPECT_EQ(bytes.mid(4, 4).toHex(), QByteArray::number(720 * 134 + 140, 16).rightJustified(8, '0'));
    EXPECT_EQ(bytes.mid(8, 4).toHex(), QByteArray("01020000"));
    // Absent temperature, digital clock and analog clock records are all zeros.
    EXPECT_EQ(bytes.mid(8 + 28, 44 + 48 + 20), QByteArray(112, '\0'));

    t.Thumb_Standard = 0;
    t.pixels = QByteArray(thumbnailSize(0)->imageBytes(), '\x01');
    bytes = section(tags::THMB, [&](auto& o) { writeThumbnail(o, t); });
    EXPECT_EQ(bytes.mid(4, 4).toHex(), QByteArray::number(432 * 95 + 140, 16).rightJustified(8, '0'));

    EXPECT_EQ(thumbnailSize(1)->width, 143);
    EXPECT_EQ(thumbnailSize(1)->height, 114);
    EXPECT_EQ(thumbnailSize(3)->rowBytes, 480);
    // Standards run from 0 to 3. Others give no size, so a caller must test the result before
    // using it.
    EXPECT_FALSE(thumbnailSize(4));
}

TEST(LogoFileFormat, AnimationSequencePadsStepsToEight)
{
    AnimationSequence seq;
    seq.Seq_ImageCount = 1;
    // 33 percent of 2048 is stored as hex 055C, or 1372, which is 67 percent of 2048 with the
    // fraction dropped.
    seq.segments.push_back({maxLevelFromPercent(33, 2048), 0, {0, 0, 0, 0, 0}});
    const QByteArray bytes = section(tags::ASEQ, [&](auto& o) { writeAnimationSequence(o, seq); });
    // The step count stays 5 while eight step words are stored. The length does count this
    // padding: 4 + 8 + 8 x 2 = 28, hex 1C.
    EXPECT_EQ(bytes.toHex(' '), hex("41534551 0000001C 0001 0001 055C 0000 0005 0000 "
                                    "0000 0000 0000 0000 0000 0000 0000 0000")
                                    .toHex(' '));

    AnimationSequence exact;
    // Sixteen steps are already a multiple of eight and gain nothing, and an empty segment costs
    // just its 8-byte head.
    exact.segments.push_back({0, 1, std::vector<std::uint16_t>(16, 1)});
    exact.segments.push_back({0, 1, {}});
    EXPECT_EQ(sequenceBodySize(exact), 4 + 8 + 32 + 8);

    AnimationSequence huge;
    huge.segments.push_back({0, 0, std::vector<std::uint16_t>(40000, 0)});
    fs::ByteWriter out;
    EXPECT_THROW(writeAnimationSequence(out, huge), vb::VbError);
    // The size is checked before the tag is written, so a refused sequence leaves no half section
    // in the writer. Its 40000 steps alone would take 80000 bytes.
    EXPECT_EQ(out.size(), 0);
}

TEST(LogoFileFormat, AudioLogoIsWordEncodedHeader)
{
    const QByteArray audio = audioLogoFileBytes();
    // Each of the 28 bytes of header and FAD4 becomes a 16-bit word, low byte first, so 4F turns
    // into 4F 00. That makes 56 bytes, and 16000 zeros follow.
    ASSERT_EQ(audio.size(), 16056);
    EXPECT_EQ(audio.left(16).toHex(), QByteArray("4f0056004c001a000000020000000100"));
    EXPECT_EQ(audio.mid(16, 8), QByteArray("F\0A\0D\0004\0", 8));
    // These are header bytes 26 and 27 after widening, 00 and 0C.
    EXPECT_EQ(audio.mid(52, 4).toHex(), QByteArray("00000c00"));
    EXPECT_EQ(audio.mid(56), QByteArray(16000, '\0'));
}

TEST(LogoFileFormat, AudioLogoDataIsCheckedAsPixelDataIs)
{
    const QByteArray audio = audioLogoFileBytes();
    // Builds a new source for each input, so no check depends on what an earlier one read.
    auto check = [](const QByteArray& bytes) {
        MemoryLogoSource source(bytes);
        checkAudioLogoData(source);
    };
    // Cut anywhere, down to its widened magic: refused.
    for (const qsizetype size : {qsizetype(8), qsizetype(100), qsizetype(8028), qsizetype(16000), qsizetype(16055)}) {
        // 8 is the bare widened magic, 8028 is half the file and 16055 is one byte short of the
        // whole.
        SCOPED_TRACE(size);
        EXPECT_THROW(check(audio.left(size)), LogoFormatError);
    }
    EXPECT_NO_THROW(check(audio));
    // Extra bytes at the end are allowed: the size is a minimum, not an exact match.
    EXPECT_NO_THROW(check(audio + QByteArray(8, '\0')));
    // Files that do not start as an audio logo are not its to judge.
    EXPECT_NO_THROW(check(audio.left(7)));
    EXPECT_NO_THROW(check(QByteArray("O\0V\0L\0\x1a\x01", 8)));
    EXPECT_NO_THROW(check(QByteArray("OVL\x1a\0\2\0\1", 8)));
}

TEST(LogoFileFormat, EverySectionRoundTripsThroughWriterAndReader)
{
    for (int standard = 0; standard < 4; ++standard) {
        const LogoFileContents original = sample::everySection(standard);
        const QByteArray bytes = serializeLogoFile(original);
        EXPECT_EQ(bytes.size() % 4, 0);
        const LogoFileContents back = parseLogoFile(bytes);
        EXPECT_EQ(back, original) << standard;
        // Writing the parsed contents again must give the same bytes. This also catches a field
        // that the reader drops and the comparison of contents does not look at.
        EXPECT_EQ(serializeLogoFile(back), bytes);

        const LogoLayout layout = walkLogoFile(bytes);
        ASSERT_EQ(layout.sections.size(), 8u);
        EXPECT_EQ(layout.sections[0].tag, tags::THMB);
        EXPECT_EQ(layout.sections[0].offset, 28);
        // The writer puts the sections in this order whatever the contents; a reader of the layout
        // can find them by tag.
        const Tag order[] = {tags::THMB, tags::ASEQ, tags::ACLK, tags::CLSP,
                             tags::CWND, tags::TEMP, tags::DCLK, tags::DAT2};
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(layout.sections[i].tag, order[i]);
            EXPECT_EQ(layout.sections[i].offset % 4, 0);
        }
    }
}

TEST(LogoFileFormat, OddClockPadAndTrailingBytesRoundTrip)
{
    LogoFileContents c = sample::everySection(0, 127);
    // Fourteen second steps at radius 127 leave the clock two bytes over a multiple of four. A
    // walk that forgot the fill would look for the next tag two bytes too early, which is why the
    // text window behind the clock is compared as well.
    c.analogClock->secondSteps = 14;
    c.analogClock->handImages = QByteArray(handImageBytes(127, 24, 60, 14), '\x7F');
    const QByteArray bytes = sample::bytes(c);
    const LogoFileContents back = parseLogoFile(bytes);
    EXPECT_EQ(back.analogClock, c.analogClock);
    EXPECT_EQ(back.textWindow, c.textWindow);
    // The saver's padding lands in the pixel data, which readers ignore.
    EXPECT_TRUE(back.pixelData.startsWith(c.pixelData));
}

TEST(LogoFileFormat, OlderClockHeadWithoutTimeOffset)
{
    // A clock of radius 10 whose length is 32 + the images has no time offset record.
    AnalogClockSection c;
    c.radius = 10;
    c.hourSteps = 24;
    c.minuteSteps = 60;
    c.secondSteps = 15;
    c.timeOffset.reset();
    c.handImages = QByteArray(20400, '\x01');
    // 2 x 10 x 10 x (24 + 60 + 15 + 3) = 20400 image bytes, and a head of 32.
    EXPECT_EQ(c.length(), 20432u);
    const QByteArray file = fileWithSections(section(tags::ACLK, [&](auto& o) { writeAnalogClock(o, c); }));
    const LogoFileContents back = parseLogoFile(file);
    ASSERT_TRUE(back.analogClock);
    EXPECT_FALSE(back.analogClock->timeOffset);
    EXPECT_EQ(back.analogClock->handImages.size(), 20400);

    // The offset record adds 8 bytes and no flag is set for it. The reader has to tell the two
    // forms apart by comparing the length with the size of the images.
    c.timeOffset = ClockTimeOffset{0, 1, 2, 0};
    EXPECT_EQ(c.length(), 20440u);
    const QByteArray withOffset = fileWithSections(section(tags::ACLK, [&](auto& o) { writeAnalogClock(o, c); }));
    EXPECT_EQ(parseLogoFile(withOffset).analogClock->timeOffset, c.timeOffset);
}

TEST(LogoFileFormat, HandsFileHoldsTheClockSection)
{
    const AnalogClockSection clock = *sample::everySection(0, 6).analogClock;
    const QByteArray file = handsFileBytes(clock);
    // The literal is split because A and C are hex digits: written in one piece, the escape would
    // run on into the tag.
    EXPECT_TRUE(file.startsWith(QByteArray("OVL\x1A"
                                           "ACLK")));
    // Clock lengths are even, so length % 4 is 0 or 2 and equals the fill needed. For an odd
    // remainder this sum would not hold.
    EXPECT_EQ(file.size(), 4 + 8 + qsizetype(clock.length()) + clock.length() % 4);
    EXPECT_EQ(decodeHandsFile(file), clock);
    EXPECT_THROW(decodeHandsFile(file.left(40)), LogoFormatError);
    EXPECT_THROW(decodeHandsFile(QByteArray("OVL\x1A"
                                            "TEMP\0\0\0\0",
                                            12)),
                 LogoFormatError);
}

TEST(LogoFileWalk, UnknownSectionsArePassedByTheirLength)
{
    // Crawl sections: CRW2 with a 53-byte item list and 0xFF fill, TEXT and PTXT with zero fill.
    fs::ByteWriter s;
    // The fill differs from zero here so that the last check can tell whether it was kept or
    // rewritten.
    writeSection(s, tags::CRW2, QByteArray(53, '\x01'), '\xFF');
    writeSection(s, tags::TEXT, QByteArray("Hello"));
    writeSection(s, tags::PTXT, QByteArray("olleH"));
    writeSection(s, tags::LINK, QByteArray("tmpl"));
    // TGRD counts every byte of its section, with no fill after it.
    s.bytes("TGRD").u32be(10).bytes(QByteArray(10, '\x02'));
    const QByteArray file = fileWithSections(s.data(), "PIXELS");

    const LogoLayout layout = walkLogoFile(file);
    ASSERT_EQ(layout.sections.size(), 5u);
    EXPECT_EQ(layout.sections[0].extent, 56);
    EXPECT_EQ(layout.sections[1].tag, tags::TEXT);
    EXPECT_EQ(layout.sections[1].length, 5u);
    EXPECT_EQ(layout.sections[1].extent, 8);
    EXPECT_EQ(layout.sections[4].tag, tags::TGRD);
    // Rounded up to 12, this section would swallow two bytes of the end marker, and the walk would
    // lose its place.
    EXPECT_EQ(layout.sections[4].extent, 10);
    ASSERT_TRUE(layout.placement);
    EXPECT_EQ(layout.placement->Logo_Quick, 10);
    EXPECT_EQ(file.mid(layout.pixelDataOffset), QByteArray("PIXELS"));

    const LogoFileContents back = parseLogoFile(file);
    ASSERT_EQ(back.otherSections.size(), 5u);
    // The body keeps its fill while the length stays 5. Both are needed to write the section back
    // byte for byte.
    EXPECT_EQ(back.otherSections[1].body, QByteArray("Hello\0\0\0", 8));
    EXPECT_EQ(serializeLogoFile(back), file);
}

TEST(LogoFileWalk, TagsAreMatchedOnAllFourLetters)
{
    // "THXX" and "ACXX" are no THMB or ACLK: they are passed by their length, not read as one.
    fs::ByteWriter s;
    writeSection(s, Tag{'T', 'H', 'X', 'X'}, QByteArray(6, '\x03'));
    writeSection(s, Tag{'A', 'C', 'X', 'X'}, QByteArray(3, '\x04'));
    // A known section behind the two unknown ones shows that the walk landed on a tag: 6 bytes are
    // passed as 8 and 3 as 4.
    writeTextWindow(s, {1, 2});
    const LogoLayout layout = walkLogoFile(fileWithSections(s.data()));
    ASSERT_EQ(layout.sections.size(), 3u);
    EXPECT_EQ(layout.sections[0].extent, 8);
    EXPECT_EQ(layout.sections[1].extent, 4);
    EXPECT_EQ(layout.sections[2].tag, tags::CWND);
    EXPECT_TRUE(layout.placement);
}

TEST(LogoFileWalk, CrawlLogoOfTheCrawlEditor)
{
    // Header, CRWL (64), TEXT of 4 bytes, end block: 132 bytes before padding.
    fs::ByteWriter out;
    writeHeader(out, {});
    Fad4Section fad4;
    fad4.Logo_FadIn = 40;
    fad4.Logo_MaxLevel = 2048;
    fad4.Logo_FadeOut = 40;
    writeFad4(out, fad4);
    writeSection(out, tags::CRWL, QByteArray(56, '\x09'));
    writeSection(out, tags::TEXT, QByteArray("News"));
    writeEndMarker(out);
    writePlacement(out, PlacementBlock{0x0438, 0, 2});
    QByteArray file = out.take();
    // 28 bytes of header and FAD4, 64 for CRWL, 12 for TEXT, 8 for the end marker and 20 for the
    // placement block.
    EXPECT_EQ(file.size(), 132);
    padToMultipleOf8(file);
    EXPECT_EQ(file.size(), 136);
    const LogoLayout layout = walkLogoFile(file);
    ASSERT_EQ(layout.sections.size(), 2u);
    EXPECT_EQ(layout.fad4->Logo_FadIn, 40);
    EXPECT_EQ(layout.placement->Logo_Top, 0x0438);
}

TEST(LogoFileWalk, AnimatedTextLogoWithoutEffectsSection)
{
    // Magic, the template's bytes 4 to 7, LINK and TGRD sections from offset 8, eight zero bytes.
    fs::ByteWriter out;
    // With no FAD4 written, the first section starts at 8 and not at 28, so the walk may not
    // assume FAD4 is there.
    writeHeader(out, {});
    writeSection(out, tags::TGRD, QByteArray(56, '\x05'));
    writeSection(out, tags::LINK, QByteArray("Templat"));
    writeEndMarker(out);
    const QByteArray file = out.take();
    const LogoLayout layout = walkLogoFile(file);
    EXPECT_FALSE(layout.fad4);
    ASSERT_EQ(layout.sections.size(), 2u);
    EXPECT_EQ(layout.sections[0].offset, 8);
    EXPECT_EQ(layout.sections[1].tag, tags::LINK);
    // The file stops right after its end marker. That counts as complete, with the placement
    // simply absent.
    EXPECT_EQ(layout.endMarkerOffset, file.size() - 8);
    EXPECT_FALSE(layout.placement);
}

TEST(LogoFileWalk, RefusesForeignAndCutFiles)
{
    EXPECT_THROW(walkLogoFile(QByteArray("BM6\0\0\0", 6)), LogoFormatError);
    // Three letters match and the fourth byte does not. The next input has the right magic but
    // stops two bytes short of the 8-byte header.
    EXPECT_THROW(walkLogoFile(QByteArray("OVL\x1B"
                                         "0000",
                                         8)),
                 LogoFormatError);
    EXPECT_THROW(walkLogoFile(QByteArray("OVL\x1A\0\2", 6)), LogoFormatError);

    // A section whose length passes the end of the file.
    fs::ByteWriter s;
    // The body starts at 36, and 36 + FFFFFFF0 in 32 bits wraps round to 20, which would seem to
    // lie inside the file. The end has to be computed in a wider type.
    s.bytes("TEMP").u32be(0xFFFFFFF0u);
    EXPECT_THROW(walkLogoFile(fileWithSections(s.data())), LogoFormatError);

    // A section too short for its fields is refused by its decoder.
    fs::ByteWriter t;
    writeSection(t, tags::DAT2, QByteArray(20, '\0'));
    const QByteArray file = fileWithSections(t.data());
    // The walk accepts this section because it checks lengths against the file, not against the
    // fields; DAT2 needs 144 bytes and has 20.
    const LogoLayout layout = walkLogoFile(file);
    EXPECT_THROW(decodeDate(file, layout.sections[0]), LogoFormatError);
    EXPECT_THROW(parseLogoFile(file), LogoFormatError);
}

TEST(LogoFileWalk, TruncationAtEveryOffsetNeverReadsPastTheEnd)
{
    const QByteArray file = sample::bytes(sample::everySection(0, 3));
    const LogoLayout full = walkLogoFile(file);
    for (qsizetype cut = 0; cut < file.size(); ++cut) {
        // A copy of exactly `cut` bytes, so a read past it would be caught by sanitizers.
        const QByteArray part = file.left(cut);
        // The cuts that fall between two records: after the header, after FAD4 and after each
        // section. There the walk sees no broken record, merely the lack of an end marker.
        bool boundary = cut == HeaderSize || cut == SectionsOffset;
        for (const auto& s : full.sections)
            boundary = boundary || cut == s.end();
        try {
            const LogoLayout layout = walkLogoFile(part);
            if (layout.endMarkerOffset < 0) {
                // The walk may end with the file between two sections; the file is still refused.
                EXPECT_TRUE(boundary) << cut;
                EXPECT_THROW(parseLogoFile(part), LogoFormatError);
                continue;
            }
            // Otherwise only a cut after the end marker walks: inside the placement block or the pixels.
            ASSERT_GE(cut, full.endMarkerOffset + EndMarkerSize) << cut;
            // A placement block counts when all of it is present; a partial one is reported as
            // absent, not as an error.
            EXPECT_EQ(layout.placement.has_value(), cut >= full.placementOffset + PlacementBlockSize) << cut;
            EXPECT_EQ(parseLogoFile(part).date, parseLogoFile(file).date);
        } catch (const LogoFormatError& e) {
            // A cut right after a section has to walk, so an exception there is wrong. Cuts at the
            // header and FAD4 ends may go either way.
            EXPECT_FALSE(boundary && cut > SectionsOffset) << cut;
            EXPECT_FALSE(e.reason().isEmpty());
        }
    }
}

TEST(LogoFileWalk, RandomCorruptionsFailCleanly)
{
    const QByteArray file = sample::bytes(sample::everySection(1, 2));
    // A fixed seed gives the same corruptions on each run, so a failing round can be repeated.
    std::mt19937 rng(20240601);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bad = file;
        const int flips = 1 + int(rng() % 8);
        for (int i = 0; i < flips; ++i) {
            // Most corruptions hit the head of the file, where the structure is.
            const qsizetype span = (rng() % 4 == 0) ? bad.size() : std::min<qsizetype>(bad.size(), 400);
            bad[qsizetype(rng() % span)] = char(rng());
        }
        try {
            (void)parseLogoFile(bad);
        } catch (const LogoFormatError&) {
            ++refused;
        }
    }
    // A changed byte may be a pixel or get its old value back, so many rounds can parse; the test
    // asks merely that some are refused.
    EXPECT_GT(refused, 0);
}

// The pixel data a file needs, for each layout the system writes, against a count
// by hand; a file one byte short of it is refused with what it holds and needs.
TEST(LogoFileFormat, PixelDataMustHoldWhatThePlacementAndImagesNeed)
{
    using namespace logofile;
    for (const sample::PixelLayoutCase& c : sample::pixelLayouts()) {
        SCOPED_TRACE(c.name);
        const QByteArray whole = serializeLogoFile(c.contents);
        MemoryLogoSource source(whole);
        const LogoLayout layout = walkLogoFile(source);
        const std::optional<PixelDataNeed> need = pixelDataNeed(source, layout);
        ASSERT_TRUE(need);
        EXPECT_EQ(need->bytes, c.neededBytes);
        // The sample holds exactly what it needs, so taking one byte away below is enough to make
        // it short.
        EXPECT_EQ(whole.size() - layout.pixelDataOffset, c.neededBytes);
        EXPECT_NO_THROW(checkPixelData(source, layout));

        const QByteArray cut = whole.left(whole.size() - 1);
        MemoryLogoSource cutSource(cut);
        // The missing byte is a pixel byte, so the walk still succeeds and the refusal has to come
        // from checkPixelData.
        const LogoLayout cutLayout = walkLogoFile(cutSource);
        try {
            checkPixelData(cutSource, cutLayout);
            ADD_FAILURE() << "a cut file passed";
        } catch (const LogoFormatError& e) {
            EXPECT_TRUE(e.reason().contains(QStringLiteral("holds %1 bytes").arg(c.neededBytes - 1)))
                << e.reason().toStdString();
            // "its image ... needs", "its 3 images ... need"
            const QString needs = need->images == 1 ? QStringLiteral("needs %1.") : QStringLiteral("need %1.");
            EXPECT_TRUE(e.reason().endsWith(needs.arg(c.neededBytes))) << e.reason().toStdString();
        }
    }

    // A crawl logo's pixels follow a layout of their own: no need is set for it.
    LogoFileContents crawl = sample::plainStill(20, 48);
    crawl.pixelData.clear();
    // Adding a CRWL section is what turns the need off. The cleared pixels show that this is no
    // matter of having enough of them.
    crawl.otherSections.push_back(RawSection{tags::CRWL, 4, QByteArray(4, '\0')});
    const QByteArray bytes = serializeLogoFile(crawl);
    MemoryLogoSource source(bytes);
    EXPECT_FALSE(pixelDataNeed(source, walkLogoFile(source)));
}
