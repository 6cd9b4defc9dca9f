#include "studio/logofile/AnimationLogoWriter.h"

#include "platform/vb/VbError.h"

#include "studio/logofile/HdLogoWriter.h"
#include "studio/logofile/SdLogoPixels.h"
#include "studio/logofile/SdLogoWriter.h"
#include "studio/model/StudioState.h"

#include "common/logofile/LogoEncoding.h"
#include "platform/forms/MousePointer.h"
#include "platform/fs/AtomicFile.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/vb/Vb.h"
#include "platform/ycbcr/YCbCr.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstdint>
#include <future>
#include <limits>
#include <optional>
#include <span>
#include <utility>

namespace {

using animationwriter::AnimFramePair;

enum class WriterKind {
    Logo,        // WriteAnimationLogo
    FromFiles,   // WriteAnimationFromFiles
    WithLibrary, // WriteAnimationFromFilesWithLibrary
};

enum StatusImage : int { ImageDone = 2, ImageBusy = 3 };

std::int16_t toWord16(std::int64_t value, const QString& source)
{
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        vb::raise(vb::ErrOverflow, source);
    return std::int16_t(value);
}

void lowerToMultipleOf4(LogoPlacementRect& p)
{
    while (p.PixelCount % 4 != 0)
        --p.PixelCount;
}

// The stored columns of a frame whose columns are first .. first + width - 1 of
// a picture `pictureWidth` wide: every one of them, from an even first pixel,
// in whole groups of 4 pixels that grow to the right and move left at the
// picture's right edge (as the logo reader aligns a still's rectangle).
void coverColumns(LogoPlacementRect& p, std::int64_t first, std::int64_t width, double pictureWidth,
                  const QString& source)
{
    std::int64_t from = first < 0 ? 0 : first;
    if (from % 2 != 0)
        --from;
    std::int64_t count = first + width - from;
    if (count < 1)
        count = 1;
    while (count % 4 != 0) {
        ++count;
        if (from > 0 && double(from + count - 1) > pictureWidth - 1)
            --from;
    }
    p.FirstPixel = toWord16(from, source);
    p.PixelCount = toWord16(count, source);
}

// The frame's first pixel in the formatted pictures: the pane's left in the
// picture plus the samples the segment grid starts before it.
std::int64_t frameFirstPixel(const PaneGeometry& pane, int gridOffset)
{
    return vb::CInt(double(pane.Left) + gridOffset);
}

std::uint16_t firstChecked(const bool* checked, int count)
{
    for (int i = 0; i < count; ++i)
        if (checked[i])
            return std::uint16_t(i + 1);
    return 0;
}

class AnimationWriter {
public:
    AnimationWriter(WriterKind kind, StudioState& state, AnimationWriterInput& input, AnimationFrameHost& host)
        : kind(kind), s(state), in(input), host(host)
    {
        switch (kind) {
        case WriterKind::Logo: source = QStringLiteral("WriteAnimationLogo"); break;
        case WriterKind::FromFiles: source = QStringLiteral("WriteAnimationFromFiles"); break;
        case WriterKind::WithLibrary: source = QStringLiteral("WriteAnimationFromFilesWithLibrary"); break;
        }
    }

    AnimationWriterResult run();

private:
    [[noreturn]] void refuse(int number, const QString& description) const
    {
        throw vb::VbError(number, source, description);
    }
    // Shows the message and stops the write.
    [[noreturn]] void frameFailed(const QString& text) const
    {
        host.msgBox(text);
        refuse(AnimationFrameFailed, text);
    }

    bool hd() const { return kind == WriterKind::WithLibrary; }
    void checkStandard() const;
    void requirePictures(const QString& frameFile) const;
    LogoPlacementRect placement();
    logofile::PlacementBlock placementBlock(const LogoPlacementRect& p) const;
    QByteArray head(logofile::LogoHeaderFields& fields, const logofile::AnimationSequence& sequence) const;
    // The last image of the formatted pictures, made by both threads and
    // appended to the file; its rows are kept.
    void writeLastImage(fs::AtomicFile& file, const LogoPlacementRect& p);
    // The same image made and appended on a thread of its own while the next
    // frame is loaded and formatted (see ImageInFlight).
    void startImage(fs::AtomicFile& file, const LogoPlacementRect& p);
    // Waits for the image in flight, if any; refuses when it was not written.
    void finishImage();
    // Loads and formats pair `index` of the list.
    void loadPair(std::vector<AnimFramePair>& pairs, std::size_t index);
    // Asks the host to read pair `index`'s files ahead.
    void readPairAhead(const std::vector<AnimFramePair>& pairs, std::size_t index) const
    {
        for (const QString& path : animationPairFiles(fills, keys, pairs, index, hd()))
            host.readFrameAhead(path);
    }
    QString checkedFile(const QString& path) const;

