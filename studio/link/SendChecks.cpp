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
    // A file that cannot be opened is the link's to report, as it reports a failed read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return LogoSendRefusal(file, path);
}

QString LogoRefusalText(const QString& path, const QString& reason)
{
    return QStringLiteral("Logo File ") + QFileInfo(path).fileName() + QStringLiteral(" not sent.\n") + reason;
}

std::optional<QString> LogoSendRefusal(QFile& file, const QString& path)
{
    const QByteArray head = file.peek(4);
    if (!logofile::startsWithLogoMagic(head)) {
        // A logo cut inside its magic; anything else is no logo, and goes as it is.
        const bool named = QFileInfo(path).suffix().compare(QLatin1String("ovl"), Qt::CaseInsensitive) == 0;
        if (named && !head.isEmpty() && logofile::logoMagic().startsWith(head))
            return QStringLiteral("The Logo File is cut short: it ends inside its first 4 bytes.");
        return std::nullopt;
    }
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
    forms::MsgBox(LogoRefusalText(path, *refusal), forms::vbOKOnly | forms::vbExclamation);
    return false;
}

} // namespace unitlink
