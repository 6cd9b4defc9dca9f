#pragma once
// The byte images of a text element's section fields: one byte (clsBytes) and
// an ordered list of them keyed by their number from 0 ("0", "1", ...).
#include "platform/vb/Collection.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class clsBytes {
public:
    std::uint8_t Val = 0;
};
using clsBytesPtr = std::shared_ptr<clsBytes>;

class clsBytesArr {
public:
    // Two zero bytes, keyed "0" and "1".
    clsBytesArr();

    // Appends a byte under sKey, or without a key when sKey is empty. Error 457 for a key in use.
    clsBytesPtr Add(std::uint8_t Val, const QString& sKey = QString());
    // The byte of a key or of a position from 1; error 5 when there is none.
    clsBytesPtr Item(const vb::IndexKey& vntIndexKey) const;
    int Count() const { return items_.Count(); }
    void Remove(const vb::IndexKey& vntIndexKey);
    // Replaces the list by ArrSize bytes holding Val, keyed "0" onwards. ArrSize
    // must lie from 1 to 255: error 6 otherwise, the list left as it was.
    void ArrReDim(int ArrSize, std::uint8_t Val);

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // The bytes in order, as a host writes them into a file.
    QByteArray bytes() const;
    // Sets byte i (key "i"); error 5 when there is none.
    void setByte(int i, std::uint8_t value) { Item(QString::number(i))->Val = value; }

private:
    vb::Collection<clsBytesPtr> items_;
};
using clsBytesArrPtr = std::shared_ptr<clsBytesArr>;
