#pragma once
// Runs an event handler of a program's window so that no failure leaves it: a
// failure the handler did not report itself goes to the debug log, after the
// program's name ("Tessaline: ...").
#include "platform/vb/VbError.h"

#include <QDebug>
#include <QString>

#include <exception>

template <class F>
void guardedHandler(const QString& program, F&& body)
{
    try {
        body();
    } catch (const vb::VbError& e) {
        qWarning().noquote() << program + QLatin1Char(':') << e.source() << "error" << e.number() << e.description();
    } catch (const std::exception& e) {
        qWarning().noquote() << program + QLatin1Char(':') << e.what();
    }
}
