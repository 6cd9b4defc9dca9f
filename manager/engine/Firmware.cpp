/*
 * Reads a firmware file's fixed-size header into text fields and turns product codes back into
 * display texts. CheckBinFile takes the header in one read before it sets a field, then looks the
 * model up in the same table that serves the units' site replies.
 */
#include "manager/engine/Firmware.h"

#include "manager/engine/SiteCommandReply.h"
#include "platform/charset/Charset.h"
#include "platform/fs/ByteReader.h"

#include <QFile>

namespace manager {

namespace {

// A text field: one ANSI character per byte, up to the first NUL.
QString field(fs::ByteReader& in, qsizetype length)
{
    // The reader moves on by the full length even when the text ends early: "7310KQ" in a 31-byte
    // field still leaves the next field 31 bytes further on.
    QByteArrayView bytes = in.view(length);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);
    return charset::fromAnsi(bytes);
}

} // namespace

bool clsGetBinHardwareType::CheckBinFile()
{
    QFile file(BinFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(HeaderSize);
    if (header.size() != HeaderSize)
        return false;
    fs::ByteReader in(header);
    // The reads must keep this order and these lengths, which add up to HeaderSize: 31 + 31 + 6 +
    // 1 + 1 + 11 + 26 = 107.
    UnitNameString = field(in, 31);
    Component = field(in, 31);
    Location = field(in, 6);
    MajorRevision = QString::number(in.u8());
    MinorRevision = QStringLiteral("%1").arg(in.u8(), 2, 10, QLatin1Char('0'));
    Revision = field(in, 11);
    CreationDate = field(in, 26);
    // The lookup compares whole texts, so the blanks go first; UnitNameString keeps them. A model
    // not in the table gives -1 for both codes, and the result is still true.
    const ProductCodes codes = productCodesOf(trimBlanks(UnitNameString));
    ProductName = codes.name;
    ProductType = codes.type;
    return true;
}

QString clsStrings::ToString(qint32 code, qint32 kind)
{
    using orvanetalun::eUnitName;
    using orvanetalun::eUnitType;
    using orvanetalun::toInt;
    if (kind == toInt(orvanetalun::eTypeValues::tUnitName)) {
        switch (code) {
        // The code productCodesOf gives for a model it does not find.
        case -1: return QStringLiteral("Non");
        case toInt(eUnitName::tZU7310VO): return QStringLiteral("ZU7310VO");
        case toInt(eUnitName::tZU7310VOA): return QStringLiteral("ZU7310VOA");
        case toInt(eUnitName::tHD7310XS): return QStringLiteral("HD7310XS");
        case toInt(eUnitName::tSD7310XS): return QStringLiteral("7310XS");
        case toInt(eUnitName::tSD7310DKR): return QStringLiteral("7310DKR-KQA");
        case toInt(eUnitName::tSD7310KQ): return QStringLiteral("7310KQ");
        case toInt(eUnitName::tSD7310KQA): return QStringLiteral("7310KQA");
        case toInt(eUnitName::tDU7350DO): return QStringLiteral("DU7350DO");
        case toInt(eUnitName::tSD7350KQ): return QStringLiteral("7350KQ");
        case toInt(eUnitName::tDE7350DU): return QStringLiteral("DE7350DU");
        default: return QString();
        }
    }
    if (kind == toInt(orvanetalun::eTypeValues::tUnitType)) {
        switch (code) {
        case -1: return QStringLiteral("Non");
        case toInt(eUnitType::tHD): return QStringLiteral("HD");
        case toInt(eUnitType::tSD): return QStringLiteral("SD");
        case toInt(eUnitType::tAnalog): return QStringLiteral("Analog");
        default: return QString();
        }
    }
    return QString();
}

} // namespace manager