    WriterKind kind;
    StudioState& s;
    // The fill and key lists as the write found them: a change while it runs
    // (a click served meanwhile) changes nothing it writes.
    std::vector<AnimFileEntry> fills, keys;
    AnimationWriterInput& in;
    AnimationFrameHost& host;
    QString source;
    qsizetype written = 0;
    // One image's rows and bytes, reused by every image of the write.
    LogoPixelTable sdRows;
    std::vector<ycbcr::PixelRow> hdRows;
    std::vector<ycbcr::RowTableEntry> hdTable;
    fs::ByteWriter hdBytes;

    // One image at a time is made and written on a second thread: the next
    // frame's load and format, on this one, leave its pictures as they were,
    // for it reads copies that share their pixels (a later write to the
    // formatted pictures gives those pixels of their own). The thread touches
    // nothing but the copies, its own line and bytes, and the file, which this
    // thread uses again only after finishImage; it allocates nothing.
    struct ImageInFlight {
        std::optional<gdi::Dib> fill, key;
        std::vector<ycbcr::PixelRecord> line;
        QByteArray bytes;
        std::future<std::optional<QString>> written; // the write's error, if any
    } inFlight;
    // Whatever way the write ends, no image is still in flight when the file goes.
    struct FinishInFlight {
        ImageInFlight& image;
        ~FinishInFlight()
        {
            if (image.written.valid())
                image.written.wait();
        }
    };
};

void AnimationWriter::checkStandard() const
{
    const bool sd = s.VideoStandard == 0 || s.VideoStandard == 1;
    const bool hdStandard = s.VideoStandard == 2 || s.VideoStandard == 3;
    if (hd() ? !hdStandard : !sd)
        refuse(vb::ErrInvalidCall,
               QStringLiteral("This writer does not serve the video standard %1.").arg(s.VideoStandard));
}

void AnimationWriter::requirePictures(const QString& frameFile) const
{
    gdi::DeviceContext* fill = host.formattedFillDC();
    gdi::DeviceContext* key = host.formattedKeyDC();
    if (fill && key && fill->bitmap() && key->bitmap())
        return;
    if (frameFile.isEmpty())
        refuse(SdWriteFailed, QStringLiteral("The formatted logo could not be read."));
    frameFailed(QStringLiteral("Animation frame file %1 could not be formatted. Save aborted.").arg(frameFile));
}

LogoPlacementRect AnimationWriter::placement()
{
    LogoPlacementRect p;
    if (!(hd() && s.AnimOptimized))
        p = ReadLogoPixels(*host.formattedKeyDC(), in.reader);
    // The formatted picture's width bounds the stored columns.
    const double W = in.reader.keyPaneWidth;
    switch (kind) {
    case WriterKind::Logo: p = animationLogoPlacement(p, in.unformattedPane, W); break;
    case WriterKind::FromFiles: p = animationFromFilesPlacement(p, in.unformattedPane, W); break;
    case WriterKind::WithLibrary: p = animationWithLibraryPlacement(p, in.unformattedPane0, s.AnimOptimized, W); break;
    }
    if (p.LineCount <= 0 || p.PixelCount <= 0 || p.FirstLine < 0 || p.FirstPixel < 0)
        refuse(SdWriteFailed, QStringLiteral("The logo has no pixels to store."));
    // The last line and pixel are passed on as 16-bit numbers.
    toWord16(std::int64_t(p.FirstLine) + p.LineCount - 1, source);
    toWord16(std::int64_t(p.FirstPixel) + p.PixelCount - 1, source);
    return p;
}

logofile::PlacementBlock AnimationWriter::placementBlock(const LogoPlacementRect& p) const
{
    using logofile::twoByteFromReal;
    logofile::PlacementBlock b;
    if (!hd()) {
        const PaneGeometry& pane = in.formattedPane;
        const int firstActive = s.VideoStandard == 0 ? 22 : 23;
        b.Logo_Top = twoByteFromReal(vb::Int(pane.Top / 2.0 + firstActive + p.FirstLine / 2.0));
        b.Logo_Position = pane.Left < 0 ? logofile::PositionLeftOfEdgeSd : twoByteFromReal(pane.Left);
        b.Logo_Width = twoByteFromReal(pane.Width);
    } else {
        const PaneGeometry& pane0 = in.formattedPane0;
        const bool i1080 = s.VideoStandard == 2;
        b.Logo_Top = twoByteFromReal(i1080 ? vb::Int(pane0.Top / 2.0 + 21 + p.FirstLine / 2.0)
                                           : vb::Int(double(pane0.Top) + 26 + p.FirstLine));
        if (pane0.Left >= 0)
            b.Logo_Position = twoByteFromReal(pane0.Left);
        else if (!i1080)
            b.Logo_Position = logofile::PositionLeftOfEdge720p;
        else
            b.Logo_Position = s.AnimOptimized ? logofile::PositionLeftOfEdgeSd : logofile::PositionLeftOfEdge1080i;
        b.Logo_Width = twoByteFromReal(double(in.formattedPane.Width) * (s.CurrentLogo == 1 ? 4 : 1));
    }
    b.Logo_Height = twoByteFromReal(p.LineCount);
    b.Logo_HDTop = 0;
    b.Logo_HDLeft = twoByteFromReal(p.FirstPixel);
    b.Logo_HDHeight = twoByteFromReal(p.LineCount);
    b.Logo_HDWidth = twoByteFromReal(p.PixelCount);
    b.Logo_GPI = firstChecked(in.gpi.data(), int(in.gpi.size()));
    b.Logo_Quick = firstChecked(in.quick.data(), int(in.quick.size()));
    return b;
}

QByteArray AnimationWriter::head(logofile::LogoHeaderFields& f, const logofile::AnimationSequence& sequence) const
{
    fs::ByteWriter out;
    logofile::writeHeader(out, f.header);
    logofile::writeFad4(out, f.fad4);
    if (kind != WriterKind::FromFiles && s.ThumbnailsOn && in.writeThumbnail)
        in.writeThumbnail(out, f);
    logofile::writeAnimationSequence(out, sequence);
    if (hd())
        logofile::writeClsp(out);
    logofile::writeEndMarker(out);
    logofile::writePlacement(out, f.placement);
    return out.take();
}

namespace {

// Runs part(from, to) over lines 0 .. lines - 1 in two halves, the second on a
// thread of its own; part throws nothing.
template <class Part>
void onBothThreads(int lines, const Part& part)
{
    const int half = lines / 2;
    std::future<void> second = std::async(std::launch::async, [&] { part(half, lines); });
    part(0, half);
    second.get();
}

} // namespace

void AnimationWriter::writeLastImage(fs::AtomicFile& file, const LogoPlacementRect& p)
{
    finishImage();
    gdi::DeviceContext* const fillDC = host.formattedFillDC();
    gdi::DeviceContext* const keyDC = host.formattedKeyDC();
    const gdi::Dib& fill = *fillDC->bitmap();
    const gdi::Dib& key = *keyDC->bitmap();
    // A one-colour picture's pixels are made before both threads read them.
    (void)fill.bits();
    (void)key.bits();
    const auto lines = std::size_t(p.LineCount), pixels = std::size_t(p.PixelCount);
    QByteArrayView bytes;
    if (!hd()) {
        // The rows are kept: each half read into its rows of the table and encoded.
        shapeLogoPixelTable(sdRows, lines, pixels);
        inFlight.bytes.resize(qsizetype(lines * pixels * 6));
        auto* const out = reinterpret_cast<std::uint8_t*>(inFlight.bytes.data());
        onBothThreads(p.LineCount, [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                LogoPixelRecord* row = sdRows[std::size_t(i)].data();
                sdpixels::readSdRow(fill, key, p, i, row);
                sdpixels::encodeSdRow(row, pixels, out + std::size_t(i) * pixels * 6);
            }
        });
        bytes = inFlight.bytes;
    } else {
        if (hdRows.size() != lines) {
            hdRows.assign(lines, ycbcr::PixelRow{});
            hdTable.assign(lines, nullptr);
        }
        for (std::size_t r = 0; r < lines; ++r) {
            hdRows[r].Pixels.resize(pixels);
            if (const std::int32_t result = ycbcr::initTable(hdTable[r], hdRows[r]); result != ycbcr::ResultOk)
                throw HdLibraryError(result);
        }
        // The library converts each half of the lines into its rows of the table.
        std::array<std::int32_t, 2> results{};
        onBothThreads(p.LineCount, [&](int from, int to) {
            std::int32_t done = 0, perLine = 0, keyed = 0;
            results[to == p.LineCount ? 1 : 0] =
                from == to ? ycbcr::ResultOk
                           : ycbcr::calcHD_YCbCr(fillDC, keyDC, std::int16_t(p.FirstLine + from),
                                                 std::int16_t(p.FirstLine + to - 1), p.FirstPixel,
                                                 std::int16_t(p.FirstPixel + p.PixelCount - 1), done, perLine, keyed,
                                                 std::span(hdTable).subspan(std::size_t(from)));
        });
        for (const std::int32_t result : results)
            if (result != ycbcr::ResultOk)
                throw HdLibraryError(result);
        hdBytes.clear();
        const std::int32_t result =
            ycbcr::writeHD_YCbCrData(std::int16_t(p.LineCount - 1), std::int16_t(p.PixelCount - 1), hdBytes, hdTable);
        if (result != ycbcr::ResultOk)
            throw HdLibraryError(result);
        bytes = hdBytes.data();
    }
    if (!file.write(bytes))
        refuse(SdWriteFailed, file.errorString());
    written += bytes.size();
    if (!hd()) {
        s.LogoPixelRows = std::move(sdRows);
    } else {
        LogoPixelTable kept(hdRows.size());
        for (std::size_t r = 0; r < hdRows.size(); ++r)
            kept[r] = std::move(hdRows[r].Pixels);
        s.LogoPixelRows = std::move(kept);
    }
}

