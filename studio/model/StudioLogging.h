#pragma once
// Logging categories of the studio's areas: debug traces of failures kept from the user.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStudioAnimation)
Q_DECLARE_LOGGING_CATEGORY(lcStudioClocks)
Q_DECLARE_LOGGING_CATEGORY(lcStudioFormatting)
Q_DECLARE_LOGGING_CATEGORY(lcStudioImaging)
Q_DECLARE_LOGGING_CATEGORY(lcStudioLink)
Q_DECLARE_LOGGING_CATEGORY(lcStudioLogofile)
Q_DECLARE_LOGGING_CATEGORY(lcStudioSlate)
Q_DECLARE_LOGGING_CATEGORY(lcStudioSlateWizard)
Q_DECLARE_LOGGING_CATEGORY(lcStudioShell)
