/*
 * Converts the slate's header and object list to the bytes of a slate file and back. Writing
 * collects each object in a RecordWriter; one out-of-range field clears a flag shared by the whole
 * file, and then no bytes are returned. Reading picks the layout by the leading mark, and both
 * layouts go through readRecords, which stops at a broken record and keeps those before it. Layers
 * are then made gapless and the status is set. Element 0 of the list is a reserved slot that is
 * never written.
 */
#include "studio/slate/SlateFile.h"

#include "platform/charset/Charset.h"
#include "platform/fs/ByteReader.h"
#include "platform/fs/ByteWriter.h"
#include "platform/vb/Vb.h"
#include "studio/model/StudioLogging.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace slatefile {

namespace {

// A file that does not begin with these four bytes is read as the older layout.
const QByteArray kMagic("OVSL");

// ---- writing ----

class RecordWriter {
public:
    // ok is only ever cleared here, never set. Out-of-range values are clamped and still written,
    // and writeSlateFile discards everything at the end.
    explicit RecordWriter(bool& ok) : ok_(ok) {}

    fs::ByteWriter w;

    void byte(double value)
    {
        // Halves round to the even neighbour: 254.5 is stored as 254, while 255.5 becomes 256 and
        // is refused.
        const double v = vb::RoundHalfEven(value);
        if (!(v >= 0 && v <= 255))
            ok_ = false;
        w.u8(quint8(std::clamp(v, 0.0, 255.0)));
    }
    void u32(double value)
    {
        const double v = vb::RoundHalfEven(value);
        if (!(v >= 0 && v <= kMaxMagnitude))
            ok_ = false;
        const quint32 n = quint32(std::clamp(v, 0.0, kMaxMagnitude));
        // Three bytes, low byte first, and a zero make a four-byte number: 300 is 2C 01 00 00.
        // kMaxMagnitude must therefore stay within 24 bits.
        w.u24le(n).u8(0);
    }
    // Unlike the other number fields, a colour out of range does not refuse the file: negative
    // values become 0, large ones 16777215, and non-finite ones 0.
    void colour(double value)
    {
        const double v = vb::RoundHalfEven(value);
        const qint64 n = std::isfinite(v) ? qint64(std::clamp(v, 0.0, 16777215.0)) : 0;
        w.u8(quint8(n & 0xFF)).u8(quint8((n >> 8) & 0xFF)).u8(quint8((n >> 16) & 0xFF)).u8(0);
    }
    // Stored as a sign byte and a four-byte magnitude, so fractions are lost: -12.5 rounds to -12
    // and is written as 01, 0C 00 00 00.
    void coordinate(double value)
    {
        const double v = vb::RoundHalfEven(value);
        if (!(std::fabs(v) <= kMaxMagnitude))
            ok_ = false;
        w.u8(v < 0 ? 1 : 0);
        u32(std::fabs(std::isfinite(v) ? v : 0));
    }
    void string(const QString& text)
    {
        const QByteArray bytes = charset::toAnsi(text);
        if (bytes.size() > qsizetype(kMaxMagnitude))
            ok_ = false;
        // The length counts the converted bytes, not the characters of the QString.
        w.u32le(quint32(bytes.size())).bytes(bytes);
    }
    void flag(bool on) { w.u8(on ? 1 : 0); }

private:
    bool& ok_;
};

quint8 alignCode(const QString& align)
{
    if (align == QLatin1String("Right"))
        return 1;
    if (align == QLatin1String("Left"))
        return 2;
    // Any other text ends up here, including the "0" that a picture object carries, which is
    // therefore read back as "Center".
    return 3;
}

QString alignFromCode(quint8 code)
{
    switch (code) {
    case 1: return QStringLiteral("Right");
    case 3: return QStringLiteral("Center");
    // Unknown codes are read as "Left" rather than breaking off the record.
    default: return QStringLiteral("Left");
    }
}

// ---- reading ----

// A truncated or oversized field.
struct Broken {};

QString readString(fs::ByteReader& r)
{
    // The 32-bit length is held in a qint64 so that a huge value stays positive and fails the test
    // below instead of reaching view().
    const qint64 length = r.u32le();
    if (length > kMaxString || length > r.remaining())
        throw Broken{};
    return charset::fromAnsi(r.view(qsizetype(length)));
}

// The current layout stores a fourth, unused byte after the three colour bytes; the older one does
// not.
qint32 readColour(fs::ByteReader& r, bool spare)
{
    const quint32 rgb = r.u24le();
    if (spare)
        r.skip(1);
    return qint32(rgb);
}

double readCoordinate(fs::ByteReader& r)
{
    const quint8 sign = r.u8();
    const double magnitude = double(r.u32le());
    // Only a sign byte of exactly 1 makes the value negative.
    return sign == 1 ? -magnitude : magnitude;
}

// Lines as the editor keeps them: CR between lines, whichever the file used.
QString withCrLines(QString text)
{
    // The pairs must go first; otherwise "a\r\nb" would end up with two CRs, an extra empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text;
}

bool holdsSomething(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c != QLatin1Char(' '); });
}

