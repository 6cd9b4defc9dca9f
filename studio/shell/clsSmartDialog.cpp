#include "studio/shell/clsSmartDialog.h"

#include "library/SettingsAccess.h"
#include "platform/vb/Vb.h"

#include <QCoreApplication>

const QString clsSmartDialog::StandardFilter = QStringLiteral(
    "TIFF Bitmap(TIF)|*.tif|Windows Bitmap(BMP)|*.bmp|Targa Bitmap(TGA)|*.tga|JPEG(JPG)|*.jpg|CompuServe(GIF)|*.gif|"
    "ICON(ICO)|*.ico|PNG(PNG)|*.png|Supported Formats|*.tif;*.bmp;*.tga;*.jpg;*.gif;*.ico;*.png");

clsSmartDialog::clsSmartDialog() : fileFilter_(StandardFilter)
{
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    initialFolder_ = folder;
}

QString clsSmartDialog::GetFiles()
{
    forms::CommonDialog& d = *dialog_;
    d.setCancelError(true);
    d.setMaxFileSize(maxFileSize_);
    d.setFilter(fileFilter_);
    d.setFilterIndex(filterIndex_);
    d.setFileName(fileName_);
    d.setFlags(flags_);
    d.setInitDir(initialFolder_);
    d.setDialogTitle(dialogTitle_);
    d.showOpen();
    filterIndex_ = static_cast<qint16>(d.filterIndex());
    return d.fileName();
}

namespace {
qint16 storedFilterIndex(const orvanetalun::clsOrvansRegistry* settings)
{
    const QString text =
        orvanetalun::readSetting(settings, QStringLiteral("File"), QStringLiteral("LongIndex"), QStringLiteral("8"));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // A value that is no number would keep every open command failing; it counts as the default.
    if (!ok || value < -32768.5 || value >= 32767.5)
        return 8;
    return vb::CInt(value);
}
} // namespace

QString ShowFileDialog(forms::CommonDialog& dialog, orvanetalun::clsOrvansRegistry* settings,
                       const QString& initialFolder, const QString& title, std::optional<qint32> flags,
                       std::optional<qint16> maxFileSize)
{
    clsSmartDialog smart;
    smart.setCommonDialog(&dialog);
    smart.setInitialFolder(initialFolder);
    smart.setDialogTitle(title);
    smart.setFilterIndex(storedFilterIndex(settings));
    if (flags)
        smart.setFlags(*flags);
    if (maxFileSize)
        smart.setMaxFileSize(*maxFileSize);
    QString files = smart.GetFiles();
    orvanetalun::writeSetting(settings, QStringLiteral("File"), QStringLiteral("LongIndex"),
                              QString::number(smart.FilterIndex()));
    return files;
}
