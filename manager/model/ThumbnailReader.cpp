/*
 * Parses the head of a logo file into a record and pixel bytes, then draws the picture into the
 * chosen target. A local file is read only as far as needed, while a downloaded head is taken from
 * the object's own buffer; from there both take the same path through readThumbnailHead and
 * finish. Format errors are thrown inside the parser and leave it as an error number with a
 * reason. The buffer holds raw head bytes before a download is read and pixels afterwards, and
 * drawing relies on those pixels together with the standard last stored.
 */
#include "manager/model/ThumbnailReader.h"

#include "manager/model/LogoEdits.h"
#include "manager/model/ThumbnailImage.h"

#include "common/logofile/LogoFile.h"
#include "platform/forms/ImageList.h"
#include "platform/fs/ByteReader.h"
#include "platform/gdi/PictureSurface.h"
#include "platform/vb/Vb.h"

#include <QFile>

namespace {

using namespace logofile;

// The tag takes bytes 28 to 31 and the big-endian length 32 to 35, so the fields begin at 36.
inline constexpr qsizetype ThumbnailTagOffset = SectionsOffset;        // 28
inline constexpr qsizetype ThumbnailFieldsOffset = SectionsOffset + 8; // 36

// Carries a reason from the helpers up to readThumbnailHead, which catches it and reports
// ThumbReadFailed.
class HeadFailure {
public:
    explicit HeadFailure(QString reason) : reason(std::move(reason)) {}
    QString reason;
};

// 0..32767; a high byte of 128 or more fails.
std::int16_t plainWord(std::uint16_t word)
{
    if (word >= 0x8000)
        throw HeadFailure(QStringLiteral("A field of the thumbnail is out of range."));
    return std::int16_t(word);
}

// -256..-1 for a high byte of 255, else 0..32767; a high byte of 128 to 254 fails.
std::int16_t signedWord(std::uint16_t word)
{
    // For example, 0xFFFE gives 254 - 256 = -2, while 0xFE00 goes on to plainWord and fails the
    // read.
    if (word >= 0xFF00)
        return std::int16_t(int(word & 0xFF) - 256);
    return plainWord(word);
}

// A stored 0x01FF8040 becomes 0x00FF8040 from memory and stays whole from a file. A kept fourth
// byte of 128 or more makes the result negative.
std::int32_t colour(std::uint32_t stored, ThumbSource source)
{
    return std::int32_t(source == ThumbSource::Memory ? stored & 0xFFFFFF : stored);
}

// Combines words read straight from the file header with the fields already decoded into t. One
// word out of range throws, so the caller gets no half-filled record.
clsThumbnailInfo decodeRecord(QByteArrayView head, const ThumbnailSection& t, ThumbSource source)
{
    clsThumbnailInfo r;
    fs::ByteReader in(head);
    // Each read moves the reader on, so the order of these statements is the file's layout: type
    // at 4, version at 6, then five words from 16 to 25.
    in.skip(4);
    r.Logo_Type = plainWord(in.u16be());
    r.Logo_Version = plainWord(in.u16be());
    in.seek(16);
    r.Logo_Cue4 = plainWord(in.u16be());
    r.Logo_FadIn = plainWord(in.u16be());
    const std::int16_t rawLevel = plainWord(in.u16be());
    r.Logo_Hold = plainWord(in.u16be());
    r.Logo_FadeOut = plainWord(in.u16be());
    // The scale depends on the logo type, so that must be read first. The stored level is opacity
    // and the record wants transparency: with a scale of 200, a raw 50 is 25 percent and gives 75.
    const double percent = vb::RoundHalfEven(rawLevel * 100.0 / maxLevelScale(std::uint16_t(r.Logo_Type)));
    r.Logo_MaxLevel = 100 - std::int32_t(percent);

    r.Thumb_Version = t.Thumb_Version;
    r.Thumb_Standard = t.Thumb_Standard;
    r.Thumb_Type = t.Thumb_Type;

    // The same stored word can pass or fail by source: 0xFFFE is -2 from a file but ends the read
    // of a downloaded head. Logo_Position and the temperature and clock positions below skip this
    // choice and may be negative from either source.
    const auto word = source == ThumbSource::File ? signedWord : plainWord;
    const PlacementBlock& p = t.placement;
    r.Logo_Top = word(p.Logo_Top);
    r.Logo_Height = word(p.Logo_Height);
    r.Logo_Position = signedWord(p.Logo_Position);
    r.Logo_Width = word(p.Logo_Width);
    r.Logo_HDTop = word(p.Logo_HDTop);
    r.Logo_HDLeft = word(p.Logo_HDLeft);
    r.Logo_HDHeight = word(p.Logo_HDHeight);
    r.Logo_HDWidth = word(p.Logo_HDWidth);
    r.Logo_GPI = word(p.Logo_GPI);
    r.Logo_Quick = word(p.Logo_Quick);

    const auto& tr = t.temperature;
    r.Temperature_Exists = tr.Temperature_Exists;
    r.Temperature_Format = tr.Temperature_Format;
    r.Temperature_Horizontal = signedWord(tr.Temperature_Horizontal);
    r.Temperature_Vertical = signedWord(tr.Temperature_Vertical);
    r.Temperature_FontSize = tr.Temperature_FontSize;
    r.Temperature_Mode = tr.Temperature_Mode;
    r.Temperature_Color = colour(tr.Temperature_Color, source);
    r.Temperature_FontName = fontNameText(QByteArrayView(tr.Temperature_FontName));

    const auto& dr = t.digitalClock;
    r.DClock_Exists = dr.DClock_Exists;
    r.DClock_Format = dr.DClock_Format;
    r.DClock_Horizontal = signedWord(dr.DClock_Horizontal);
    r.DClock_Vertical = signedWord(dr.DClock_Vertical);
    r.DClock_FontSize = dr.DClock_FontSize;
    r.DClock_Mode = dr.DClock_Mode;
    r.DClock_Color = colour(dr.DClock_Color, source);
    r.DClock_FontName = fontNameText(QByteArrayView(dr.DClock_FontName));
    r.DClock_OffsetFlag = dr.DClock_OffsetFlag;
    r.DClock_HourOffset = dr.DClock_HourOffset;
    r.DClock_MinuteOffset = dr.DClock_MinuteOffset;
    r.DClock_SecondOffset = dr.DClock_SecondOffset;

    const auto& ar = t.analogClock;
    r.ACLK_Exists = ar.ACLK_Exists;
    r.ACLK_Format = ar.ACLK_Format;
    r.ACLK_Raduis = ar.ACLK_Raduis;
    r.ACLK_OffSet = ar.ACLK_OffSet;
    r.ACLK_HourColor = colour(ar.ACLK_HourColor, source);
    r.ACLK_MinuteColor = colour(ar.ACLK_MinuteColor, source);
    r.ACLK_SecondColor = colour(ar.ACLK_SecondColor, source);
    r.ACLK_OffsetFlag = ar.ACLK_OffsetFlag;
    r.ACLK_HourOffset = ar.ACLK_HourOffset;
    r.ACLK_MinuteOffset = ar.ACLK_MinuteOffset;
    r.ACLK_SecondOffset = ar.ACLK_SecondOffset;
    return r;
}

} // namespace

