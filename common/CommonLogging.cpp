#include "common/CommonLogging.h"

Q_LOGGING_CATEGORY(lcCommon, "orvane.common", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCommonLogofile, "orvane.common.logofile", QtInfoMsg)
