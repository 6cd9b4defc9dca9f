// Printing on Qt Print Support, in a module of its own: loaded with the first page printed
// (platform/print/PagePrinter.cpp), so that Qt Print Support is not loaded with every program.
#include <QPainter>
#include <QPrinter>
#include <QString>

#include <functional>

// One page on `given` (the default printer when null), drawn by `paint` in screen pixels;
// false with the failure in `why`.
extern "C" Q_DECL_EXPORT bool orvanePrintPage(QPrinter* given, const std::function<void(QPainter&)>* paint,
                                              QString* why)
{
    QPrinter defaultPrinter;
    QPrinter* target = given ? given : &defaultPrinter;
    // A print file, or the printer by its name; without either there is nothing to print on.
    const bool toFile = !target->outputFileName().isEmpty();
    if (!toFile && target->printerName().isEmpty()) {
        *why = QStringLiteral("No printer is installed.");
        return false;
    }
    const QString name = toFile ? QStringLiteral("The print file ") + target->outputFileName()
                                : QStringLiteral("The printer ") + target->printerName();
    QPainter p;
    if (!p.begin(target)) {
        *why = name + QStringLiteral(" could not be opened.");
        return false;
    }
    // Printed at the size it has on the screen.
    p.scale(target->logicalDpiX() / 96.0, target->logicalDpiY() / 96.0);
    (*paint)(p);
    if (!p.end()) {
        *why = name + QStringLiteral(" did not take the page.");
        return false;
    }
    return true;
}
