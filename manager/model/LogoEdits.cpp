#include "manager/model/LogoEdits.h"

#include "common/logofile/LogoFile.h"
#include "platform/vb/VbError.h"

#include <QFile>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

using namespace logofile;

QByteArray wordBytes(std::int32_t value)
{
    const char b[2] = {char((value / 256) % 256), char(value % 256)};
    return QByteArray(b, 2);
}

class EditFailure {
public:
    explicit EditFailure(QString reason) : reason(std::move(reason)) {}
    QString reason;
};

// A logo file opened for reading and writing, read by its sections where it lies.
class OpenLogo {
public:
    explicit OpenLogo(const QString& path) : file_(path)
    {
        if (!file_.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            throw EditFailure(QStringLiteral("The file %1 cannot be opened for writing.").arg(path));
        source_.emplace(file_);
    }

    LogoSource& source() { return *source_; }

    // Writes every patch in place, then has it reach the disk; when a write fails, puts back
    // what was there before.
    void apply(const std::vector<LogoPatch>& patches)
    {
        std::vector<QByteArray> before;
        before.reserve(patches.size());
        for (const LogoPatch& p : patches)
            before.push_back(source_->view(p.offset, p.bytes.size()).toByteArray());
        std::size_t done = 0;
        for (; done < patches.size(); ++done)
            if (!writeAt(patches[done].offset, patches[done].bytes))
                break;
        if (done == patches.size() && file_.flush() && ::fdatasync(file_.handle()) == 0)
            return;
        const QString reason =
            QStringLiteral("The file %1 cannot be written: %2").arg(file_.fileName(), file_.errorString());
        for (std::size_t i = 0; i <= done && i < patches.size(); ++i)
            writeAt(patches[i].offset, before[i]);
        file_.flush();
        throw EditFailure(reason);
    }

private:
    bool writeAt(qsizetype offset, const QByteArray& bytes)
    {
        return file_.seek(offset) && file_.write(bytes) == bytes.size();
    }

    QFile file_;
    std::optional<FileLogoSource> source_;
};

// A used field of the data header: a first byte of 128 or more is refused.
std::int32_t usedField(std::uint16_t word)
{
    if (word >= 0x8000)
        throw EditFailure(QStringLiteral("A field of the logo's placement is out of range."));
    return word;
}

std::int32_t checked16(std::int64_t value)
{
    if (value < -32768 || value > 32767)
        vb::raise(vb::ErrOverflow, QStringLiteral("clsAlignLogo"));
    return std::int32_t(value);
}

std::int32_t roundDownTo4(std::int32_t value)
{
    while (value % 4 != 0)
        value = checked16(std::int64_t(value) - 1);
    return value;
}

// The walk of an edit: the whole file up to its placement block.
LogoLayout walkForEdit(LogoSource& source)
{
    if (source.size() < 4 || !startsWithLogoMagic(source.view(0, 4)))
        throw EditFailure(QStringLiteral("The file is not a Logo File."));
    LogoLayout layout = walkLogoFile(source);
    if (layout.endMarkerOffset < 0)
        throw EditFailure(QStringLiteral("The Logo File has no end marker."));
    if (!layout.placement)
        throw EditFailure(QStringLiteral("The Logo File ends inside its placement block."));
    checkPixelData(source, layout);
    return layout;
}

// Offsets of the placement fields inside the block.
inline constexpr qsizetype WidthField = 6;
inline constexpr qsizetype HDLeftField = 10;

} // namespace

std::int32_t clsAlignLogo::ComputeAlignedOffset(std::int32_t current, std::int32_t width, std::int32_t logoWidth) const
{
    switch (alignment_) {
    case 0: return current;
    case 1: return 0;
    case 2: return roundDownTo4(checked16(std::int64_t(width) - logoWidth));
    case 3: return roundDownTo4(checked16(std::int64_t(width) - logoWidth) / 2);
    default: return 0;
    }
}

