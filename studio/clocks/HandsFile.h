#pragma once
// The hands file (.ovh): the logo file magic and one ACLK section. Reading
// fills the studio's loaded hands data and the clock model; writing takes the
// clock face settings, the colours and the loaded images.
#include "common/logofile/LogoSections.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

struct StudioState;

inline const QString InvalidOvhFileText = QStringLiteral("Invalid OVH File...");
// Largest hands file read: a complete one is about 3.3 MB.
inline constexpr qsizetype MaxHandsFileBytes = 64 * 1024 * 1024;

// A hands file's contents as the studio keeps them.
struct HandsFileData {
    QByteArray HandsDataLength; // the 4 length bytes as stored
    QByteArray HandsImageData;  // the length less 40 bytes of images
    std::uint8_t ClockFormat = 0;
    std::uint8_t ClockRadius = 0;
    std::uint8_t Offset = 0;
    std::int32_t HoursColor = 0;
    std::int32_t MinutesColor = 0;
    std::int32_t SecondsColor = 0;
};

// Decodes a hands file. Empty for anything that is not a whole hands file
// (wrong magic or tag, a length below 40 or beyond the file, a format byte
// outside 0..2): the caller shows InvalidOvhFileText and keeps what it had.
std::optional<HandsFileData> decodeHandsFileData(QByteArrayView file);

// Reads a hands file into the studio: HandsImageData, HandsDataLength and the
// clock model's format, radius, offset, colours, AutoHands (true) and
// AutoHandsFile; saves ACLK/AutoHandsFile. Returns the data read, or empty with
// `error` set: InvalidOvhFileText, or the file's own error; then no hands file
// is loaded any more (no images, AutoHands false, no AutoHandsFile), so that no
// earlier file's hands are written in place of the one that failed.
std::optional<HandsFileData> loadHandsFile(StudioState& state, const QString& path, QString& error);

// The hands file of the window's face settings and colours with the loaded
// images (SaveHandsData); the length follows the images, which equals the
// loaded length.
QByteArray handsFileFor(std::uint8_t format, std::uint8_t radius, std::uint8_t offset, std::uint32_t hoursColor,
                        std::uint32_t minutesColor, std::uint32_t secondsColor,
                        const logofile::ClockTimeOffset& timeOffset, const QByteArray& images);