void AnimationWriter::startImage(fs::AtomicFile& file, const LogoPlacementRect& p)
{
    finishImage();
    ImageInFlight& job = inFlight;
    job.fill.emplace(*host.formattedFillDC()->bitmap());
    job.key.emplace(*host.formattedKeyDC()->bitmap());
    // A one-colour picture's pixels are made here, not on the other thread.
    (void)std::as_const(*job.fill).bits();
    (void)std::as_const(*job.key).bits();
    const auto lines = std::size_t(p.LineCount), pixels = std::size_t(p.PixelCount);
    const std::size_t sampleBytes = hd() ? 3 : 6;
    job.line.resize(pixels);
    job.bytes.resize(qsizetype(lines * pixels * sampleBytes));
    written += job.bytes.size();
    auto* const bytes = reinterpret_cast<std::uint8_t*>(job.bytes.data());
    job.written = std::async(std::launch::async, [&file, &job, p, bytes, hd = hd()]() -> std::optional<QString> {
        std::uint8_t* out = bytes;
        const auto count = std::size_t(p.PixelCount);
        ycbcr::PixelRecord* const line = job.line.data();
        for (int i = 0; i < p.LineCount; ++i, out += count * (hd ? 3 : 6)) {
            if (!hd) {
                sdpixels::readSdRow(*job.fill, *job.key, p, i, line);
                sdpixels::encodeSdRow(line, count, out);
            } else {
                ycbcr::convertHdRow(*job.fill, *job.key, p.FirstLine + i, p.FirstPixel, count, line);
                ycbcr::encodeHdLine(line, count, out);
            }
        }
        if (file.write(QByteArrayView(std::as_const(job.bytes))))
            return std::nullopt;
        return file.errorString();
    });
}