// Has four outcomes: ThumbNotLogoFile, ThumbReadFailed, no error and no record for a logo without
// a thumbnail, or a record together with its pixels. Callers must test info, since error 0 alone
// doesn't mean a thumbnail was found.
ThumbnailRead readThumbnailHead(QByteArrayView head, ThumbSource source, const QString& fileName, const QString& path)
{
    ThumbnailRead read;
    if (!startsWithLogoMagic(head)) {
        read.error = ThumbNotLogoFile;
        read.failure = QStringLiteral("The file is not a Logo File.");
        return read;
    }
    // The slice below needs bytes 28 to 31, so at least 32 must be in hand.
    if (head.size() < ThumbnailTagOffset + 4) {
        read.error = ThumbReadFailed;
        read.failure = QStringLiteral("The Logo File ends inside its header.");
        return read;
    }
    if (tagFromBytes(head.sliced(ThumbnailTagOffset, 4)) != tags::THMB)
        return read; // a logo without a thumbnail

    try {
        // The bytes from 8 to 27 (an effects section of whatever tag) are passed over: the
        // thumbnail section stands at 28 and is read by its own length.
        SectionRef section;
        section.tag = tags::THMB;
        section.offset = ThumbnailTagOffset;
        // A head of 32 to 35 bytes has the tag but not the whole length.
        if (head.size() < ThumbnailFieldsOffset)
            throw HeadFailure(QStringLiteral("The Logo File ends inside the length of its THMB section."));
        section.length = fs::ByteReader(head.sliced(ThumbnailTagOffset + 4, 4)).u32be();
        if (section.length >= 0x80000000u)
            throw HeadFailure(QStringLiteral("The thumbnail section of the Logo File has a bad length."));
        section.bodyOffset = ThumbnailFieldsOffset;
        section.extent = sectionExtent(tags::THMB, section.length);
        // The check above keeps the right side from going negative. A head of 1000 bytes leaves
        // 964 for the section.
        if (section.extent > head.size() - section.bodyOffset)
            throw HeadFailure(QStringLiteral("The THMB section of the Logo File runs past the end of the file."));
        ThumbnailSection t = decodeThumbnail(head, section);
        const auto size = thumbnailSize(t.Thumb_Standard);
        if (!size)
            throw HeadFailure(QStringLiteral("The thumbnail is of an unknown video standard."));
        // The first test refuses an empty picture whatever size the standard gives.
        if (t.pixels.size() < 1 || t.pixels.size() < size->imageBytes())
            throw HeadFailure(QStringLiteral("The thumbnail holds fewer pixels than its picture needs."));
        clsThumbnailInfo info = decodeRecord(head, t, source);
        info.FileName = fileName;
        info.Path = path;
        // The result is filled only after the last step that can throw a format error, so a failed
        // read carries neither record nor pixels. The pixels are moved out of t once decodeRecord
        // is done with it.
        read.info = std::move(info);
        read.pixels = std::move(t.pixels);
    } catch (const LogoFormatError& e) {
        read.error = ThumbReadFailed;
        read.failure = e.reason();
    } catch (const HeadFailure& e) {
        read.error = ThumbReadFailed;
        read.failure = e.reason;
    } catch (const fs::ShortRead&) {
        read.error = ThumbReadFailed;
        read.failure = QStringLiteral("The Logo File ends inside its header.");
    }
    return read;
}

