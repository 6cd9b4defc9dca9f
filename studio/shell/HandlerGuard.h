#pragma once
// Runs an event handler of the main window so that no failure leaves it: a
// failure the handler did not report itself goes to the debug log.
#include "platform/vb/VbError.h"

#include <QDebug>

#include <exception>

template <class F>
void guardedHandler(F&& body)
{
    try {
        body();
    } catch (const vb::VbError& e) {
        qWarning().noquote() << "Tessaline:" << e.source() << "error" << e.number() << e.description();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Tessaline:" << e.what();
    }
}
