#include "manager/crawls/AnimTextFormat.h"

#include "common/logofile/LogoFile.h"
#include "manager/model/ManagerLogging.h"
#include "platform/charset/Charset.h"
#include "platform/fs/ByteReader.h"
#include "platform/fs/ByteWriter.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <vector>

namespace crawls {

namespace {

const QString kSource = QStringLiteral("clsAnimTextManger");

bool isTextGroup(const logofile::Tag& tag)
{
    return tag == logofile::tags::TEXT || tag == logofile::tags::TGRD;
}

// A 16-bit field: a first byte of 0x80 or more overflows it.
int16_t numberField(fs::ByteReader& in)
{
    const std::uint16_t v = in.u16be();
    if (v >= 0x8000)
        vb::raise(vb::ErrOverflow, kSource);
    return int16_t(v);
}

int countField(fs::ByteReader& in)
{
    return numberField(in);
}

// The justification field, where FF FF stands for -1.
int16_t justificationField(fs::ByteReader& in)
{
    if (in.canRead(2) && in.peek(2) == QByteArrayView("\xff\xff", 2)) {
        in.skip(2);
        return -1;
    }
    return numberField(in);
}

// The sections of a template as logofile::walkLogoFile finds them, except that a TEXT
// section is a text group and takes its length exactly, as TGRD does (the walk of a logo
// file rounds TEXT up, which crawl logos rely on). Throws logofile::LogoFormatError for a
// file without the magic or a section that runs past the end of the file; a zero tag byte
// or the end of the file ends the walk.
std::vector<logofile::SectionRef> templateSections(QByteArrayView file)
{
    if (!logofile::startsWithLogoMagic(file))
        throw logofile::LogoFormatError(QStringLiteral("The file is not a Logo File."));
    if (file.size() < logofile::HeaderSize)
        throw logofile::LogoFormatError(QStringLiteral("The Logo File ends inside its header."));
    std::vector<logofile::SectionRef> sections;
    fs::ByteReader in(file);
    in.skip(logofile::HeaderSize);
    while (in.remaining() > 0) {
        if (in.remaining() < 4)
            throw logofile::LogoFormatError(QStringLiteral("The Logo File ends inside a section tag."));
        logofile::SectionRef s;
        s.offset = in.pos();
        const QByteArrayView tag = in.view(4);
        std::copy(tag.begin(), tag.end(), s.tag.begin());
        if (s.tag[0] == 0)
            break;
        const QString tagText = QString::fromLatin1(tag.data(), 4);
        if (in.remaining() < 4)
            throw logofile::LogoFormatError(
                QStringLiteral("The Logo File ends inside the length of its %1 section.").arg(tagText));
        s.length = in.u32be();
        s.bodyOffset = in.pos();
        s.extent = isTextGroup(s.tag) ? qsizetype(s.length) : logofile::sectionExtent(s.tag, s.length);
        if (s.extent > in.remaining())
            throw logofile::LogoFormatError(
                QStringLiteral("The %1 section of the Logo File runs past the end of the file.").arg(tagText));
        in.skip(s.extent);
        sections.push_back(s);
    }
    return sections;
}

// The L data bytes of a text group section.
QByteArrayView textGroupData(QByteArrayView file, const logofile::SectionRef& s)
{
    return file.sliced(s.bodyOffset, qsizetype(s.length));
}

// The offset just after the element records of a text group section's data; the trailing
// bytes run from there to the end of the data.
qsizetype recordsEnd(QByteArrayView data)
{
    fs::ByteReader in(data);
    const int n = countField(in);
    in.skip(2);
    for (int i = 0; i < n; ++i) {
        in.skip(40);
        const int m = countField(in);
        in.skip(2 + m);
        in.skip(std::min<qsizetype>(animTextPadding(m), in.remaining()));
    }
    return in.pos();
}

void parseTextGroup(clsAnimTextGroups& groups, int k, QByteArrayView data)
{
    fs::ByteReader in(data);
    const int n = countField(in);
    in.skip(2);
    for (int i = 0; i < n; ++i) {
        auto element = std::make_shared<clsAnimTextElement>();
        QByteArrayView name = in.view(32);
        if (const qsizetype zero = name.indexOf('\0'); zero >= 0)
            name = name.first(zero);
        element->setFontName(charset::fromAnsi(name));
        element->setFontSize(numberField(in));
        element->setJustification(justificationField(in));
        element->setH(numberField(in));
        element->setV(numberField(in));
        const int m = countField(in);
        in.skip(2);
        element->setAnimText(charset::fromAnsi(in.view(m)));
        in.skip(std::min<qsizetype>(animTextPadding(m), in.remaining()));

        const auto elements = groups.Item(k)->AnimTextElements();
        const QString key = elements->NextKey();
        element->setKey(key);
        elements->Add(element, key);
    }
}

[[noreturn]] void cannotWrite(const QString& reason)
{
    throw vb::VbError(vb::ErrInvalidCall, kSource, reason);
}

} // namespace

QByteArray animTextFontNameBytes(const QString& fontName)
{
    return charset::toAnsi(fontName == QLatin1String("Default Font") ? QStringLiteral("Font") : fontName);
}

clsAnimTextGroupsPtr readTemplateGroups(QByteArrayView file)
{
    auto groups = std::make_shared<clsAnimTextGroups>();
    std::vector<logofile::SectionRef> sections;
    try {
        sections = templateSections(file);
    } catch (const logofile::LogoFormatError& e) {
        qCDebug(lcManagerCrawls) << "readTemplateGroups: the walk of the template failed:" << e.what();
        return groups;
    }
    int k = 0;
    try {
        for (const auto& s : sections) {
            if (!isTextGroup(s.tag))
                continue;
            groups->NewGroup(1);
            parseTextGroup(*groups, ++k, textGroupData(file, s));
        }
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "readTemplateGroups failed:" << e.what();
    } catch (const fs::ShortRead& e) {
        qCDebug(lcManagerCrawls) << "readTemplateGroups failed:" << e.what();
    }
    return groups;
}

void writeTextGroupSection(fs::ByteWriter& out, clsAnimTextGroup& group, QByteArrayView trailing)
{
    const auto elements = group.AnimTextElements();
    for (const auto& e : *elements) {
        if (animTextFontNameBytes(e->FontName()).size() > 32)
            cannotWrite(QStringLiteral("The font name \"%1\" is longer than 32 characters.").arg(e->FontName()));
        const qsizetype m = animTextByteLength(e->AnimText());
        if (m == 0)
            cannotWrite(QStringLiteral("A text line of the logo is empty."));
        if (m > 0x7FFF || e->padding() < 0)
            vb::raise(vb::ErrOverflow, kSource);
        // The file holds 0 to 32767 in each field, and -1 as a justification.
        if (e->FontSize() < 0 || e->H() < 0 || e->V() < 0 || e->Justification() < -1)
            cannotWrite(
                QStringLiteral("The line \"%1\" has a size, position or justification below 0.").arg(e->AnimText()));
    }
    const qint64 length = qint64(group.HeaderLength()) + group.GetTotalTextLength() + 4 + trailing.size();

    out.bytes("TGRD").u32be(std::uint32_t(length));
    out.u16be(std::uint16_t(elements->Count())).u16be(0xFFFF);
    for (const auto& e : *elements) {
        QByteArray name = animTextFontNameBytes(e->FontName());
        name.resize(32, '\0');
        const QByteArray text = charset::toAnsi(e->AnimText());
        out.bytes(name);
        out.i16be(e->FontSize()).i16be(e->Justification()).i16be(e->H()).i16be(e->V());
        out.u16be(std::uint16_t(text.size())).u16be(0xFFFF);
        out.bytes(text).zeros(e->padding());
    }
    out.bytes(trailing);
}

std::optional<QByteArray> animTextLogoBytes(QByteArrayView templateFile, clsAnimTextGroups& groups,
                                            const QString& templateName, QString* error)
{
    auto fail = [&](const QString& reason) -> std::optional<QByteArray> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    std::vector<logofile::SectionRef> sections;
    try {
        sections = templateSections(templateFile);
    } catch (const logofile::LogoFormatError& e) {
        return fail(e.reason());
    }

    fs::ByteWriter out;
    out.bytes(templateFile.first(logofile::HeaderSize));
    bool hasLink = false;
    int k = 0;
    try {
        for (const auto& s : sections) {
            if (s.tag == logofile::tags::LINK) {
                out.bytes(templateFile.sliced(s.offset, s.end() - s.offset));
                hasLink = true;
            } else if (isTextGroup(s.tag)) {
                const QByteArrayView data = textGroupData(templateFile, s);
                const QByteArrayView trailing = data.sliced(recordsEnd(data));
                if (++k > groups.Count())
                    return fail(QStringLiteral("The template holds more text groups than the logo."));
                writeTextGroupSection(out, *groups.Item(k), trailing);
            }
        }
        if (!hasLink) {
            const QByteArray name = charset::toAnsi(templateName);
            if (name.size() > 255)
                return fail(QStringLiteral("The template's name is longer than 255 characters."));
            const qsizetype c = name.size();
            out.bytes("LINK").u32be(std::uint32_t(c));
            out.bytes(name).zeros(4 * (c / 4) + 5 - c);
        }
        logofile::writeEndMarker(out);
    } catch (const vb::VbError& e) {
        return fail(e.description());
    } catch (const fs::ShortRead&) {
        return fail(QStringLiteral("A text group of the template runs past the end of its section."));
    }
    return out.take();
}

QByteArray templateLogoBytes(clsAnimTextGroup& group)
{
    fs::ByteWriter out;
    logofile::writeHeader(out, logofile::LogoHeader{});
    logofile::writeFad4(out, logofile::Fad4Section{});
    writeTextGroupSection(out, group);
    logofile::writeEndMarker(out);
    return out.take();
}

} // namespace crawls