// Reads in two steps: 36 bytes to learn the section's length, then the rest. A file shorter than
// that is returned as it is, with no reason set, and the parser judges it.
QByteArray readLocalLogoHead(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The file %1 cannot be read.").arg(path);
        return {};
    }
    QByteArray head = file.read(ThumbnailFieldsOffset);
    // This limit stands when the tag at 28 is not THMB, so such a file is read up to the limit
    // too.
    qsizetype want = ThumbnailHeadLimit;
    if (head.size() == ThumbnailFieldsOffset
        && tagFromBytes(QByteArrayView(head).sliced(ThumbnailTagOffset, 4)) == tags::THMB) {
        fs::ByteReader in(QByteArrayView(head).sliced(ThumbnailTagOffset + 4, 4));
        // A stored length of 5000 gives 5036 bytes in total, of which 5000 are still to be read.
        // The length is widened before the addition so that a huge value is capped instead of
        // wrapping in 32 bits.
        want = std::min<qsizetype>(ThumbnailFieldsOffset + qsizetype(in.u32be()), ThumbnailHeadLimit);
    }
    if (head.size() == ThumbnailFieldsOffset && want > head.size())
        head += file.read(want - head.size());
    // One check covers both reads, because a failing read only returns fewer bytes.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("The file %1 cannot be read.").arg(path);
        return {};
    }
    return head;
}

