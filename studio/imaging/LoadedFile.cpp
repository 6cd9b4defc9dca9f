// Bookkeeping of the file last opened, saved or sent.
#include "studio/imaging/ImagingController.h"

#include "platform/vb/VbError.h"

namespace imaging {

namespace {

const QString TitlePrefix = QStringLiteral("Orvane - Tessaline - ");

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The folder ending in exactly one native separator.
QString withTrailingSeparator(QString folder)
{
    if (folder.endsWith(QLatin1String("//")))
        folder.chop(1);
    else if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

void ImagingController::RememberLoadFolder(std::int16_t mode)
{
    if (mode == 2) {
        host.setCaption(TitlePrefix + host.CurrentFilePath());
        return;
    }
    if (mode != 1)
        return;

    // The walk from the end: the last separator ends the folder, and the
    // leftmost dot after it ends the base name.
    const QString fullPath = host.CurrentFilePath();
    qsizetype dot = -1;
    qsizetype separator = -1;
    for (qsizetype i = fullPath.size() - 1; i >= 0; --i) {
        if (fullPath[i] == QLatin1Char('.'))
            dot = i;
        if (isSeparator(fullPath[i])) {
            separator = i;
            break;
        }
    }
    // A path without a folder or a file name without an extension is refused
    // before anything changes.
    if (separator < 0 || dot < 0)
        vb::raise(vb::ErrInvalidCall, QStringLiteral("RememberLoadFolder"));

    const QString baseName = fullPath.mid(separator + 1, dot - separator - 1);
    QString folder = fullPath.left(separator);
    folder += QLatin1Char('/');
    host.setCurrentFilePath(baseName);
    host.saveSetting(QStringLiteral("File"), QStringLiteral("load"), withTrailingSeparator(folder));
    host.setCaption(TitlePrefix + baseName);
}

void ImagingController::SetDialogFileName()
{
    SetDialogFileName(firstFrameFillPath(s.AnimSegments, s.AnimFillFiles));
}

void ImagingController::SetDialogFileName(const std::optional<QString>& firstFrameFillPath)
{
    if (!firstFrameFillPath)
        return;
    host.setCD1FileName(*firstFrameFillPath);
    s.LogoFormatted = true;
}

} // namespace imaging
