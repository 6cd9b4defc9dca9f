#pragma once
// The studio's shared variables, owned by the main window. Each area adds the
// variables it owns here, under the name its own code gives them; nobody keeps
// a second copy.
#include "common/logofile/LogoSections.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "studio/model/AnimationModel.h"
#include "studio/model/LogoPixelRecord.h"
#include "studio/model/LogoPlacement.h"
#include "studio/model/SlateObject.h"
#include "studio/model/TextElementImages.h"
#include "studio/model/TextLogoItem.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QIODevice;
namespace orvanetalun {
class clsOrvansRegistry;
class clsFontManager;
} // namespace orvanetalun
class clsAnalogClock;
class clsClockHandsFiles;

struct StudioState {
    // ---- shell: settings, folders, start-up and the main window's flags ----
    QString AppDataFolder;                                            // per-user data folder
    std::shared_ptr<orvanetalun::clsOrvansRegistry> SettingsRegistry; // the program's settings store
    std::shared_ptr<orvanetalun::clsFontManager> FontManager;         // the font catalogue
    qint32 Platform = 2;    // product series: 1 the 7200 series, 2 the 7300 series
    bool CanRunFlag = true; // start-up refusal; also the link's "last packet acknowledged"
    qint16 CurrentLogo = 0; // element of the picture pane arrays in use (1: 1080i quarter view)
    qint16 CurrentPage = 0; // page last chosen: 0 Logo, 1 Slate, 2 Animation, 3 File Utilities, 4 Temperature && Clocks
    bool ScrollGuard = false; // while set the work view scroll bars' change handling does nothing
    QString CurrentFilePath;  // file last chosen for import, save or transfer ("unsaved" at start)
    QString LoadFolder;       // folder the file dialogs open in (setting File/Load)
    QString ImportFileType;   // file pattern the picture import dialogs propose (setting File/Type)
    bool ThumbnailsOn = true; // logo files are written with a thumbnail (setting Settings/ThumbnailFlag)
    // Logo pane pointer state.
    bool MouseIsDown = false; // a left-button drag of the logo is under way
    float MouseStartX = 0;    // press point, or after a right press the picked work-picture point
    float MouseStartY = 0;
    float DragOffsetX = 0; // pointer travel since the press, pane pixels
    float DragOffsetY = 0;

    // ---- video standard and work-area geometry (studio/standards) ----
    qint16 VideoStandard = 0;        // 0 = 525, 1 = 625, 2 = 1080i, 3 = 720p
    qint16 StandardScale = 1;        // full-resolution pixels per slate preview pixel
    qint16 ViewZoomDivisor = 1;      // picture pixels per work-view pixel (4 in the 1080i quarter view)
    qint16 FirstActiveLine = 0;      // video line of the picture's first row
    qint16 FirstActivePixel = 0;     // unit pixel number of the picture's first column
    double ScreenTwipsPerPixelX = 1; // the display's twips per pixel; 1 until the work view is first set up
    double ScreenTwipsPerPixelY = 1;
    std::array<bool, 16> SegUsed{}; // memory segments the logo uses, index 4 * row + column
    // Distinct (fill, key) list entries the animation's frames use, in order of first use.
    std::vector<std::pair<qint16, qint16>> AnimUniqueFrames;

    // ---- logo formatting (studio/formatting) ----
    quint8 SegColumnMask = 0; // bit c: column c of the box grid holds a chosen box
    quint8 SegRowMask = 0;    // bit r: row r holds a chosen box
    // Formatted fill and key: 24-bit bitmaps of the formatted window (rows
    // stored bottom line first) selected into their surfaces, with the objects
    // they displaced; null until the first format. The logo writers read them.
    gdi::DcPtr FormattedFillDC;
    gdi::DibPtr FormattedFillDib;
    gdi::DibPtr FormattedFillOld;
    gdi::DcPtr FormattedKeyDC;
    gdi::DibPtr FormattedKeyDib;
    gdi::DibPtr FormattedKeyOld;
    gdi::BitmapInfo FormattedDibInfo;          // header of both formatted bitmaps
    std::int32_t FormattedRowBytes = 0;        // bytes in one of their rows
    std::vector<std::uint8_t> FormattedPixels; // formatted fill bytes (the low-pass filter's buffer)
    // Pixel table of the YCbCr logo writers: used lines of used pixels.
    LogoPixelTable LogoPixelRows;
    // Optimised-animation crop in force (set by the animation save) and its rectangle.
    bool AnimOptimized = false;
    std::int32_t AnimCropLeft = 0;
    std::int32_t AnimCropTop = 0;
    std::int32_t AnimCropWidth = 0;
    std::int32_t AnimCropHeight = 0;

