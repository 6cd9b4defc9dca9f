/*
 * Keeps pictures in a vector in the order added and finds them by a linear search; keys stay
 * unique because add and replace look for the key first.
 */
#include "platform/forms/ImageList.h"

#include <algorithm>

namespace forms {

bool ImageList::add(const QString& key, const QImage& picture, const QString& tag)
{
    if (exists(key))
        return false;
    images_.push_back({key, picture, tag});
    return true;
}

void ImageList::replace(const QString& key, const QImage& picture, const QString& tag)
{
    // Overwriting in place keeps the entry's position.
    for (auto& image : images_) {
        if (image.key == key) {
            image.picture = picture;
            image.tag = tag;
            return;
        }
    }
    images_.push_back({key, picture, tag});
}

bool ImageList::remove(const QString& key)
{
    const auto it = std::find_if(images_.begin(), images_.end(), [&](const ListImage& i) { return i.key == key; });
    if (it == images_.end())
        return false;
    images_.erase(it);
    return true;
}

const ImageList::ListImage* ImageList::find(const QString& key) const
{
    // The pointer leads into the vector: adding or removing an entry can leave it dangling.
    for (const auto& image : images_)
        if (image.key == key)
            return &image;
    return nullptr;
}

} // namespace forms
