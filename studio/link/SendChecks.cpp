#include "studio/link/SendChecks.h"

#include "common/logofile/LogoFile.h"
#include "platform/forms/MsgBox.h"
#include "studio/logofile/LogoFileReader.h"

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file cannot be opened: ") + file.errorString();
    const bool named = QFileInfo(path).suffix().compare(QLatin1String("ovl"), Qt::CaseInsensitive) == 0;
    if (!named && !logofile::startsWithLogoMagic(file.peek(4)))
        return std::nullopt;
    try {
        logofile::FileLogoSource source(file);
        readLogoSource(source);
    } catch (const logofile::LogoFormatError& e) {
        return e.reason();
    }
    return std::nullopt;
}

bool CheckLogoBeforeSend(const QString& path)
{
    const std::optional<QString> refusal = LogoSendRefusal(path);
    if (!refusal)
        return true;
    forms::MsgBox(QStringLiteral("Logo File ") + QFileInfo(path).fileName() + QStringLiteral(" not sent.\n") + *refusal,
                  forms::vbOKOnly | forms::vbExclamation);
    return false;
}

} // namespace unitlink
