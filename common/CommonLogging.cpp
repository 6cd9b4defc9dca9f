#include "common/CommonLogging.h"

Q_LOGGING_CATEGORY(lcCommon, "orvane.common")
Q_LOGGING_CATEGORY(lcCommonLogofile, "orvane.common.logofile")