void AnimationWriter::finishImage()
{
    if (!inFlight.written.valid())
        return;
    const std::optional<QString> error = inFlight.written.get();
    // The copies go here, where the pictures' memory is handed back.
    inFlight.fill.reset();
    inFlight.key.reset();
    if (error)
        refuse(SdWriteFailed, *error);
}

QString AnimationWriter::checkedFile(const QString& path) const
{
    if (!QFileInfo(path).isFile())
        frameFailed(QStringLiteral("Animation frame file %1 not found. Save aborted.").arg(path));
    return path;
}

void AnimationWriter::loadPair(std::vector<AnimFramePair>& pairs, std::size_t index)
{
    const qint16 F = pairs[index].first;
    qint16& K = pairs[index].second;
    if (F <= 0 || std::size_t(F) >= fills.size())
        frameFailed(QStringLiteral("Animation frame %1 has no fill picture. Save aborted.").arg(index + 1));
    const QString fillPath = AnimFilePath(fills[std::size_t(F)]);
    if (!host.loadFrameFill(checkedFile(fillPath)))
        frameFailed(QStringLiteral("Animation frame file %1 could not be loaded. Save aborted.").arg(fillPath));

    // The library writer keeps a 32-bit fill's own key; the others load the key the frame names.
    if (kind == WriterKind::WithLibrary && fills[std::size_t(F)].Is32Bit)
        K = 0;

    QString framePath = fillPath;
    if (K > 1) {
        if (std::size_t(K) >= keys.size())
            frameFailed(QStringLiteral("Animation frame %1 has no key picture. Save aborted.").arg(index + 1));
        const QString keyPath = AnimFilePath(keys[std::size_t(K)]);
        host.setStatus(QStringLiteral("Getting Key"), ImageBusy);
        if (!host.loadFrameKey(checkedFile(keyPath)))
            frameFailed(QStringLiteral("Animation frame file %1 could not be loaded. Save aborted.").arg(keyPath));
        host.setStatus(QStringLiteral("Key Retrieved"), ImageDone);
        s.KeyLoaded = true;
        framePath = keyPath;
    } else if (K == 1) {
        // The frame's mask colour is kept in the list the window holds, where its entry still stands.
        for (AnimFileEntry* entry :
             {&fills[std::size_t(F)],
              std::size_t(F) < s.AnimFillFiles.size() ? &s.AnimFillFiles[std::size_t(F)] : nullptr})
            if (entry) {
                entry->MaskRed = s.MaskColor.red;
                entry->MaskGreen = s.MaskColor.green;
                entry->MaskBlue = s.MaskColor.blue;
            }
        host.makeMaskKey();
    }
    if (!host.formatFrame())
        frameFailed(QStringLiteral("Animation frame file %1 could not be formatted. Save aborted.").arg(fillPath));
    requirePictures(framePath);
}

