#pragma once
// Logging categories of the platform layers: debug traces of failures kept from the user.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatformNet)
Q_DECLARE_LOGGING_CATEGORY(lcPlatformGdi)
Q_DECLARE_LOGGING_CATEGORY(lcPlatformSerial)
Q_DECLARE_LOGGING_CATEGORY(lcPlatformRegistry)
Q_DECLARE_LOGGING_CATEGORY(lcPlatformFs)
Q_DECLARE_LOGGING_CATEGORY(lcPlatformForms)
Q_DECLARE_LOGGING_CATEGORY(lcPlatformAudio)
