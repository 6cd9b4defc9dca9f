// libFuzzer target of the logo file readers: any bytes must give either a
// refusal (LogoFormatError) or values taken only from inside the file, without
// a crash, a read past the end or any other exception. The manager's thumbnail
// reader and its in-place edits run on the same bytes (the edits on a copy in
// memory): an edit changes at most four bytes inside the file.
#include "common/logofile/LogoFile.h"
#include "manager/model/LogoEdits.h"
#include "manager/model/ThumbnailReader.h"
#include "studio/logofile/LogoFileReader.h"

#include "platform/vb/VbError.h"

#include <cstddef>
#include <cstdint>

using namespace logofile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // The studio's reader, as it checks a file before showing it.
    try {
        const LogoFileReadout r = readLogoBytes(file);
        if (r.hasThumbnail && r.thumbnailPixels.size() != thumbnailSize(r.thumbStandard).value().imageBytes())
            __builtin_trap();
        if (r.layout != QLatin1String("new") && r.layout != QLatin1String("old"))
            __builtin_trap();
        (void)BytesToString(r.temperature.fontNameBytes, r.temperature.fontNamePresent);
    } catch (const LogoFormatError&) {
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
    return 0;
}
