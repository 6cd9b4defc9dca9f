/*
 * Turns the bytes of a hands file into studio state and builds such bytes again. loadHandsFile
 * reads the file from disk and passes it to decodeHandsFileData, which checks the head itself
 * before the section decoder sees it. The shared StudioState takes the new values only once
 * decoding has succeeded; any earlier way out drops the loaded hands instead. handsFileFor goes
 * the other way from its arguments alone and touches no studio state.
 */
#include "studio/clocks/HandsFile.h"

#include "library/SettingsAccess.h"
#include "studio/clocks/AnalogClock.h"
#include "studio/model/StudioState.h"

#include "common/logofile/LogoEncoding.h"
#include "common/logofile/LogoFile.h"
#include "library/clsOrvansRegistry.h"
#include "studio/model/StudioLogging.h"

#include <QFile>

std::optional<HandsFileData> decodeHandsFileData(QByteArrayView file)
{
    // Twelve bytes cover every index used below: the tag at 4 to 7 and the length at 8 to 11.
    if (file.size() < 12)
        return std::nullopt;
    // The length is stored high byte first. Each char goes through uint8_t so that a byte of 0x80
    // or more does not sign-extend over its neighbours. Bytes 00 00 01 28 give 296, which is 256
    // bytes of images after the 40 byte head.
    const std::uint32_t length = std::uint32_t(std::uint8_t(file[8])) << 24 | std::uint32_t(std::uint8_t(file[9])) << 16
                                 | std::uint32_t(std::uint8_t(file[10])) << 8 | std::uint8_t(file[11]);
    if (length < 40)
        return std::nullopt;
    // Only the tag's first two letters are compared.
    if (file[4] != 'A' || file[5] != 'C')
        return std::nullopt;
    // Declared outside the block because the view may be pointed at it and is still read further
    // down.
    QByteArray tagged;
    if (file[6] != 'L' || file[7] != 'K') {
        // The repair is made in a copy, since the view does not own the caller's bytes. The
        // decoder then sees the full tag.
        tagged = file.toByteArray();
        tagged[6] = 'L';
        tagged[7] = 'K';
        file = tagged;
    }
    logofile::AnalogClockSection section;
    try {
        section = logofile::decodeHandsFile(file);
    } catch (const logofile::LogoFormatError& e) {
        qCDebug(lcStudioClocks) << "decodeHandsFileData: logofile::decodeHandsFile failed:" << e.what();
        return std::nullopt;
    }
    if (section.clockFormat > 2)
        return std::nullopt;
    HandsFileData d;
    // This constructor copies the four bytes, so the result does not depend on the view or on the
    // local copy.
    d.HandsDataLength = QByteArray(file.sliced(8, 4).data(), 4);
    // The head is always 40 bytes here; a length the older logo layout would
    // read with a 32-byte head still has the time offset in its first 8 bytes.
    d.HandsImageData = section.timeOffset ? section.handImages : section.handImages.mid(8);
    d.ClockFormat = section.clockFormat;
    d.ClockRadius = section.radius;
    d.Offset = section.offset;
    auto colour = [](const logofile::EightByteColour& c) {
        const auto b = c.bytes();
        return logofile::YCbCrToColor(QByteArrayView(reinterpret_cast<const char*>(b.data()), 8));
    };
    d.HoursColor = colour(section.hourColour);
    d.MinutesColor = colour(section.minuteColour);
    d.SecondsColor = colour(section.secondColour);
    return d;
}

std::optional<HandsFileData> loadHandsFile(StudioState& s, const QString& path, QString& error)
{
    // A file that is not read leaves no file's hands in use: the earlier
    // file's images go with it, so that no later choice of the hands file
    // source writes them in place of the one that failed.
    struct HandsOffUnlessRead {
        StudioState& s;
        bool read = false;
        // Runs on every way out, an exception included, so the returns below need no clean-up of
        // their own.
        ~HandsOffUnlessRead()
        {
            if (read)
                return;
            s.HandsImageData.clear();
            s.HandsDataLength.clear();
            if (s.AnalogClock) {
                s.AnalogClock->AutoHands = false;
                s.AnalogClock->AutoHandsFile.clear();
            }
        }
    } guard{s};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("53 ") + f.errorString();
        return std::nullopt;
    }
    // Tested before readAll so that an oversized file is not brought into memory. A file of
    // exactly the limit still passes.
    if (f.size() > MaxHandsFileBytes) {
        error = InvalidOvhFileText;
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    std::optional<HandsFileData> d = decodeHandsFileData(bytes);
    if (!d) {
        error = InvalidOvhFileText;
        return std::nullopt;
    }
    s.HandsImageData = d->HandsImageData;
    s.HandsDataLength = d->HandsDataLength;
    // The model is made only after a successful decode, so a failed first load does not create
    // one.
    if (!s.AnalogClock)
        s.AnalogClock = std::make_shared<clsAnalogClock>();
    clsAnalogClock& c = *s.AnalogClock;
    // A colour that cannot be converted back (-1) keeps the low 24 bits, as a swatch would.
    c.HoursColor = std::uint32_t(d->HoursColor) & 0xFFFFFF;
    c.MinutesColor = std::uint32_t(d->MinutesColor) & 0xFFFFFF;
    c.SecondsColor = std::uint32_t(d->SecondsColor) & 0xFFFFFF;
    c.ClockFormat = d->ClockFormat;
    c.ClockRadius = d->ClockRadius;
    c.Offset = d->Offset;
    c.AutoHands = true;
    c.AutoHandsFile = path;
    // Saved only on success: a failed load clears the model's path but leaves the remembered
    // setting alone.
    orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("ACLK"), QStringLiteral("AutoHandsFile"), path);
    // Must stay after the last step that can fail, or a half-finished load would keep its state.
    guard.read = true;
    return d;
}

QByteArray handsFileFor(std::uint8_t format, std::uint8_t radius, std::uint8_t offset, std::uint32_t hoursColor,
                        std::uint32_t minutesColor, std::uint32_t secondsColor,
                        const logofile::ClockTimeOffset& timeOffset, const QByteArray& images)
{
    logofile::AnalogClockSection section;
    section.clockFormat = format;
    section.radius = radius;
    section.offset = offset;
    // A default clock model supplies the step counts, so they do not depend on the clock in use.
    const clsAnalogClock steps;
    section.hourSteps = steps.n_Hour;
    section.minuteSteps = steps.n_Minute;
    section.secondSteps = steps.n_Second;
    // The mask drops the top byte, so only the 24 colour bits reach the conversion.
    section.hourColour = logofile::colourToEightByte(hoursColor & 0xFFFFFF, logofile::HandsKeyLevel);
    section.minuteColour = logofile::colourToEightByte(minutesColor & 0xFFFFFF, logofile::HandsKeyLevel);
    section.secondColour = logofile::colourToEightByte(secondsColor & 0xFFFFFF, logofile::HandsKeyLevel);
    section.timeOffset = timeOffset;
    section.handImages = images;
    return logofile::handsFileBytes(section);
}
