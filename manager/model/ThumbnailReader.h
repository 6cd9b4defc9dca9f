#pragma once
// The thumbnail reader: turns the head of a logo file - a local file, or the
// first bytes a unit sent for a thumbnail - into a clsThumbnailInfo and the
// thumbnail's pixel bytes, and has the picture drawn (ThumbnailImage.h).
//
// Both sources read the thumbnail section at offset 28 by its own length,
// checked against the bytes in hand, whatever the effects section before it is
// tagged ("FAD4", "EFCT", ...); nothing after the section is read. A head that
// ends after the thumbnail section reads normally, one that ends inside it
// fails. The pixels must fill the standard's picture.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace gdi {
class PictureSurface;
}
namespace forms {
class ImageList;
}

// A logo's thumbnail record: the layout copied into its thumbnail section.
struct clsThumbnailInfo {
    QString FileName;
    QString Path;
    std::int16_t Logo_Type = 0;
    std::int16_t Logo_Version = 0;
    std::int16_t Logo_Cue4 = 0;
    std::int16_t Logo_FadIn = 0;
    std::int32_t Logo_MaxLevel = 0; // transparency in percent
    std::int16_t Logo_Hold = 0;
    std::int16_t Logo_FadeOut = 0;
    std::uint8_t Thumb_Version = 0;
    std::uint8_t Thumb_Standard = 0;
    std::uint8_t Thumb_Type = 0;
    std::int16_t Logo_Top = 0;
    std::int16_t Logo_Height = 0;
    std::int16_t Logo_Position = 0;
    std::int16_t Logo_Width = 0;
    std::int16_t Logo_HDTop = 0;
    std::int16_t Logo_HDLeft = 0;
    std::int16_t Logo_HDHeight = 0;
    std::int16_t Logo_HDWidth = 0;
    std::int16_t Logo_GPI = 0;
    std::int16_t Logo_Quick = 0;
    std::uint8_t Temperature_Exists = 0;
    std::uint8_t Temperature_Format = 0;
    std::int16_t Temperature_Horizontal = 0;
    std::int16_t Temperature_Vertical = 0;
    std::uint8_t Temperature_FontSize = 0;
    std::uint8_t Temperature_Mode = 0;
    std::int32_t Temperature_Color = 0;
    QString Temperature_FontName;
    std::uint8_t DClock_Exists = 0;
    std::uint8_t DClock_Format = 0;
    std::int16_t DClock_Horizontal = 0;
    std::int16_t DClock_Vertical = 0;
    std::uint8_t DClock_FontSize = 0;
    std::uint8_t DClock_Mode = 0;
    std::int32_t DClock_Color = 0;
    QString DClock_FontName;
    std::uint8_t DClock_OffsetFlag = 0;
    std::uint8_t DClock_HourOffset = 0;
    std::uint8_t DClock_MinuteOffset = 0;
    std::uint8_t DClock_SecondOffset = 0;
    std::uint8_t ACLK_Exists = 0;
    std::uint8_t ACLK_Format = 0;
    std::uint8_t ACLK_Raduis = 0;
    std::uint8_t ACLK_OffSet = 0;
    std::int32_t ACLK_HourColor = 0;
    std::int32_t ACLK_MinuteColor = 0;
    std::int32_t ACLK_SecondColor = 0;
    std::uint8_t ACLK_OffsetFlag = 0;
    std::uint8_t ACLK_HourOffset = 0;
    std::uint8_t ACLK_MinuteOffset = 0;
    std::uint8_t ACLK_SecondOffset = 0;
    friend bool operator==(const clsThumbnailInfo&, const clsThumbnailInfo&) = default;
};

// Where a head came from. They differ in two details: a local file reads the
// nine logo words other than Logo_Position as signed words and keeps a colour's
// fourth byte; a downloaded head reads them as plain words and drops it.
enum class ThumbSource { File, Memory };

// ThumbError values.
inline constexpr std::int16_t ThumbNoError = 0;
inline constexpr std::int16_t ThumbReadFailed = 1001;
inline constexpr std::int16_t ThumbNotLogoFile = 1002;

// A thumbnail download stops once more than 100000 bytes have arrived; a local
// file is read no further either.
inline constexpr qsizetype ThumbnailHeadLimit = 100001;

struct ThumbnailRead {
    std::int16_t error = ThumbNoError;
    std::optional<clsThumbnailInfo> info; // with the pixels, or none
    QByteArray pixels;                    // exactly the thumbnail section's pixel bytes
    QString failure;                      // why a read failed (1001, 1002)
};

// Reads a head (first byte = file offset 0). No record and error 0 for a logo
// file without a thumbnail section at offset 28.
ThumbnailRead readThumbnailHead(QByteArrayView head, ThumbSource source, const QString& fileName,
                                const QString& path = QString());

// The first bytes of a local file that a thumbnail read needs: the whole
// thumbnail section when the file holds one, at most ThumbnailHeadLimit bytes.
// Empty with a reason when the file cannot be read.
QByteArray readLocalLogoHead(const QString& path, QString* error = nullptr);

// Where a reader draws.
inline constexpr std::int32_t ThumbToPictureBox = 1;
inline constexpr std::int32_t ThumbToImageList = 2;

class clsThumbProcess {
public:
    const QString& FileName() const { return fileName_; }
    void setFileName(const QString& value) { fileName_ = value; }
    const QString& FilePath() const { return filePath_; }
    void setFilePath(const QString& value) { filePath_ = value; }
    const QByteArray& ThumbnailData() const { return data_; }
    void setThumbnailData(const QByteArray& value) { data_ = value; }
    bool HasThumbnail() const { return hasThumbnail_; }
    std::int16_t ThumbError() const { return error_; }
    std::int32_t ControlToUse() const { return control_; }
    void setControlToUse(std::int32_t value) { control_ = value; }
    gdi::PictureSurface* PicBox() const { return picBox_; }
    void setPicBox(gdi::PictureSurface* box) { picBox_ = box; }
    forms::ImageList* imgList() const { return imgList_; }
    void setImgList(forms::ImageList* list) { imgList_ = list; }

    // Reads the local file FilePath; the record and its picture, or none.
    std::optional<clsThumbnailInfo> GetThumbnailFromFile();
    // Reads the downloaded head in ThumbnailData, which then holds the pixels only (or nothing).
    std::optional<clsThumbnailInfo> GetThumbnailData2();

    // Draws ThumbnailData (of the last record's standard) into the target.
    void GetThumbnailImage();
    // Draws the no-thumbnail picture into the target.
    void CreatNoThumbImage();

    // Why the last read failed; empty after a success.
    const QString& failure() const { return failure_; }
    // Gets a line for each failed read ("Error GetThumbnailFromFile ..."), as the debug window shows them.
    std::function<void(const QString&)> debugLine;

private:
    std::optional<clsThumbnailInfo> finish(ThumbnailRead read, const QString& debugHead);

    QString fileName_;
    QString filePath_;
    QByteArray data_;
    bool hasThumbnail_ = false;
    std::int16_t error_ = ThumbNoError;
    std::int32_t control_ = ThumbToPictureBox;
    gdi::PictureSurface* picBox_ = nullptr;
    forms::ImageList* imgList_ = nullptr;
    int standard_ = 0;
    QString failure_;
};
