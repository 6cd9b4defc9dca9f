#pragma once

#include <QString>

#include <functional>

class QPainter;
class QPrinter;

namespace print {

// Prints one page on `printer`, or on the default printer when it is null: `paint` draws it in
// screen pixels (96 a inch), scaled to the printer's resolution. Returns the failure in words,
// empty when the page was taken. Qt Print Support is loaded with the first page printed, in a
// module of its own, so that no program loads it at its start.
QString printPage(QPrinter* printer, const std::function<void(QPainter&)>& paint);

// Where the module is looked for; empty in a build without it.
QString printModulePath();

} // namespace print