std::int32_t clsAlignLogo::RoundUpToBox(std::int32_t width) const
{
    int step = 0;
    switch (trim_) {
    case 1: step = 256; break;
    case 2: step = 512; break;
    case 4: step = 64; break;
    case 8: step = 128; break;
    case 16:
    case 32: step = 8; break;
    default: vb::raise(vb::ErrDivisionByZero, QStringLiteral("clsAlignLogo"));
    }
    const float q = float(width) / float(step);
    const float whole = std::trunc(q);
    const std::int64_t boxes = std::int64_t(whole) + (q != whole ? 1 : 0);
    const std::int64_t result = std::int64_t(step) * boxes;
    if (result > 32767)
        vb::raise(vb::ErrOverflow, QStringLiteral("clsAlignLogo"));
    return std::int32_t(result);
}

namespace {

template <class F>
LogoEditPlan planned(F&& work)
{
    LogoEditPlan plan;
    try {
        work(plan);
        plan.ok = true;
    } catch (const EditFailure& e) {
        plan.failure = e.reason;
    } catch (const LogoFormatError& e) {
        plan.failure = e.reason();
    } catch (const vb::VbError& e) {
        plan.failure = e.description();
    }
    if (!plan.ok)
        plan.patches.clear();
    return plan;
}

// Works out the plan on the file where it lies, then writes it in place.
LogoEditPlan editInPlace(const QString& path, const std::function<LogoEditPlan(LogoSource&)>& plan)
{
    LogoEditPlan result;
    try {
        OpenLogo logo(path);
        result = plan(logo.source());
        if (result.ok)
            logo.apply(result.patches);
    } catch (const EditFailure& e) {
        result.ok = false;
        result.failure = e.reason;
    }
    return result;
}

} // namespace

LogoEditPlan clsAlignLogo::plan(QByteArrayView file) const
{
    MemoryLogoSource source(file);
    return plan(source);
}

LogoEditPlan clsAlignLogo::plan(LogoSource& source) const
{
    return planned([&](LogoEditPlan& plan) {
        const LogoLayout layout = walkForEdit(source);
        const PlacementBlock& p = *layout.placement;
        const std::int32_t width = usedField(p.Logo_Width);
        const std::int32_t current = usedField(p.Logo_HDLeft);
        const std::int32_t logoWidth = usedField(p.Logo_HDWidth);
        if (trim_ != 0 && alignment_ == 1)
            plan.patches.push_back({layout.placementOffset + WidthField, wordBytes(RoundUpToBox(logoWidth))});
        const std::int32_t offset = ComputeAlignedOffset(current, width, logoWidth);
        if (offset < 0)
            throw EditFailure(QStringLiteral("The logo does not fit inside its width."));
        plan.patches.push_back({layout.placementOffset + HDLeftField, wordBytes(offset)});
    });
}

bool clsAlignLogo::AlignLogo()
{
    const LogoEditPlan result = editInPlace(filePath_, [this](LogoSource& source) { return plan(source); });
    failure_ = result.failure;
    return result.ok;
}

int clockFormatCode(const QString& caption)
{
    if (caption == QLatin1String("hh:MM:SS AM"))
        return 4;
    if (caption == QLatin1String("hh:MM AM"))
        return 5;
    if (caption == QLatin1String("hh:MM:SS"))
        return 6;
    if (caption == QLatin1String("hh:MM"))
        return 7;
    return -1;
}

LogoEditPlan planClockConversion(QByteArrayView file, const QString& clockFormat)
{
    MemoryLogoSource source(file);
    return planClockConversion(source, clockFormat);
}

LogoEditPlan planClockConversion(LogoSource& source, const QString& clockFormat)
{
    return planned([&](LogoEditPlan& plan) {
        const LogoLayout layout = walkForEdit(source);
        const int code = clockFormatCode(clockFormat);
        for (const SectionRef& s : layout.sections) {
            if (s.tag != tags::DCLK)
                continue;
            if (s.extent < 2)
                throw EditFailure(QStringLiteral("The DCLK section of the Logo File is too short."));
            ++plan.clocks;
            if (code >= 0)
                plan.patches.push_back({s.bodyOffset, wordBytes(code)});
        }
    });
}

ClockConversion convertClockFormat(const QString& path, const QString& clockFormat)
{
    const LogoEditPlan result =
        editInPlace(path, [&](LogoSource& source) { return planClockConversion(source, clockFormat); });
    return {result.ok, result.ok ? result.clocks : 0, result.failure};
}
