#include "platform/log/Logging.h"

Q_LOGGING_CATEGORY(lcPlatformNet, "orvane.platform.net", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatformGdi, "orvane.platform.gdi", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatformSerial, "orvane.platform.serial", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatformRegistry, "orvane.platform.registry", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatformFs, "orvane.platform.fs", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatformForms, "orvane.platform.forms", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatformAudio, "orvane.platform.audio", QtInfoMsg)
