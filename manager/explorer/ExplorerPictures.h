#pragma once
// Pictures of the explorer's views: icons made from image lists by key, and a set of drawn
// pictures under the keys the tree and the lists use.
#include "platform/forms/ImageList.h"

#include <QHash>
#include <QIcon>
#include <QSize>
#include <QString>

#include <utility>

namespace manager {

// The picture keys the explorer's tree and lists show.
QStringList ExplorerPictureKeys();
// Adds a drawn picture of size × size pixels for each key of ExplorerPictureKeys().
void AddExplorerPictures(forms::ImageList& list, int size);

// Icons built from image lists by key, kept until the lists change.
class ExplorerIcons {
public:
    // The icon with the picture of key from each list (small and large sizes), and the
    // picture of selectedKey for the selected state when it differs. Empty when no list
    // holds the key.
    QIcon icon(const forms::ImageList* small, const forms::ImageList* large, const QString& key,
               const QString& selectedKey = QString());
    void clear() { cache_.clear(); }

private:
    // By picture and selected picture: a look-up makes no text of its own.
    QHash<std::pair<QString, QString>, QIcon> cache_;
};

} // namespace manager
