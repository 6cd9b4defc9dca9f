#pragma once
// Logging categories of the shared classes: debug traces of failures kept from the user.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCommon)
Q_DECLARE_LOGGING_CATEGORY(lcCommonLogofile)
