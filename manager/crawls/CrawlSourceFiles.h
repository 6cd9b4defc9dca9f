#pragma once
// The crawl editor's "Open" and "Save" commands: the crawl text kept as a crawl logo (.ovl),
// rich text (.rtf) or plain Windows-1252 text (.txt), the kind chosen by the last three
// characters of the file name. The last folder, pattern and filter index are kept in the
// settings "Crawl/Load", "Crawl/Type" and "Crawl/Index".
#include "manager/crawls/CrawlLogo.h"
#include "manager/crawls/CrawlSend.h"

#include <QString>

namespace crawleditor {

// What the commands need of the window.
class CrawlSourceHost {
public:
    virtual ~CrawlSourceHost() = default;
    virtual QString EnterText() = 0;
    virtual void setEnterText(const QString& text) = 0;
    // Shows what a crawl logo holds in the controls.
    virtual void ShowCrawlLogo(const CrawlLogoContents& logo) = 0;
    virtual CrawlControls Controls() = 0;
    // The values gathered for a crawl logo, for the window's form state.
    virtual void KeepCrawlParameters(const CrawlParams&) {}
};

inline const QString kOpenCrawlFilter =
    QStringLiteral("OVL Files (*.ovl)|*.ovl|RTF Files (*.rtf)|*.rtf|Text files (*.txt)|*.txt|All files (*.*)|*.*");
inline const QString kSaveCrawlFilter =
    QStringLiteral("OVL Files (*.ovl)|*.ovl|RTF Files (*.rtf)|*.rtf|Text files (*.txt)|*.txt");

// The file kinds by the name's ending, compared without regard to case.
enum class CrawlFileKind { Unknown, CrawlLogo, RichText, PlainText };
CrawlFileKind CrawlFileKindOf(const QString& fileName);

// Reading and writing the text kinds; none or false with the message ("Error# n desc").
std::optional<QString> ReadCrawlTextFile(const QString& path, CrawlFileKind kind, QString* error);
bool WriteCrawlTextFile(const QString& path, CrawlFileKind kind, const QString& text, QString* error);

// The commands; every message is shown with the critical icon.
void OpenCrawlFile(CrawlSourceHost& host, const CrawlCommandSetup& setup, const QString& appDataFolder);
void SaveCrawlFile(CrawlSourceHost& host, const CrawlCommandSetup& setup, const QString& appDataFolder);

} // namespace crawleditor
