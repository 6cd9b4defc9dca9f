#pragma once
// Texts the logo saves (still, animation, slate) show alike.
#include <QString>

namespace formatting {

inline const QString kFormatBeforeSave =
    QStringLiteral("Please Format Logo to ensure size compliance before Save Function.");
inline const QString kSendLogoNow = QStringLiteral("Would you like to send this Logo now?");
inline const QString kNoCommunications =
    QStringLiteral("File created, but communications not established, use File Tab to transfer logo");
inline const QString kLogoWriteFailed = QStringLiteral("Error creating Logo, Please try again");

} // namespace formatting