// Reads records until the data ends; returns false when a record broke off.
template <class ReadOne>
bool readRecords(fs::ByteReader& r, std::vector<SlateObject>& objects, ReadOne readOne)
{
    while (r.remaining() > 0) {
        SlateObject o;
        try {
            // With slot 0 in place, the list's size is the index the next object will get. The
            // older layout uses it as the layer, and a skipped record leaves no gap.
            readOne(o, qint16(std::min<size_t>(objects.size(), 32767)));
        } catch (const Broken&) {
            qCDebug(lcStudioSlate) << "readRecords: a field is truncated or oversized";
            return false;
        } catch (const fs::ShortRead& e) {
            qCDebug(lcStudioSlate) << "readRecords failed:" << e.what();
            return false;
        }
        // Records with neither text nor a picture name, or with blanks only, are dropped without
        // counting as an error.
        if (holdsSomething(o.Text) || holdsSomething(o.PictureFile))
            objects.push_back(std::move(o));
        // A single leftover byte is taken as the end of the data, not as a broken record.
        if (r.remaining() <= 1)
            break;
    }
    return true;
}

// The fields follow one another without tags, so their order and sizes must match the writing loop
// in writeSlateFile. The record length is skipped, not used to find the next record.
void readCurrentRecord(fs::ByteReader& r, SlateObject& o)
{
    r.skip(4); // record length
    // The cap keeps the value within qint16; a layer of 40000 becomes 32767 and normaliseLayers
    // puts it in order later.
    o.Layer = qint16(std::min<quint32>(r.u24le(), 32767));
    r.skip(1);
    o.Kind = r.u8();
    o.FontName = readString(r);
    o.PointSize = r.u8();
    o.TextColor = readColour(r, true);
    o.BackColor = readColour(r, true);
    o.Top = readCoordinate(r);
    o.Left = readCoordinate(r);
    o.Bottom = readCoordinate(r);
    o.Right = readCoordinate(r);
    o.Text = withCrLines(readString(r));
    o.Align = alignFromCode(r.u8());
    o.BackTransparent = r.u8() != 0;
    o.TextTransparent = r.u8() != 0;
    o.OutlineWidth = r.u8();
    o.OutlineColor = readColour(r, true);
    o.PictureFile = readString(r);
    o.ContentsLocked = r.u8() != 0;
    o.PositionLocked = r.u8() != 0;
    o.Rotation = r.i16le();
}