AnimationWriterResult AnimationWriter::run()
{
    checkStandard();
    requirePictures(QString());
    // Every frame makes pictures and buffers of the sizes the one before made.
    const gdi::LargeBlocksKept keepBlocks;

    // Whatever happens, CD1 names the output file again when the writer returns.
    struct RestoreCD1 {
        AnimationFrameHost& host;
        const QString& path;
        ~RestoreCD1() { host.setCD1FileName(path); }
    } restore{host, in.outputPath};

    AnimationWriterResult result;
    const LogoPlacementRect p = placement();
    result.placement = p;

    forms::BusyPointer busy;
    host.setStatus(QStringLiteral("Writing Logo Data"), ImageBusy);

    logofile::LogoHeaderFields& f = result.fields;
    f.header = logofile::LogoHeader{2, 1};
    f.fad4 = fad4FromSliders(in.effects, logofile::maxLevelScale(2));

    result.pairs = animationwriter::AnimFramePairs(s.AnimSegments);
    fills = s.AnimFillFiles;
    keys = s.AnimKeyFiles;
    // Whatever way the write ends, the files read ahead and not loaded go.
    struct DropReadAhead {
        AnimationFrameHost& host;
        ~DropReadAhead() { host.dropFramesReadAhead(); }
    } dropReadAhead{host};
    readPairAhead(result.pairs, 1);
    result.sequence = animationwriter::buildAnimationSequence(s.AnimSegments, s.AnimSegmentAttrs, result.pairs);
    f.placement = placementBlock(p);
    const QByteArray headBytes = head(f, result.sequence);

    // The file: a temporary beside the target, renamed over it only when complete.
    // A read-only file of that name is replaced all the same.
    fs::AtomicFile file(in.outputPath, fs::ReadOnlyTarget::Replace);
    if (!file.open() || !file.write(headBytes))
        refuse(SdWriteFailed, file.errorString());
    written = headBytes.size();
    const FinishInFlight finishing{inFlight};

    // D + 1 images for the SD writers (the last pair twice), D for the library writer.
    // Each but the last is made and written while the next frame is loaded; the
    // last keeps its rows.
    const std::size_t pairCount = result.pairs.size();
    const std::size_t images = hd() ? pairCount : pairCount + 1;
    for (std::size_t r = 0; r < images; ++r) {
        if (r + 1 < images) {
            startImage(file, p);
        } else {
            writeLastImage(file, p);
        }
        readPairAhead(result.pairs, r + 2);
        if (r + 1 < pairCount)
            loadPair(result.pairs, r + 1);
    }
    if (in.padToMultipleOf8) {
        const qsizetype pad = logofile::paddingTo8(written);
        if (pad > 0 && !file.write(QByteArray(pad, '\0')))
            refuse(SdWriteFailed, file.errorString());
    }
    if (!file.commit())
        refuse(SdWriteFailed, file.errorString());

    result.imageCount = qsizetype(images);
    result.fileSize = written;
    s.LogoHeaderFields = f;
    s.LogoPlacement = p;
    s.AnimUniqueFrames = result.pairs;

    host.setStatus(QStringLiteral("Logo Data Created"), ImageDone);
    return result;
}

} // namespace

