#include "studio/model/StudioLogging.h"

Q_LOGGING_CATEGORY(lcStudioAnimation, "orvane.studio.animation", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStudioClocks, "orvane.studio.clocks", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStudioFormatting, "orvane.studio.formatting", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStudioImaging, "orvane.studio.imaging", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStudioLink, "orvane.studio.link", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStudioLogofile, "orvane.studio.logofile", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStudioSlate, "orvane.studio.slate", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStudioSlateWizard, "orvane.studio.slatewizard", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStudioShell, "orvane.studio.shell", QtInfoMsg)