void readOlderRecord(fs::ByteReader& r, SlateObject& o, qint16 layer, const OlderLayoutCanvas& canvas)
{
    o.Layer = layer;
    o.Kind = 0;
    o.FontName = readString(r);
    o.PointSize = r.u8();
    o.TextColor = readColour(r, false);
    o.BackColor = readColour(r, false);
    // Positions here are in twips; 15 per pixel is the value at 96 dpi, so 1500 twips become pixel
    // 100.
    const double tppY = canvas.twipsPerPixelY > 0 ? canvas.twipsPerPixelY : 15;
    const double tppX = canvas.twipsPerPixelX > 0 ? canvas.twipsPerPixelX : 15;
    o.Top = readCoordinate(r) / tppY;
    // An object below the canvas would be out of reach, so it goes to the top edge; the left side
    // is handled likewise.
    if (float(o.Top) > float(canvas.height))
        o.Top = 0;
    o.Left = readCoordinate(r) / tppX;
    if (float(o.Left) > float(canvas.width))
        o.Left = 0;
    o.Text = withCrLines(readString(r));
    o.Align = alignFromCode(r.u8());
    o.BackTransparent = r.u8() != 0;
    o.TextTransparent = r.u8() != 0;
    o.ContentsLocked = r.u8() != 0;
    o.PositionLocked = r.u8() != 0;
    // Four reserved bytes, which the last record may lack.
    r.skip(std::min<qsizetype>(4, r.remaining()));
}

} // namespace

qint16 normalisedRotation(qint16 tenths)
{
    // C++ keeps the sign in %, hence the added turn: -450 gives 3150, and 3600 gives 0.
    return qint16(((int(tenths) % 3600) + 3600) % 3600);
}

QByteArray writeSlateFile(const SlateHeader& header, const std::vector<SlateObject>& objects, QString* error)
{
    bool ok = true;
    // The reserved slot 0 is not counted, and the loop below starts at 1 for the same reason.
    const size_t count = objects.empty() ? 0 : objects.size() - 1;
    auto u16 = [&ok](int v) {
        if (v < 0 || v > 32767)
            ok = false;
        return quint16(std::clamp(v, 0, 32767));
    };
    fs::ByteWriter out;
    out.bytes(kMagic).u8(kVersion).u8(kRevision);
    if (header.VideoStandard < 0 || header.VideoStandard > 3)
        ok = false;
    out.u8(quint8(std::clamp(header.VideoStandard, 0, 3)));
    out.u8(quint8(header.BackColor & 0xFF)).u8(quint8((header.BackColor >> 8) & 0xFF));
    out.u8(quint8((header.BackColor >> 16) & 0xFF)).u8(0);
    out.u8(quint8(std::clamp(header.Gpi, 0, 255))).u8(quint8(std::clamp(header.QuickSelect, 0, 255)));
    // These header numbers have the high byte first, unlike those in the records; readSlateFile
    // reads them the same way.
    out.u16be(u16(header.FadeIn)).u16be(u16(header.FadeOut)).u16be(u16(header.Hold));
    out.u8(quint8(std::clamp(header.MaxIntens, 0, 255)));
    // A count above 32767 clears ok and refuses the file; min() only keeps the conversion to int
    // in range.
    out.u16be(u16(int(std::min<size_t>(count, 65535))));

    for (size_t i = 1; i < objects.size(); ++i) {
        const SlateObject& o = objects[i];
        RecordWriter rec(ok);
        // Four bytes are reserved for the record length, which is known only once all fields are
        // written.
        rec.w.u32le(0);
        rec.u32(o.Layer);
        rec.byte(o.Kind);
        rec.string(o.FontName);
        rec.byte(o.PointSize);
        rec.colour(o.TextColor);
        rec.colour(o.BackColor);
        rec.coordinate(o.Top);
        rec.coordinate(o.Left);
        rec.coordinate(o.Bottom);
        rec.coordinate(o.Right);
        rec.string(o.Text);
        rec.w.u8(alignCode(o.Align));
        rec.flag(o.BackTransparent);
        rec.flag(o.TextTransparent);
        rec.byte(o.OutlineWidth);
        rec.colour(o.OutlineColor);
        rec.string(o.PictureFile);
        rec.flag(o.ContentsLocked);
        rec.flag(o.PositionLocked);
        rec.w.u16le(quint16(normalisedRotation(o.Rotation)));
        QByteArray bytes = rec.w.take();
        fs::ByteWriter patch;
        // The stored length is one less than the whole record including these four bytes: a record
        // of 80 bytes stores 79.
        patch.u32le(quint32(bytes.size() - 1));
        bytes.replace(0, 4, patch.data());
        out.bytes(bytes);
    }
    if (!ok) {
        // The caller may pass no error string; the empty result alone then tells of the failure.
        if (error)
            *error = kOutOfRange;
        return {};
    }
    return out.take();
}

