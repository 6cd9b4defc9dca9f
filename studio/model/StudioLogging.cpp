#include "studio/model/StudioLogging.h"

Q_LOGGING_CATEGORY(lcStudioAnimation, "orvane.studio.animation")
Q_LOGGING_CATEGORY(lcStudioClocks, "orvane.studio.clocks")
Q_LOGGING_CATEGORY(lcStudioFormatting, "orvane.studio.formatting")
Q_LOGGING_CATEGORY(lcStudioImaging, "orvane.studio.imaging")
Q_LOGGING_CATEGORY(lcStudioLink, "orvane.studio.link")
Q_LOGGING_CATEGORY(lcStudioLogofile, "orvane.studio.logofile")
Q_LOGGING_CATEGORY(lcStudioSlate, "orvane.studio.slate")
Q_LOGGING_CATEGORY(lcStudioSlateWizard, "orvane.studio.slatewizard")
Q_LOGGING_CATEGORY(lcStudioShell, "orvane.studio.shell")
