/*
 * Draws a simple coloured shape for each picture key into an image list, and builds icons from
 * image lists by key. The drawing side depends only on the text of the key, with a fallback colour
 * and shape for keys that no test matches. ExplorerIcons takes whatever pictures the lists hold
 * and keeps each icon it builds. Its cache does not record which lists were used, so clear() must
 * be called when their pictures change or other lists are passed.
 */
#include "manager/explorer/ExplorerPictures.h"

#include <QPainter>
#include <QPixmap>

namespace manager {

QStringList ExplorerPictureKeys()
{
    return {QStringLiteral("Root"),
            QStringLiteral("Units"),
            QStringLiteral("Groups"),
            QStringLiteral("RecycleBin"),
            QStringLiteral("Hardware"),
            QStringLiteral("HardwareError"),
            QStringLiteral("HardwareWarning"),
            QStringLiteral("HardwareNotConnected"),
            QStringLiteral("Group"),
            QStringLiteral("ClosedFolder"),
            QStringLiteral("OpenedFolder"),
            QStringLiteral("OVL"),
            QStringLiteral("NotOVL")};
}

namespace {

// The suffix and prefix tests cover several keys at once: both folder keys share one colour, as do
// Group and Groups. Root, Units and NotOVL match nothing and get the last colour.
QColor colourOf(const QString& key)
{
    if (key == QLatin1String("Hardware"))
        return QColor(0, 160, 0);
    if (key == QLatin1String("HardwareError"))
        return QColor(200, 0, 0);
    if (key == QLatin1String("HardwareWarning"))
        return QColor(230, 180, 0);
    if (key == QLatin1String("HardwareNotConnected"))
        return QColor(128, 128, 128);
    if (key.endsWith(QLatin1String("Folder")))
        return QColor(230, 200, 80);
    if (key.startsWith(QLatin1String("Group")))
        return QColor(60, 100, 200);
    if (key == QLatin1String("OVL"))
        return QColor(150, 60, 180);
    if (key == QLatin1String("RecycleBin"))
        return QColor(90, 90, 90);
    return QColor(40, 120, 160);
}

QImage draw(const QString& key, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the area around the shape must be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The margin is an eighth of the size but at least 1. At size 16 it is 2, which leaves a body
    // of 12 by 12; a Hardware key then loses 12 / 4 = 3 at top and bottom and becomes a bar 12
    // wide and 6 high.
    const int m = qMax(1, size / 8);
    const QRect body(m, m, size - 2 * m, size - 2 * m);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(colourOf(key));
    if (key.startsWith(QLatin1String("Hardware")))
        p.drawRect(body.adjusted(0, body.height() / 4, 0, -body.height() / 4));
    else if (key.endsWith(QLatin1String("Folder")))
        p.drawRect(body.adjusted(0, body.height() / 5, 0, 0));
    else if (key.startsWith(QLatin1String("Group")))
        p.drawEllipse(body);
    else if (key == QLatin1String("OVL") || key == QLatin1String("NotOVL"))
        p.drawRect(body.adjusted(body.width() / 5, 0, -body.width() / 5, 0));
    else
        p.drawRoundedRect(body, m, m);
    return image;
}

} // namespace

void AddExplorerPictures(forms::ImageList& list, int size)
{
    for (const QString& key : ExplorerPictureKeys())
        list.add(key, draw(key, size));
}

QIcon ExplorerIcons::icon(const forms::ImageList* small, const forms::ImageList* large, const QString& key,
                          const QString& selectedKey)
{
    const std::pair<QString, QString> cacheKey{key, selectedKey};
    auto it = cache_.constFind(cacheKey);
    if (it != cache_.constEnd())
        return *it;
    QIcon icon;
    // A null list, an empty name or a key the list lacks adds nothing, so the icon is built from
    // the pictures that are found.
    auto addFrom = [&](const forms::ImageList* list, const QString& name, QIcon::Mode mode) {
        if (!list || name.isEmpty())
            return;
        if (const forms::ImageList::ListImage* image = list->find(name))
            icon.addPixmap(QPixmap::fromImage(image->picture), mode);
    };
    for (const forms::ImageList* list : {small, large}) {
        if (list == large && large == small)
            break;
        addFrom(list, key, QIcon::Normal);
        // With no separate selected picture, QIcon derives the selected look from the normal one.
        if (!selectedKey.isEmpty() && selectedKey != key)
            addFrom(list, selectedKey, QIcon::Selected);
    }
    // An icon that came out empty is kept as well, so a picture added to a list later shows only
    // after clear().
    cache_.insert(cacheKey, icon);
    return icon;
}

} // namespace manager