    // ---- slate editor (studio/slate) ----
    std::vector<SlateObject> SlateObjects{SlateObject{}}; // element 0 is a placeholder, never drawn
    qint16 CurSlateObject = -1;                           // current object; -1 none
    QString SlateAlign = QStringLiteral("Center");        // current text alignment (setting Slate/Align)
    qint32 SlateBackColor = 0;
    qint32 SlateTextColor = 4227327;
    qint32 SlatePictureLeft = 0; // where the next slate picture is drawn
    qint32 SlatePictureTop = 0;
    qint32 SlateMouseX = 0; // last pointer position over the slate canvas
    qint32 SlateMouseY = 0;
    double TextAnchorX = 0;           // horizontal anchor of the current text object
    bool PaletteScrollHeld = false;   // a palette scroll button is held in its repeat phase
    bool SlateObjectDeleted = false;  // set by a deletion; the next canvas drawing clears it
    bool SlateReadFailed = false;     // the last slate file read was refused or broke off
    std::vector<qint32> SlatePalette; // 256 colour cell colours (setcScroll)
    qint16 BackPaletteStart = 0;      // palette entry of the top background cell
    qint16 TextPaletteStart = 0;      // palette entry of the top text cell
    qint16 NudgeStep = 0;             // canvas pixels per nudge of the current press
    qint16 SlateHeldButton = -1;      // the panel button whose press repeats; -1 none
    // Slate pictures that could not be drawn, by path, with the file's stamp
    // (modification time and size) when that was found: reported once each.
    std::map<QString, qint64> SlateUnreadablePictures;

    // ---- animation builder (studio/animation) ----
    std::vector<AnimSegment> AnimSegments{AnimSegment{AnimFrame{}}};
    std::vector<AnimSegment> AnimSegmentsCopy;
    AnimSegment AnimFramesScratch; // the current segment's frames before a frame insert or delete
    std::vector<AnimSegmentAttr> AnimSegmentAttrs{AnimSegmentAttr{}};
    std::vector<AnimFileEntry> AnimFillFiles;
    std::vector<AnimFileEntry> AnimKeyFiles;
    qint16 AnimStartFrame = 0;               // frame that receives the first file of a batch
    qint32 AnimCurSegment = kAnimNotPlaying; // preview position; 9999 nothing plays
    qint32 AnimCurFrame = kAnimNotPlaying;
    bool ImagePreviewOn = true;          // animation image preview (setting Settings/ImagePreview)
    bool AnimProgrammaticChange = false; // the program sets the fields: two checks stay quiet
    bool OptimizeAnimation = false;

    // ---- clock, temperature and date logos (studio/clocks) ----
    std::array<bool, 2> TextChoosen{};      // 0 temperature logo, 1 digital clock logo
    bool ACLKChoosen = false;               // analog clock logo
    bool DateChoosen = false;               // date logo
    std::array<QString, 3> LogoTextSamples; // 0 temperature, 1 digital clock, 2 date
    std::array<qint32, 3> TextElementColors{};
    TextLogoItem TemperatureItem;
    TextLogoItem DigitalClockItem;
    TextLogoItem DateItem;
    TextElementImages TextImages; // the elements' places on the work panes
    std::shared_ptr<clsAnalogClock> AnalogClock;
    std::shared_ptr<clsClockHandsFiles> CustomHandsFiles;
    QByteArray HandsImageData; // the hands picture data of the analog clock
    QByteArray HandsDataLength = QByteArray(4, '\0');
    ClockTimeOffset AnalogTimeOffset;
    ClockTimeOffset DigitalTimeOffset;
    // ---- end of shell, standards, formatting, slate, animation, clocks ----

    // ---- Work pictures (studio/imaging) -------------------------------------
    // The fill, key and combined pictures of the current logo, each a bitmap
    // selected into a memory surface together with the bitmap it displaced.
    // A released picture holds null in all three. The bitmaps own their size
    // and pixels: read a picture's dimensions from its bitmap.
    gdi::DcPtr FillDC;
    gdi::DibPtr FillBitmap;
    gdi::DibPtr FillOldBitmap;
    gdi::DcPtr KeyDC;
    gdi::DibPtr KeyBitmap;
    gdi::DibPtr KeyOldBitmap;
    gdi::DcPtr ComboDC;
    gdi::DibPtr ComboBitmap;
    gdi::DibPtr ComboOldBitmap;
    // Scratch monochrome surface of the key mask.
    gdi::DcPtr MonoDC;
    gdi::DibPtr MonoBitmap;

