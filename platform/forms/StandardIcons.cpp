#include "platform/forms/StandardIcons.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>
#include <QWidget>

#include <array>
#include <cstddef>
#include <functional>

namespace forms {

namespace {

struct BuiltIn {
    const char* name; // without its size and extension
    int largest;      // the largest size the style shows, of its sizes
    std::array<int, 3> sizes = {16, 24, 32};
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
    // A menu bar's and a tool bar's extension buttons (a menu bar makes its own at once).
    case QStyle::SP_ToolBarHorizontalExtensionButton: return {"toolbar-ext-h", 32, {8, 16, 32}};
    case QStyle::SP_ToolBarVerticalExtensionButton: return {"toolbar-ext-v", 20, {5, 10, 20}};
    default: return {nullptr, 0};
    }
}

// The built-in picture of `which` read as PNG; null under a desktop's icon theme, for a picture
// that is not built in, and for a right-to-left one (whose pictures are others).
bool iconThemed()
{
    // Qt's own fallback theme holds programs' icons, not these.
    const QString theme = QIcon::themeName();
    return !theme.isEmpty() && theme != QLatin1String("hicolor");
}

QIcon builtInPicture(QStyle::StandardPixmap which, Qt::LayoutDirection direction)
{
    QIcon icon;
    if (const BuiltIn picture = builtIn(which); picture.name && !iconThemed() && direction == Qt::LeftToRight) {
        for (const int size : picture.sizes) {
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
    return icon;
}

// A value as QPixmap's file cache writes it into a key: each byte, low nibble first, in hex.
template <typename T>
QString keyHex(T value)
{
    static const char digits[] = "0123456789abcdef";
    QString text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        text += QLatin1Char(digits[bytes[i] & 0xF]);
        text += QLatin1Char(digits[bytes[i] >> 4]);
    }
    return text;
}

// Fusion draws a group box's frame from a built-in picture that it loads through QPixmap, whose
// file cache it then hits. The picture goes into that cache beforehand, read as PNG, under the
// key QPixmap gives a file (Qt 6.4) and under the one later versions of Fusion look it up by. A
// key that does not match leaves the style to read the picture itself, as before.
void cacheGroupBoxFrame()
{
    const QString path = QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return;
    const QPixmap frame = QPixmap::fromImage(image);
    const QFileInfo info(path);
    QPixmapCache::insert(QLatin1String("qt_pixmap") + info.absoluteFilePath()
                             + keyHex<quint32>(quint32(info.lastModified().toSecsSinceEpoch()))
                             + keyHex<quint64>(quint64(info.size())) + keyHex<quint32>(0),
                         frame);
    QPixmapCache::insert(QStringLiteral("fusion_groupbox"), frame);
}

} // namespace

QIcon PictureStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    const Qt::LayoutDirection direction = option   ? option->direction
                                          : widget ? widget->layoutDirection()
                                                   : QGuiApplication::layoutDirection();
    QIcon icon = builtInPicture(which, direction);
    return icon.isNull() ? QProxyStyle::standardIcon(which, option, widget) : icon;
}

QIcon standardIcon(QStyle::StandardPixmap which)
{
    QIcon icon = builtInPicture(which, Qt::LeftToRight);
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(which);
    return icon;
}

void setPictureStyle(const std::function<PictureStyle*(QStyle* base)>& make)
{
    QStyle* base = QApplication::style();
    if (dynamic_cast<PictureStyle*>(base))
        return;
    if (base->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
        cacheGroupBoxFrame();
    // The base becomes the new style's own, so it outlives the application's replacing it.
    QApplication::setStyle(make(base));
}

void readStylePicturesAsPng()
{
    if (!iconThemed())
        setPictureStyle([](QStyle* base) { return new PictureStyle(base); });
}

} // namespace forms