ReadResult readSlateFile(QByteArrayView data, const OlderLayoutCanvas& canvas)
{
    ReadResult result;
    // Slot 0 is present in every result, even a refused one, and the records are appended after
    // it.
    result.objects.assign(1, SlateObject{});
    // This test has to come before data.first(4), which needs at least four bytes.
    if (data.size() < kMinimumSize) {
        result.message = kCorrupt;
        return result;
    }
    fs::ByteReader r(data);
    bool complete = true;
    if (data.first(4) == QByteArrayView(kMagic)) {
        r.skip(4);
        const quint8 version = r.u8();
        const quint8 revision = r.u8();
        // The version must match exactly, while revisions 0 to 66 are accepted.
        if (version != kVersion || revision >= 67) {
            result.message = kUnknownVersion;
            return result;
        }
        SlateHeader& h = result.header;
        h.VideoStandard = r.u8();
        if (h.VideoStandard > 3) {
            result.message = kCorrupt;
            return result;
        }
        h.BackColor = qint32(r.u24le());
        r.skip(1);
        h.Gpi = r.u8();
        h.QuickSelect = r.u8();
        h.FadeIn = r.i16be();
        h.FadeOut = r.i16be();
        h.Hold = r.i16be();
        h.MaxIntens = r.u8();
        r.skip(2); // object count: the records run until the data ends
        complete = readRecords(r, result.objects, [&r](SlateObject& o, qint16) { readCurrentRecord(r, o); });
        result.message = complete ? QString() : kCorrupt;
    } else {
        result.olderLayout = true;
        complete = readRecords(r, result.objects,
                               [&r, &canvas](SlateObject& o, qint16 layer) { readOlderRecord(r, o, layer, canvas); });
        result.message = complete ? QString() : kImportError;
    }
    // This also runs after a broken read, because a partial list can lack some of the layers.
    normaliseLayers(result.objects);
    if (complete)
        result.status = ReadResult::Status::Ok;
    else if (result.objects.size() > 1)
        result.status = ReadResult::Status::Partial;
    else
        result.status = ReadResult::Status::Refused;
    return result;
}

// Returns true only when layers were changed. Objects keep their places in the list; only the
// Layer values are rewritten.
bool normaliseLayers(std::vector<SlateObject>& objects)
{
    if (objects.empty())
        return false;
    const size_t n = objects.size() - 1;
    std::vector<bool> seen(n + 1, false);
    // n different values within 1..n use each number once, so testing range and repeats is enough.
    bool permutation = objects[0].Layer == 0;
    for (size_t i = 1; i <= n && permutation; ++i) {
        const qint64 layer = objects[i].Layer;
        if (layer < 1 || layer > qint64(n) || seen[size_t(layer)])
            permutation = false;
        else
            seen[size_t(layer)] = true;
    }
    if (permutation)
        return false;
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(1));
    // A stable sort keeps list order among equal layers: objects 1 to 3 with layers 5, 2, 5 get 2,
    // 1, 3.
    std::stable_sort(order.begin(), order.end(),
                     [&objects](size_t a, size_t b) { return objects[a].Layer < objects[b].Layer; });
    objects[0].Layer = 0;
    for (size_t k = 0; k < n; ++k)
        objects[order[k]].Layer = qint16(k + 1);
    return true;
}

} // namespace slatefile
