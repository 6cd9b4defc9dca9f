/*
 * Passes a page to the entry point of a module loaded on first use, and returns any failure, in
 * loading or in printing, as text.
 */
#include "platform/print/PagePrinter.h"

#include "platform/log/Logging.h"

#include <QLibrary>

namespace print {

namespace {

using PrintPage = bool (*)(QPrinter*, const std::function<void(QPainter&)>*, QString*);

// Resolved once; the module's code stays while the program runs.
PrintPage printEntry(QString* why)
{
    static QString failure;
    // Runs once, so a failed load is not retried: later calls get the same null entry and text.
    static const PrintPage entry = [] {
        const QString place = printModulePath();
        if (place.isEmpty()) {
            failure = QStringLiteral("Printing is not part of this build.");
            return PrintPage(nullptr);
        }
        // Destroying a QLibrary does not unload the library, so the resolved pointer outlives this
        // local.
        QLibrary module(place);
        auto found = reinterpret_cast<PrintPage>(module.resolve("orvanePrintPage"));
        if (!found) {
            qCDebug(lcPlatformForms) << "the printing module did not load:" << module.errorString();
            failure = QStringLiteral("Printing is not available: ") + module.errorString();
        }
        return found;
    }();
    if (!entry && why)
        *why = failure;
    return entry;
}

} // namespace

QString printPage(QPrinter* printer, const std::function<void(QPainter&)>& paint)
{
    QString why;
    // The bool result can be dropped: the module sets the text whenever it returns false and
    // leaves it empty otherwise.
    if (PrintPage entry = printEntry(&why))
        entry(printer, &paint, &why);
    return why;
}

QString printModulePath()
{
#ifdef ORVANE_PRINT_MODULE
    return QStringLiteral(ORVANE_PRINT_MODULE);
#else
    return {};
#endif
}

} // namespace print
