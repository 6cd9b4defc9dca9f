#include "common/logofile/LogoCheck.h"

#include <QFile>
#include <QFileInfo>

namespace logofile {

namespace {

[[noreturn]] void refuse(const QString& reason)
{
    throw LogoFormatError(reason);
}

// Body bytes read of a text, clock or window section: more than any of them holds. A DCLK
// section also gets its last 8 bytes, its time offset.
constexpr qsizetype TextSectionHead = 256;
constexpr qsizetype TimeOffsetBytes = 8;

bool isCrawlSection(const Tag& tag)
{
    return tag == tags::CRWL || tag == tags::CRW2 || tag == tags::TEXT || tag == tags::PTXT;
}

// The audio logo's first 8 bytes: the magic widened to words.
QByteArray audioHead()
{
    QByteArray head;
    for (char c : logoMagic()) {
        head.append(c);
        head.append('\0');
    }
    return head;
}

// The rules of the sections the system writes itself, on the heads the reader decodes.
void checkOwnSections(LogoSource& source, const LogoLayout& layout)
{
    for (const SectionRef& s : layout.sections) {
        if (s.tag == tags::THMB) {
            const SectionBytes part = readSection(source, s, ThumbnailFixedBytes);
            const ThumbnailSection t = decodeThumbnail(part.bytes, part.section, 0);
            const auto size = thumbnailSize(t.Thumb_Standard);
            if (!size)
                refuse(QStringLiteral("The thumbnail of the Logo File is of an unknown video standard."));
            const qsizetype pixels = qsizetype(s.length) - ThumbnailFixedBytes - t.padCount;
            if (pixels < size->imageBytes())
                refuse(QStringLiteral("The thumbnail of the Logo File is incomplete."));
        } else if (s.tag == tags::ASEQ) {
            if (s.length == 0)
                refuse(QStringLiteral("The ASEQ section of the Logo File is empty."));
        } else if (s.tag == tags::ACLK) {
            const SectionBytes part = readSection(source, s, AnalogClockHeadBytes);
            const AnalogClockSection c = decodeAnalogClockHead(part.bytes, part.section);
            if (s.length == (c.timeOffset ? 40u : 32u))
                refuse(QStringLiteral("The ACLK section of the Logo File holds no hand images."));
        } else if (s.tag == tags::CLSP) {
            const SectionBytes part = readSection(source, s, TextSectionHead);
            (void)decodeClsp(part.bytes, part.section);
        } else if (s.tag == tags::CWND) {
            const SectionBytes part = readSection(source, s, TextSectionHead);
            (void)decodeTextWindow(part.bytes, part.section);
        } else if (s.tag == tags::TEMP) {
            const SectionBytes part = readSection(source, s, TextSectionHead);
            (void)decodeTemperature(part.bytes, part.section);
        } else if (s.tag == tags::DCLK) {
            const SectionBytes part = readSection(source, s, TextSectionHead, TimeOffsetBytes);
            (void)decodeDigitalClock(part.bytes, part.section);
        } else if (s.tag == tags::DAT2) {
            const SectionBytes part = readSection(source, s, TextSectionHead);
            (void)decodeDate(part.bytes, part.section);
        }
    }
}

// A hands file: the magic, then an ACLK section whose images are all there.
void checkHands(LogoSource& source)
{
    const qint64 size = source.size();
    if (size < 12)
        refuse(QStringLiteral("The Hands File ends inside the length of its ACLK section."));
    const QByteArrayView lengthBytes = source.view(8, 4);
    std::uint32_t length = 0;
    for (char c : lengthBytes)
        length = (length << 8) | std::uint8_t(c);
    if (length < 32 || qint64(length) > size - 12)
        refuse(QStringLiteral("The ACLK section of the Hands File runs past the end of the file."));
    SectionRef s;
    s.tag = tags::ACLK;
    s.offset = 4;
    s.length = length;
    s.bodyOffset = 12;
    s.extent = qsizetype(length);
    const SectionBytes part = readSection(source, s, AnalogClockHeadBytes);
    (void)decodeAnalogClockHead(part.bytes, part.section);
}

LogoKind kindOf(const LogoLayout& layout)
{
    LogoKind kind = LogoKind::Logo;
    for (const SectionRef& s : layout.sections) {
        if (s.tag == tags::TGRD)
            return LogoKind::AnimatedText;
        if (isCrawlSection(s.tag))
            kind = LogoKind::Crawl;
    }
    return kind;
}

void checkWalked(LogoSource& source, LogoCheck& result)
{
    LogoLayout layout = walkLogoFile(source);
    result.kind = kindOf(layout);
    if (layout.endMarkerOffset < 0)
        refuse(QStringLiteral("The Logo File has no end marker."));
    if (result.kind == LogoKind::AnimatedText) {
        // Eight zero bytes end it (and the zero bytes of a LINK section the walk rounds).
        const qint64 from = layout.endMarkerOffset;
        for (qint64 at = from; at < source.size(); at += FileLogoSource::WindowBytes) {
            const qsizetype n = qsizetype(std::min<qint64>(FileLogoSource::WindowBytes, source.size() - at));
            const QByteArrayView bytes = source.view(at, n);
            for (char c : bytes)
                if (c != '\0')
                    refuse(QStringLiteral("The animated text logo holds bytes after its end."));
        }
    } else {
        if (!layout.placement)
            refuse(QStringLiteral("The Logo File ends before its placement block."));
        if (result.kind == LogoKind::Logo) {
            checkPixelData(source, layout);
            checkOwnSections(source, layout);
        }
    }
    result.layout = std::move(layout);
}

} // namespace

bool isLogoFileName(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix();
    return suffix.compare(QLatin1String("ovl"), Qt::CaseInsensitive) == 0
           || suffix.compare(QLatin1String("ovh"), Qt::CaseInsensitive) == 0;
}

LogoCheck checkLogo(LogoSource& source, const QString& name)
{
    LogoCheck result;
    result.length = source.size();
    try {
        const qint64 size = source.size();
        const QByteArray head = source.view(0, qsizetype(std::min<qint64>(size, 8))).toByteArray();
        if (startsWithLogoMagic(head)) {
            if (size >= 8 && QByteArrayView(head).sliced(4, 4) == QByteArrayView("ACLK")) {
                result.kind = LogoKind::Hands;
                checkHands(source);
            } else {
                checkWalked(source, result);
            }
        } else if (startsWithAudioLogoHead(head)) {
            result.kind = LogoKind::Audio;
            checkAudioLogoData(source);
        } else if (!head.isEmpty() && size < 8 && isLogoFileName(name)
                   && (logoMagic().startsWith(head) || audioHead().startsWith(head))) {
            result.kind = LogoKind::Logo;
            refuse(QStringLiteral("The Logo File is cut short: it ends inside its first %1 bytes.")
                       .arg(audioHead().startsWith(head) && head.size() > 1 ? 8 : 4));
        }
    } catch (const LogoFormatError& e) {
        result.refusal = e.reason();
        result.layout.reset();
    } catch (const fs::ShortRead&) {
        result.refusal = QStringLiteral("The Logo File is too short.");
        result.layout.reset();
    }
    return result;
}

LogoCheck checkLogoBytes(QByteArrayView bytes, const QString& name)
{
    MemoryLogoSource source(bytes);
    return checkLogo(source, name);
}

LogoCheck checkLogo(QFileDevice& file, const QString& name)
{
    FileLogoSource source(file);
    return checkLogo(source, name.isEmpty() ? file.fileName() : name);
}

LogoCheck checkLogo(int fd, const QString& name)
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        LogoCheck result;
        result.refusal = QStringLiteral("The file cannot be read: ") + file.errorString();
        return result;
    }
    return checkLogo(file, name);
}

} // namespace logofile
