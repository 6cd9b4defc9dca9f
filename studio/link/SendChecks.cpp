#include "studio/link/SendChecks.h"

#include "common/logofile/LogoCheck.h"
#include "platform/forms/MsgBox.h"

#include <QFile>
#include <QFileInfo>

namespace unitlink {

bool RefuseWhileSending(bool running)
{
    if (running)
        forms::MsgBox(SendBusyText, forms::vbOKOnly | forms::vbExclamation);
    return running;
}

std::optional<QString> LogoSendRefusal(const QString& path)
{
    // A file that cannot be opened is the link's to report, as it reports a failed read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return LogoSendRefusal(file);
}

QString LogoRefusalText(const QString& path, const QString& reason)
{
    return QStringLiteral("Logo File ") + QFileInfo(path).fileName() + QStringLiteral(" not sent.\n") + reason;
}

std::optional<QString> LogoSendRefusal(QFileDevice& file, const QString& name, qint64* checkedLength)
{
    const logofile::LogoCheck check = logofile::checkLogo(file, name);
    if (checkedLength)
        *checkedLength = check.length;
    if (check.whole())
        return std::nullopt;
    return check.refusal;
}

bool CheckLogoBeforeSend(const QString& path)
{
    const std::optional<QString> refusal = LogoSendRefusal(path);
    if (!refusal)
        return true;
    forms::MsgBox(LogoRefusalText(path, *refusal), forms::vbOKOnly | forms::vbExclamation);
    return false;
}

} // namespace unitlink
