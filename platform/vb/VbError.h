#pragma once
// A run-time error as the original code raised and trapped them: a number,
// the procedure that raised it and a text for the user.
#include <QString>

#include <exception>
#include <string>

namespace vb {

// Error numbers the code relies on.
enum ErrorNumber : int {
    ErrInvalidCall = 5, // invalid procedure call or argument; key not present
    ErrOverflow = 6,
    ErrOutOfMemory = 7,
    ErrSubscript = 9, // subscript out of range
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrFileNotFound = 53,
    ErrFileAlreadyOpen = 55,
    ErrDeviceIO = 57,
    ErrFileExists = 58,
    ErrBadRecordLength = 59,
    ErrDiskFull = 61,
    ErrInputPastEnd = 62,
    ErrPermissionDenied = 70,
    ErrPathFileAccess = 75,
    ErrPathNotFound = 76,
    ErrObjectNotSet = 91, // object variable not set
    ErrObjectRequired = 424,
    ErrKeyExists = 457, // key already associated with an element of the collection
};

class VbError : public std::exception {
public:
    VbError(int number, QString source, QString description)
        : number_(number), source_(std::move(source)), description_(std::move(description)),
          what_(description_.toStdString())
    {}

    int number() const noexcept { return number_; }
    const QString& source() const noexcept { return source_; }
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

    // The same error with a prefix put before its source, as traps that pass errors on do.
    VbError withSourcePrefix(const QString& prefix) const { return VbError(number_, prefix + source_, description_); }

private:
    int number_;
    QString source_;
    QString description_;
    std::string what_;
};

// The run-time's own description for the common error numbers.
QString defaultDescription(int number);

// Throws VbError with the run-time's own description of the number.
[[noreturn]] void raise(int number, const QString& source = QString());

} // namespace vb
