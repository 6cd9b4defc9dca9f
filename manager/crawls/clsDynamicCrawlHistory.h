#pragma once
// The local history of dynamic crawls, kept in an XML file:
//
//   <?xml version="1.0"?>
//   <DynamicCrawlHistoryData><Basic>
//     <Crawl><ID>100</ID><Group>News</Group><Text>...</Text></Crawl> ...
//   </Basic></DynamicCrawlHistoryData>
//
// written in UTF-8 with no whitespace between elements, through the atomic
// writer. Reading accepts any letter case in the names of the elements, takes
// the entries from the first "Basic" element, and reads files that are not
// UTF-8 as Windows-1252.
//
// Each object serves one read or one save. GetHistoryCrawls raises
// vb::VbError 1501 when the file cannot be read (1502 inside: an entry that
// cannot be read); the entries read before the failure stay in HistoryCrawls.
#include "manager/crawls/clsDynamicCrawls.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace xml {
class Document;
}

namespace crawls {

class clsDynamicCrawlHistory {
public:
    enum : int32_t { ErrHistoryRead = 1501, ErrHistoryEntry = 1502 };
    enum : int32_t { SaveCrawls = 1, SaveDefault = 2 };

    // The file name in the program's data folder.
    static inline const QString kFileName = QStringLiteral("DynamicCrawlHistory.xml");

    bool DirtyCrawlHistoryFlag() const { return dirty_; }
    void setDirtyCrawlHistoryFlag(bool value) { dirty_ = value; }

    // Mode 1 writes the crawls, mode 2 the default history of one crawl. True
    // when the file was written; on false (no crawls for mode 1, another mode,
    // a failed write) the previous file is as it was.
    bool SaveHistoryCrawls(clsDynamicCrawlsPtr crawls, int32_t mode);

    const clsDynamicCrawlsPtr& HistoryCrawls() const { return crawls_; }
    void setHistoryCrawls(clsDynamicCrawlsPtr value) { crawls_ = std::move(value); }

    void GetHistoryCrawls();
    // Reads the crawls from a history's bytes, as GetHistoryCrawls reads the file's.
    void GetHistoryCrawlsFrom(QByteArrayView bytes);

    // The bytes of the default history (one crawl), as mode 2 writes them.
    static QByteArray DefaultHistoryXML();

    const QString& HistoryFilename() const { return filename_; }
    void setHistoryFilename(const QString& value) { filename_ = value; }

    // Why the last save failed.
    const QString& errorString() const { return error_; }

private:
    QByteArray PrepareHistoryXML();
    void readCrawls(const xml::Document& doc);

    bool dirty_ = false;
    clsDynamicCrawlsPtr crawls_;
    QString filename_;
    QString error_;
};

} // namespace crawls
