// libFuzzer target of the logo file readers: any bytes must give either a
// refusal (LogoFormatError) or values taken only from inside the file, without
// a crash, a read past the end or any other exception. The manager's thumbnail
// reader and its in-place edits run on the same bytes: an edit changes at most
// four bytes inside the file. The studio's reader and the edits also read the
// bytes as a file on disk, section by section, and must find what they find in
// memory; the edits then change the file exactly as they planned.
#include "fuzz/ScratchFile.h"

#include "common/logofile/LogoCheck.h"
#include "common/logofile/LogoFile.h"
#include "manager/model/LogoEdits.h"
#include "manager/model/ThumbnailReader.h"
#include "studio/logofile/LogoFileReader.h"

#include "platform/vb/VbError.h"

#include <cstddef>
#include <cstdint>

#include <QFile>

#include <optional>

using namespace logofile;

namespace {

// What a read of the studio's reader gave: its readout, or the reason it refused.
struct Outcome {
    std::optional<LogoFileReadout> readout;
    QString reason;
};

template <class Read>
Outcome outcomeOf(Read&& read)
{
    Outcome o;
    try {
        o.readout = read();
    } catch (const LogoFormatError& e) {
        o.reason = e.reason();
    }
    return o;
}

bool sameText(const LogoTextElementValues& a, const LogoTextElementValues& b)
{
    return a.format == b.format && a.horizontal == b.horizontal && a.vertical == b.vertical && a.fontSize == b.fontSize
           && a.mode == b.mode && a.fontNameBytes == b.fontNameBytes && a.fontNamePresent == b.fontNamePresent
           && a.timeOffset == b.timeOffset;
}

bool same(const Outcome& a, const Outcome& b)
{
    if (a.reason != b.reason || a.readout.has_value() != b.readout.has_value())
        return false;
    if (!a.readout)
        return true;
    const LogoFileReadout& x = *a.readout;
    const LogoFileReadout& y = *b.readout;
    const bool clocks = x.analogClock.has_value() == y.analogClock.has_value()
                        && (!x.analogClock
                            || (x.analogClock->ACLK_Format == y.analogClock->ACLK_Format
                                && x.analogClock->ACLK_Raduis == y.analogClock->ACLK_Raduis
                                && x.analogClock->ACLK_OffSet == y.analogClock->ACLK_OffSet
                                && x.analogClock->colours == y.analogClock->colours
                                && x.analogClock->timeOffset == y.analogClock->timeOffset));
    return x.layout == y.layout && x.fields == y.fields && x.oldLayoutName == y.oldLayoutName
           && x.hasThumbnail == y.hasThumbnail && x.thumbStandard == y.thumbStandard
           && x.thumbnailPixels == y.thumbnailPixels && x.animation == y.animation
           && x.textSectionCount == y.textSectionCount && sameText(x.temperature, y.temperature)
           && sameText(x.digitalClock, y.digitalClock) && clocks;
}

QByteArray scratchBytes()
{
    QFile f(fuzzing::scratchPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::makeScratchFile("fuzz_logo_file_reader", ".ovl");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // The studio's reader, as it checks a file before showing it.
    const Outcome inMemory = outcomeOf([&] { return readLogoBytes(file); });
    if (inMemory.readout) {
        const LogoFileReadout& r = *inMemory.readout;
        if (r.hasThumbnail && r.thumbnailPixels.size() != thumbnailSize(r.thumbStandard).value().imageBytes())
            __builtin_trap();
        if (r.layout != QLatin1String("new") && r.layout != QLatin1String("old"))
            __builtin_trap();
        (void)BytesToString(r.temperature.fontNameBytes, r.temperature.fontNamePresent);
    }

    // The same bytes as a file on disk, read by its sections.
    const QString& path = fuzzing::writeScratchFile(data, size);
    {
        QFile onDisk(path);
        if (!onDisk.open(QIODevice::ReadOnly))
            __builtin_trap();
        FileLogoSource source(onDisk);
        if (!same(outcomeOf([&] { return readLogoSource(source); }), inMemory))
            __builtin_trap();
    }

    // The one check, of the bytes and of the open file: one answer, the reader's refusal.
    const LogoCheck check = checkLogoBytes(file);
    if (check.length != qint64(size) || (!check.whole() && check.layout))
        __builtin_trap();
    if (!check.whole() && inMemory.reason != check.refusal)
        __builtin_trap();
    if (check.whole() && check.layout && check.layout->placement) {
        const LogoLayout& l = *check.layout;
        if (l.pixelDataOffset > file.size() || l.endMarkerOffset < 0)
            __builtin_trap();
    }
    {
        QFile onDisk(path);
        if (!onDisk.open(QIODevice::ReadOnly))
            __builtin_trap();
        const LogoCheck open = checkLogo(onDisk, QStringLiteral("fuzz.ovl"));
        const LogoCheck named = checkLogoBytes(file, QStringLiteral("fuzz.ovl"));
        if (open.refusal != named.refusal || open.kind != named.kind || open.length != named.length)
            __builtin_trap();
        if (check.whole() != named.whole() && !(size < 8 && !named.whole()))
            __builtin_trap();
    }

    // The walk and every decoder, as the manager's tools use them.
    try {
        const LogoLayout layout = walkLogoFile(file);
        for (const SectionRef& s : layout.sections) {
            if (s.end() > file.size())
                __builtin_trap();
            try {
                if (s.tag == tags::THMB)
                    (void)decodeThumbnail(file, s);
                else if (s.tag == tags::ASEQ)
                    (void)decodeAnimationSequence(file, s);
                else if (s.tag == tags::ACLK)
                    (void)decodeAnalogClock(file, s);
                else if (s.tag == tags::CLSP)
                    (void)decodeClsp(file, s);
                else if (s.tag == tags::CWND)
                    (void)decodeTextWindow(file, s);
                else if (s.tag == tags::TEMP)
                    (void)decodeTemperature(file, s);
                else if (s.tag == tags::DCLK)
                    (void)decodeDigitalClock(file, s);
                else if (s.tag == tags::DAT2)
                    (void)decodeDate(file, s);
            } catch (const LogoFormatError&) {
            }
        }
        if (layout.placement && layout.placementOffset + PlacementBlockSize > file.size())
            __builtin_trap();
    } catch (const LogoFormatError&) {
    }

    // A file that parses writes back to bytes that read and write again unchanged.
    try {
        const QByteArray once = serializeLogoFile(parseLogoFile(file));
        if (serializeLogoFile(parseLogoFile(once)) != once)
            __builtin_trap();
    } catch (const LogoFormatError&) {
    } catch (const vb::VbError&) {
        // a sequence too long to be written again
    }

    try {
        (void)decodeHandsFile(file);
    } catch (const LogoFormatError&) {
    }

    // The head walk, as a thumbnail download sees the file.
    try {
        const LogoLayout head = walkLogoFile(file, WalkMode::Head);
        for (const SectionRef& s : head.sections)
            if (s.end() > file.size())
                __builtin_trap();
        if (head.cutOffset >= 0 && (head.cutOffset > file.size() || !head.find(tags::THMB)))
            __builtin_trap();
    } catch (const LogoFormatError&) {
    }

    // The thumbnail reader of both sources; a record comes with the whole picture.
    for (ThumbSource source : {ThumbSource::File, ThumbSource::Memory}) {
        const ThumbnailRead r = readThumbnailHead(file, source, QStringLiteral("fuzz.ovl"));
        if (r.info && r.pixels.size() < thumbnailSize(r.info->Thumb_Standard).value().imageBytes())
            __builtin_trap();
        if (r.info && r.error != ThumbNoError)
            __builtin_trap();
    }

    // The in-place edits, applied to a copy: the length stays, at most four bytes change.
    const auto checkPlan = [&](const LogoEditPlan& plan, qsizetype most) {
        QByteArray copy = file.toByteArray();
        qsizetype written = 0;
        for (const LogoPatch& p : plan.patches) {
            if (!plan.ok || p.offset < 0 || p.offset + p.bytes.size() > copy.size())
                __builtin_trap();
            copy.replace(p.offset, p.bytes.size(), p.bytes);
            written += p.bytes.size();
        }
        if (copy.size() != file.size() || written > most)
            __builtin_trap();
    };
    for (int alignment : {1, 2, 3}) {
        clsAlignLogo edit;
        edit.setAlignmentType(alignment);
        edit.setTrimLogoBox(alignment == 1 ? 8 : 0);
        checkPlan(edit.plan(file), 4);
    }
    const LogoEditPlan clock = planClockConversion(file, QStringLiteral("hh:MM AM"));
    checkPlan(clock, 2 * qsizetype(clock.patches.size()));

    // The edits on the file on disk: refused as planned, or it holds the planned bytes.
    const auto checkOnDisk = [&](const LogoEditPlan& plan, bool ok) {
        QByteArray expected = file.toByteArray();
        for (const LogoPatch& p : plan.patches)
            expected.replace(p.offset, p.bytes.size(), p.bytes);
        if (ok != plan.ok || scratchBytes() != expected)
            __builtin_trap();
    };
    {
        clsAlignLogo edit;
        edit.setFilePath(path);
        edit.setAlignmentType(2);
        const LogoEditPlan plan = edit.plan(file);
        checkOnDisk(plan, edit.AlignLogo());
    }
    fuzzing::writeScratchFile(data, size);
    checkOnDisk(clock, convertClockFormat(path, QStringLiteral("hh:MM AM")).ok);
    return 0;
}