LogoPlacementRect animationLogoPlacement(LogoPlacementRect p, const PaneGeometry& pane, double pictureWidth)
{
    const QString source = QStringLiteral("WriteAnimationLogo");
    if (float(p.LineCount) < pane.Height) {
        p.LineCount = vb::CInt(pane.Height);
        if (p.LineCount % 2 != 0)
            p.LineCount = toWord16(p.LineCount - 1, source);
        p.FirstLine = 0;
    }
    // The rectangle the frame occupies: the save has placed it in its band.
    coverColumns(p, frameFirstPixel(pane, 24), vb::CInt(pane.Width), pictureWidth, source);
    return p;
}

LogoPlacementRect animationFromFilesPlacement(LogoPlacementRect p, const PaneGeometry& pane, double pictureWidth)
{
    const QString source = QStringLiteral("WriteAnimationFromFiles");
    if (pane.Height > float(p.LineCount)) {
        p.LineCount = vb::CInt(pane.Height);
        if (p.LineCount % 2 != 0)
            p.LineCount = toWord16(p.LineCount - 1, source);
        p.FirstLine = 0;
    }
    if (double(pane.Width) - double(pane.Width) * 0.05 > p.PixelCount)
        coverColumns(p, frameFirstPixel(pane, 24), vb::CInt(pane.Width), pictureWidth, source);
    else
        lowerToMultipleOf4(p); // the reader's rectangle is one already
    return p;
}

LogoPlacementRect animationWithLibraryPlacement(LogoPlacementRect p, const PaneGeometry& pane, bool optimized,
                                                double pictureWidth)
{
    const QString source = QStringLiteral("WriteAnimationFromFilesWithLibrary");
    if (optimized)
        p = LogoPlacementRect{};
    if (float(p.LineCount) < pane.Height) {
        p.LineCount = vb::CInt(pane.Height);
        if (p.LineCount % 2 != 0)
            p.LineCount = toWord16(std::int64_t(p.LineCount) + (optimized ? 1 : -1), source);
        p.FirstLine = 0;
    }
    if (p.PixelCount < double(pane.Width) - double(pane.Width) * 0.05)
        coverColumns(p, frameFirstPixel(pane, optimized ? 24 : 64), vb::CInt(pane.Width), pictureWidth, source);
    else
        lowerToMultipleOf4(p); // the reader's rectangle is one already
    return p;
}

QStringList animationPairFiles(const std::vector<AnimFileEntry>& fills, const std::vector<AnimFileEntry>& keys,
                               const std::vector<AnimFramePair>& pairs, std::size_t index, bool libraryWriter)
{
    QStringList files;
    if (index >= pairs.size())
        return files;
    const qint16 F = pairs[index].first;
    const qint16 K = pairs[index].second;
    if (F <= 0 || std::size_t(F) >= fills.size())
        return files;
    const AnimFileEntry& fill = fills[std::size_t(F)];
    files << AnimFilePath(fill);
    if (K > 1 && std::size_t(K) < keys.size() && !(libraryWriter && fill.Is32Bit))
        files << AnimFilePath(keys[std::size_t(K)]);
    return files;
}

AnimationWriterResult WriteAnimationLogo(StudioState& state, AnimationWriterInput& input, AnimationFrameHost& host)
{
    return AnimationWriter(WriterKind::Logo, state, input, host).run();
}

AnimationWriterResult WriteAnimationFromFiles(StudioState& state, AnimationWriterInput& input, AnimationFrameHost& host)
{
    return AnimationWriter(WriterKind::FromFiles, state, input, host).run();
}

AnimationWriterResult WriteAnimationFromFilesWithLibrary(StudioState& state, AnimationWriterInput& input,
                                                         AnimationFrameHost& host)
{
    return AnimationWriter(WriterKind::WithLibrary, state, input, host).run();
}
