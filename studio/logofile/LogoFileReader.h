#pragma once
// LoadLogoFile: reads a logo file back before it is sent and shows what it holds
// in the logo details panel: place, size and effects, the text and clock
// elements, and the thumbnail or an outline of the logo's place.
//
// The file is read by its sections: the header, then each section's tag and
// length, every length bounded by the bytes left, seeking past the bodies and
// the pixel data; only the sections the panel shows are read, and of those only
// the bytes it uses, so a read takes the same memory whatever the file's size.
// The file is checked whole by the one logo check (logofile::checkLogo) before anything
// is shown or written: a file it refuses is refused with its reason and left byte for
// byte as it was. Only a file that read as a logo is
// padded to a multiple of 8; a read-only logo that cannot be padded still loads.
#include "common/logofile/LogoFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

struct StudioState;
class LogoDetailsPanel;

// The values of one temperature or digital clock section as the panel uses them.
struct LogoTextElementValues {
    std::int16_t format = 0;
    std::int16_t horizontal = 0;
    std::int16_t vertical = 0;
    std::int16_t fontSize = 0;
    std::int16_t mode = 0;
    QByteArray fontNameBytes;
    bool fontNamePresent = false;
    std::array<std::uint8_t, 8> timeOffset{}; // the digital clock's record as stored
};

struct LogoAnalogClockValues {
    std::uint8_t ACLK_Format = 0;
    std::uint8_t ACLK_Raduis = 0;
    std::uint8_t ACLK_OffSet = 0;
    std::array<QByteArray, 3> colours; // hour, minute, second: eight bytes each
    std::optional<std::array<std::uint8_t, 8>> timeOffset;
};

// What a read of a logo file's bytes found.
struct LogoFileReadout {
    QString layout; // "new", or "old" for the headerless layout
    logofile::LogoHeaderFields fields;
    QString oldLayoutName; // the older layout's 16-byte name
    bool hasThumbnail = false;
    std::uint8_t thumbStandard = 0;
    QByteArray thumbnailPixels; // exactly the bytes of the thumbnail's image
    bool animation = false;     // an ASEQ section was met
    int textSectionCount = 0;   // 1 for each TEMP, 2 for each DCLK section
    LogoTextElementValues temperature;
    LogoTextElementValues digitalClock;
    std::optional<LogoAnalogClockValues> analogClock;
};

// Checks and decodes a logo file without touching anything else. Throws
// logofile::LogoFormatError with the reason for a damaged, foreign or unreadable file.
LogoFileReadout readLogoSource(logofile::LogoSource& source);
LogoFileReadout readLogoBytes(QByteArrayView bytes);

// Stored font name bytes as text: every non-zero byte an ANSI character, trimmed of blanks.
// "" when present is false.
QString BytesToString(QByteArrayView bytes, bool present);

// What the reader asks of the main window.
class LogoFileReaderHost {
public:
    virtual ~LogoFileReaderHost() = default;
    // Lays out the positioning preview for a video standard (a file without thumbnail).
    virtual void SetPositioningPreview(std::int16_t& standard) = 0;
    // Resets the logo preview after a failed read.
    virtual void SetLogoPreview() = 0;
};

class LogoFileReader {
public:
    LogoFileReader(StudioState& state, LogoDetailsPanel& panel, LogoFileReaderHost& host);

    // Reads the file named by the main window's file dialog. The logo's name shown for a file
    // of the current layout is currentFilePath. Sets LogoFileLoaded when the read succeeds.
    void LoadLogoFile(const QString& path, const QString& currentFilePath);

    // Why the last read failed; empty after a success.
    QString errorString() const { return error_; }

    // The file name check: false for a name with a character the units cannot take.
    static bool isRomanFileName(const QString& baseName);

private:
    void show(const LogoFileReadout& readout, const QString& currentFilePath);
    void fail(const QString& path, const QString& reason);

    StudioState& state_;
    LogoDetailsPanel& panel_;
    LogoFileReaderHost& host_;
    QString error_;
};
