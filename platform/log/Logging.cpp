#include "platform/log/Logging.h"

Q_LOGGING_CATEGORY(lcPlatformNet, "orvane.platform.net")
Q_LOGGING_CATEGORY(lcPlatformGdi, "orvane.platform.gdi")
Q_LOGGING_CATEGORY(lcPlatformSerial, "orvane.platform.serial")
Q_LOGGING_CATEGORY(lcPlatformRegistry, "orvane.platform.registry")
Q_LOGGING_CATEGORY(lcPlatformFs, "orvane.platform.fs")
Q_LOGGING_CATEGORY(lcPlatformForms, "orvane.platform.forms")
