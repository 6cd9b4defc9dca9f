#pragma once
// The header of a firmware file (".bin", ".x_bin"): the unit model it is
// built for and its version, and the display texts of the product codes.
#include <QString>

namespace manager {

class clsGetBinHardwareType {
public:
    static constexpr int HeaderSize = 107;

    QString UnitNameString; // the model text as read
    QString Revision;
    QString CreationDate;
    QString MinorRevision; // at least two digits: 6 gives "06"
    QString MajorRevision;
    QString Location;
    QString Component;
    qint32 ProductType = 0; // a ProductTypeCode; -1 for an unknown model
    qint32 ProductName = 0; // a ProductNameCode; -1 for an unknown model
    QString BinFileName;    // the file to read

    // Reads the header of BinFileName. True when all of it was read; a file
    // that is missing, unreadable or shorter than the header leaves every
    // field as it was.
    bool CheckBinFile();
};

class clsStrings {
public:
    // Kind 2: the model text of a ProductNameCode; kind 3: the text of a
    // ProductTypeCode; "Non" for -1, empty for anything else.
    static QString ToString(qint32 code, qint32 kind);
};

} // namespace manager
