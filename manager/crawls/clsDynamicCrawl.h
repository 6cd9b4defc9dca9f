#pragma once
// One dynamic crawl: a short message a unit scrolls on air, kept there under a
// number (ID) and a group name. Records are shared: several collections may
// hold the same one, so they travel as std::shared_ptr.
//
// Property style: Name() reads, setName(value) writes; every setter stores its
// value unchanged.
#include <QString>

#include <cstdint>
#include <memory>

namespace crawls {

class clsDynamicCrawl {
public:
    static std::shared_ptr<clsDynamicCrawl> create() { return std::make_shared<clsDynamicCrawl>(); }
    static std::shared_ptr<clsDynamicCrawl> create(int16_t id, const QString& group, const QString& text)
    {
        auto c = create();
        c->setID(id);
        c->setCrawlGroup(group);
        c->setCrawlText(text);
        return c;
    }

    // Key of the row that shows the record in a list; set by the list classes.
    const QString& InListKey() const { return inListKey_; }
    void setInListKey(const QString& value) { inListKey_ = value; }

    const QString& CrawlText() const { return crawlText_; }
    void setCrawlText(const QString& value) { crawlText_ = value; }

    const QString& CrawlGroup() const { return crawlGroup_; }
    void setCrawlGroup(const QString& value) { crawlGroup_ = value; }

    int16_t ID() const { return id_; }
    void setID(int16_t value) { id_ = value; }

private:
    QString inListKey_;
    QString crawlText_;
    QString crawlGroup_;
    int16_t id_ = 0;
};

using clsDynamicCrawlPtr = std::shared_ptr<clsDynamicCrawl>;

} // namespace crawls
