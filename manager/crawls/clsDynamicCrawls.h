#pragma once
// An ordered collection of shared dynamic crawl records, each optionally under
// a unique text key (compared without regard to case). Positions count from 1
// in the order of adding; an empty key means "no key".
//
// Errors are those of vb::Collection and reach the caller: a key already
// present -> 457, a position outside 1..Count -> 9, a key that is absent -> 5.
// ItemExists is the way to test first; it never raises.
#include "manager/crawls/clsDynamicCrawl.h"
#include "platform/vb/Collection.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace crawls {

class clsDynamicCrawls {
public:
    using Storage = vb::Collection<clsDynamicCrawlPtr>;
    using const_iterator = Storage::const_iterator;

    static std::shared_ptr<clsDynamicCrawls> create() { return std::make_shared<clsDynamicCrawls>(); }

    // Appends the crawl (under the key when it is not empty) and returns it.
    clsDynamicCrawlPtr Add(clsDynamicCrawlPtr crawl, const QString& key = QString())
    {
        items_.Add(crawl, key);
        return crawl;
    }

    clsDynamicCrawlPtr Item(int position) const { return items_.Item(position); }
    clsDynamicCrawlPtr Item(const QString& key) const { return items_.Item(key); }
    clsDynamicCrawlPtr Item(const char* key) const { return items_.Item(key); }

    int32_t Count() const { return items_.Count(); }
    // The key of the crawl at a position, as stored (empty when it has none).
    QString KeyAt(int position) const { return items_.KeyAt(position); }
    // Room for count keyed crawls in all (see vb::Collection::Reserve).
    void Reserve(int32_t count) { items_.Reserve(count); }

    void Remove(int position) { items_.Remove(position); }
    void Remove(const QString& key) { items_.Remove(key); }
    void Remove(const char* key) { items_.Remove(key); }

    // False for an empty key and for a key that is not present.
    bool ItemExists(const QString& key) const { return items_.Exists(key); }
    // Adds the crawl under the key unless a crawl is stored under it: then false, and nothing
    // changes (an empty key adds it without one). ItemExists and Add in one look-up.
    bool TryAdd(clsDynamicCrawlPtr crawl, const QString& key) { return items_.TryAdd(std::move(crawl), key); }

    // Enumeration in collection order (NewEnum).
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

private:
    Storage items_;
};

using clsDynamicCrawlsPtr = std::shared_ptr<clsDynamicCrawls>;

// The six-digit list key of a number: 5 -> "000005", -5 -> "-000005".
QString crawlKey(int32_t number);
// Whether key is crawlKey(number), made without a new text.
bool isCrawlKey(const QString& key, int32_t number);

} // namespace crawls
