#pragma once
// An image list: pictures held under unique keys, each with a tag, in the order
// they were added. The views that show pictures (list and tree views) take them
// from here by key. Keys are compared exactly.
#include <QImage>
#include <QString>

#include <vector>

namespace forms {

class ImageList {
public:
    struct ListImage {
        QString key;
        QImage picture;
        QString tag;
    };

    // Appends a picture; false (and nothing added) when the key is already held.
    bool add(const QString& key, const QImage& picture, const QString& tag = QString());
    // Puts the picture under the key, in place of one the key already holds.
    void replace(const QString& key, const QImage& picture, const QString& tag = QString());
    bool remove(const QString& key);
    void clear() { images_.clear(); }

    bool exists(const QString& key) const { return find(key) != nullptr; }
    // The entry under the key; null when there is none.
    const ListImage* find(const QString& key) const;
    int count() const { return int(images_.size()); }
    const std::vector<ListImage>& images() const { return images_; }

private:
    std::vector<ListImage> images_;
};

} // namespace forms
