#pragma once
// Logging category of the shared library: debug traces of failures kept from the user.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLibrary)
