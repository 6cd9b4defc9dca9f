/*
 * Builds the program's version text and the contents of its about box from the constants in the
 * header.
 */
#include "manager/shell/AppInfo.h"

#include "common/frmAbout.h"

namespace manager {

QString versionText()
{
    return frmAbout::versionText(kVersionMajor, kVersionMinor, kVersionRevision);
}

AboutTexts aboutTexts()
{
    const QString description =
        QStringLiteral("TALUN Vova manages the Orvane Logo Inserters of your network: it keeps the list of units and "
                       "groups, sends logos, crawls and firmware to many units at once and shows what each unit holds. "
                       "Thank you for choosing Orvane.");
    const QString disclaimer =
        QStringLiteral("Warning... This product is designed to interface with Orvane Logo Inserters only. Unexpected "
                       "results may occur if connections are made to other devices.");
    // The values go in by position, so their order must match AboutTexts. The version travels as
    // three numbers, here 1, 0 and 0, and the icon is a null QIcon.
    return AboutTexts{kAppTitle, kVersionMajor, kVersionMinor, kVersionRevision, description, disclaimer, QIcon()};
}

} // namespace manager