    // Header with which the fill and key work bitmaps are made (24 bits; a
    // negative height means rows stored top line first).
    gdi::BitmapInfo WorkBitmapInfo;
    // Width in pixels and height in lines of the work picture; the height is
    // negative for top-down rows and its absolute value is used for sizes.
    double DibWidth = 0;
    double DibHeight = 0;
    // Bytes in one row of the work bitmaps.
    std::int32_t DibRowStride = 0;

    // Pixel rows of the picture being imported (24-bit rows padded to 4 bytes).
    gdi::RowBytes PixelBytes;
    // Buffers of the fill, key and combined bitmaps' pixels for the filters.
    std::vector<std::uint8_t> KeyBytes;
    std::vector<std::uint8_t> KeyBytes2;
    std::vector<std::uint8_t> ComboBytes;
    // File buffers of the TGA and frame readers.
    std::vector<std::uint8_t> FileBytes;
    std::vector<std::uint8_t> TgaBytes;

    bool PictureLoaded = false; // a fill work picture is loaded
    bool KeyLoaded = false;     // a key exists for the current fill
    bool KeySupplied = false;   // the key came with the picture rather than by default
    bool Is32Bit = false;       // the picture imported last had an alpha channel
    bool LogoFormatted = false; // the work picture is formatted for the video standard

    // Crop of animation frames; the rectangle is written by the animation builder.
    bool CropToRect = false;
    std::int32_t CropLeft = 0;
    std::int32_t CropTop = 0;
    std::int32_t CropWidth = 0;
    std::int32_t CropHeight = 0;

    // The colour that the "Trans" key mask treats as transparent.
    struct MaskColorValue {
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;
    };
    MaskColorValue MaskColor;

    // Result of the last graphics call of the work-picture operations (0 =
    // failure) and the error code fetched after a failure.
    std::int32_t GdiResult = 0;
    std::int32_t GdiLastError = 0;
    // ---- end of work pictures -----------------------------------------------

    // ---- picture import (studio/imaging: fills, keys, TGA files, frames) ----
    // Zero bytes that bring a 24-bit row of 3 x width bytes to a multiple of 4,
    // for the picture read last (TGA reader) or filtered last (low-pass filter).
    std::int32_t RowPadding = 0;
    // Verdict of the last animation frame or key frame check; the animation
    // builder reads it right after the check.
    bool FrameAccepted = false;
    // ---- end of picture import ----------------------------------------------

    // --- unit link (studio/link): serial port choices ---
    std::array<bool, 17> ComPortAvailable{}; // by port number 1 to 16; only 1 to 4 are probed
    qint16 CurrentComPort = 0;               // port 1 to 4 the link uses; 0 until one is chosen
    qint32 SerialBaud = 0;                   // baud part of the port settings (9600 after portreset)
    QString SerialParityPart;                // ",N,"
    QString SerialBitsPart;                  // "8,2"
    QString SelectedPortSettings;            // the settings text Open Port gives the serial control

    // ---- logo file (studio/logofile): header fields, stored rectangle, last read ----
    // Header, FAD4 and placement fields of the logo file last written or read.
    logofile::LogoHeaderFields LogoHeaderFields;
    // Rectangle of the formatted logo that the writers store; set by ReadLogoPixels.
    LogoPlacementRect LogoPlacement;
    // The last read of a logo file succeeded; the send commands go ahead only then.
    bool LogoFileLoaded = false;
    // Layout of the file last read: "new", or "old" for the headerless layout.
    QString LogoFileLayout;
    // ---- end of logo file ----

    // ---- network sends (studio/link): TCP and FTP remote sends, unit check ----
    bool HardwareCheckPending = false; // the FTP session open now belongs to the unit check
    qint16 HardwareCheckResult = 0;    // last unit check: 0 the maker's unit, 1 another server, 2 no answer
    QDateTime TransferStartTime;       // login of the FTP upload: origin of the elapsed time
    // ---- end of network sends ----

    // ---- keying (studio/formatting KeyCommands) ----
    // The key came from a key file of its own or from the alpha channel of a
    // 32-bit fill; the low-pass filter then leaves the key alone.
    bool KeyFromFile = false;
    // ---- end of keying ----
};