// Shared end of both reads: stores the outcome and draws the picture. It never clears
// hasThumbnail_, so the callers must do that before they call it.
std::optional<clsThumbnailInfo> clsThumbProcess::finish(ThumbnailRead read, const QString& debugHead)
{
    error_ = read.error;
    failure_ = read.failure;
    data_.clear();
    if (!read.info) {
        // A file that is not a logo, or a logo without a thumbnail, writes no debug line.
        if (read.error == ThumbReadFailed && debugLine)
            debugLine(debugHead + QStringLiteral("%1 %2").arg(read.error).arg(read.failure));
        return std::nullopt;
    }
    data_ = std::move(read.pixels);
    // Pixels and standard must both be in place before GetThumbnailImage, which takes its input
    // from these members.
    standard_ = read.info->Thumb_Standard;
    hasThumbnail_ = true;
    GetThumbnailImage();
    return read.info;
}

std::optional<clsThumbnailInfo> clsThumbProcess::GetThumbnailFromFile()
{
    hasThumbnail_ = false;
    error_ = ThumbNoError;
    playBackLogoJournal(filePath_); // an edit a crash stopped half way is undone first
    const QString debugHead = QStringLiteral("Error GetThumbnailFromFile ") + fileName_ + QStringLiteral(" # ");
    QString reason;
    const QByteArray head = readLocalLogoHead(filePath_, &reason);
    // An empty file gives an empty head without a reason and goes on to the parser; only a file
    // that could not be read stops here.
    if (head.isEmpty() && !reason.isEmpty()) {
        ThumbnailRead failed;
        failed.error = ThumbReadFailed;
        failed.failure = reason;
        return finish(std::move(failed), debugHead);
    }
    return finish(readThumbnailHead(head, ThumbSource::File, fileName_, filePath_), debugHead);
}

std::optional<clsThumbnailInfo> clsThumbProcess::GetThumbnailData2()
{
    hasThumbnail_ = false;
    error_ = ThumbNoError;
    // The raw head is taken out of the buffer, which finish then fills with pixels or leaves
    // empty. A new head must therefore be set before each call.
    const QByteArray head = std::exchange(data_, QByteArray());
    return finish(readThumbnailHead(head, ThumbSource::Memory, fileName_), QStringLiteral("Error GetThumbnail# "));
}

// A picture box takes the thumbnail at its own size; an image list takes the full canvas under the
// file name as key. If the bitmap cannot be built or the chosen target is not set, nothing is
// drawn and the old picture stays.
void clsThumbProcess::GetThumbnailImage()
{
    const gdi::DibPtr thumbnail = thumbnailBitmap(data_, standard_);
    if (!thumbnail)
        return;
    if (control_ == ThumbToPictureBox && picBox_)
        showInPictureBox(*picBox_, thumbnail);
    else if (control_ == ThumbToImageList && imgList_)
        imgList_->replace(fileName_, thumbnailCanvas(thumbnail)->toImage(), QStringLiteral("THUMB"));
}

// Needs no pixels and leaves the read state alone. The image list entry has one fixed key, shared
// by the logos without a thumbnail, instead of the file name.
void clsThumbProcess::CreatNoThumbImage()
{
    const gdi::DibPtr canvas = noThumbnailCanvas();
    if (control_ == ThumbToPictureBox && picBox_)
        showInPictureBox(*picBox_, canvas);
    else if (control_ == ThumbToImageList && imgList_)
        imgList_->replace(QStringLiteral("NOTHUMB"), canvas->toImage(), QStringLiteral("NOTHUMB"));
}
