/*
 * Keeps an ordered list of bytes that are reached by key or by position. ArrReDim fills the list
 * with new byte objects, so a pointer got from Add or Item before it no longer belongs to the
 * list.
 */
#include "timetempcontrol/clsBytes.h"

#include "platform/vb/VbError.h"

namespace {

const QString kSource = QStringLiteral("clsBytesArr");

} // namespace

clsBytesArr::clsBytesArr()
{
    Add(0, QStringLiteral("0"));
    Add(0, QStringLiteral("1"));
}

clsBytesPtr clsBytesArr::Add(std::uint8_t Val, const QString& sKey)
{
    auto byte = std::make_shared<clsBytes>();
    byte->Val = Val;
    items_.Add(byte, sKey);
    return byte;
}

clsBytesPtr clsBytesArr::Item(const vb::IndexKey& vntIndexKey) const
{
    // Whichever VbError the collection raises for a missing byte, the caller gets error 5.
    try {
        return items_.Item(vntIndexKey);
    } catch (const vb::VbError&) {
        vb::raise(vb::ErrInvalidCall, kSource);
    }
}

void clsBytesArr::Remove(const vb::IndexKey& vntIndexKey)
{
    items_.Remove(vntIndexKey);
}

void clsBytesArr::ArrReDim(int ArrSize, std::uint8_t Val)
{
    if (ArrSize < 1 || ArrSize > 255)
        vb::raise(vb::ErrOverflow, kSource);
    items_.Clear();
    // The keys run from "0" without gaps, which setByte relies on.
    for (int i = 0; i < ArrSize; ++i)
        Add(Val, QString::number(i));
}

QByteArray clsBytesArr::bytes() const
{
    QByteArray out;
    out.reserve(items_.Count());
    for (const clsBytesPtr& b : items_)
        out.append(char(b->Val));
    return out;
}
