#pragma once
// Logging category of the time and temperature control: debug traces of failures kept from the user.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTimeTemp)
