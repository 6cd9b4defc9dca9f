#include "platform/forms/StandardIcons.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace forms {

namespace {

struct BuiltIn {
    const char* name; // without its size and extension
    int largest;      // the largest size the style shows, of 16, 24 and 32
};

BuiltIn builtIn(QStyle::StandardPixmap which)
{
    switch (which) {
    case QStyle::SP_FileDialogNewFolder: return {"newdirectory", 32};
    case QStyle::SP_DialogSaveButton: return {"standardbutton-save", 32};
    case QStyle::SP_ArrowDown: return {"down", 32};
    case QStyle::SP_ArrowUp: return {"up", 32};
    case QStyle::SP_ArrowLeft: return {"left", 32};
    case QStyle::SP_ArrowRight: return {"right", 32};
    case QStyle::SP_TrashIcon: return {"trash", 32};
    case QStyle::SP_DialogCloseButton: return {"standardbutton-close", 32};
    case QStyle::SP_BrowserStop: return {"stop", 32};
    case QStyle::SP_FileDialogDetailedView: return {"viewdetailed", 32};
    case QStyle::SP_FileDialogListView: return {"viewlist", 32};
    case QStyle::SP_FileDialogContentsView: return {"filecontents", 32};
    case QStyle::SP_MediaSeekForward: return {"media-seek-forward", 32};
    case QStyle::SP_DriveHDIcon: return {"harddrive", 16};
    case QStyle::SP_DialogHelpButton: return {"standardbutton-help", 32};
    case QStyle::SP_FileIcon: return {"file", 32};
    default: return {nullptr, 0};
    }
}

} // namespace

QIcon standardIcon(QStyle::StandardPixmap which)
{
    QIcon icon;
    // Qt's own fallback theme holds programs' icons, not these.
    const QString theme = QIcon::themeName();
    const bool themed = !theme.isEmpty() && theme != QLatin1String("hicolor");
    if (const BuiltIn picture = builtIn(which); picture.name && !themed) {
        for (const int size : {16, 24, 32}) {
            const QString path = QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                     .arg(QLatin1String(picture.name))
                                     .arg(size);
            if (size > picture.largest || !QFile::exists(path))
                continue;
            QImageReader reader(path, "png");
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            if (!image.isNull())
                icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(which);
    return icon;
}

} // namespace forms
