#include "studio/shell/AppInfo.h"

#include "common/frmAbout.h"
#include "studio/shell/StudioIcons.h"

namespace studio {

QString versionText()
{
    return frmAbout::versionText(kVersionMajor, kVersionMinor, kVersionRevision);
}

AboutTexts aboutTexts()
{
    AboutTexts t;
    t.title = kAppTitle;
    t.major = kVersionMajor;
    t.minor = kVersionMinor;
    t.revision = kVersionRevision;
    t.description =
        QStringLiteral("Tessaline provides an all in one interface for the Orvane Logo Inserters. This intuitive "
                       "Graphical User Interface allows you to format and load quality Logos into your Orvane "
                       "Product. Thank you for choosing Orvane.");
    t.disclaimer =
        QStringLiteral("Warning... This product is designed to interface with an Orvane Logo Inserter only. "
                       "Unexpected results may occure if connections are made to other Orvane High Definition "
                       "products.");
    t.icon = programIcon();
    return t;
}

} // namespace studio
