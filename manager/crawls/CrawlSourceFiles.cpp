/*
 * Opens and saves the crawl editor's text through a file dialog, as a crawl logo, rich text or
 * plain text. Both commands take the same path: the dialog proposes the remembered folder and
 * pattern, the ending of the chosen name picks the kind, the content moves between file and window
 * through the host, and the folder and kind are then remembered for the next dialog. The text
 * reader and writer know nothing of the window: they hand back a message, which the commands show.
 */
#include "manager/crawls/CrawlSourceFiles.h"

#include "library/SettingsAccess.h"
#include "manager/crawls/CrawlTextBytes.h"
#include "manager/crawls/RtfText.h"
#include "platform/charset/Charset.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/MsgBox.h"
#include "platform/fs/AtomicFile.h"
#include "platform/vb/Vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace crawleditor {

namespace {

const QString kSection = QStringLiteral("Crawl");

// Run-time error numbers of the messages.
constexpr int kErrFileNotFound = 53;
// Covers a file that cannot be opened, one that is too large, and a failed write.
constexpr int kErrFileAccess = 75;
constexpr int kErrInvalidFormat = 321;

// A crawl text far beyond anything a unit can crawl.
constexpr qint64 kLargestTextFile = 16 * 1024 * 1024;

// The description is filled in last, so a marker such as %1 inside a file name stays as it is.
// Number 53 with "File not found: a.txt" gives "Error# 53 File not found: a.txt".
QString errorMessage(int number, const QString& description)
{
    return QStringLiteral("Error# %1 %2").arg(number).arg(description);
}

void critical(const QString& text)
{
    forms::MsgBox(text, forms::vbOKOnly | forms::vbCritical);
}

QString setting(const CrawlCommandSetup& setup, const QString& key, const QString& fallback)
{
    return orvanetalun::readSetting(setup.settings, kSection, key, fallback);
}

// Load, Type and Index after a file of this kind.
void remember(const CrawlCommandSetup& setup, const QString& path, CrawlFileKind kind)
{
    // Index counts the entries of the dialog's filter string from 1, so this table and the order
    // in kOpenCrawlFilter and kSaveCrawlFilter must change together.
    static const struct {
        CrawlFileKind kind;
        const char* type;
        const char* index;
    } kinds[] = {{CrawlFileKind::CrawlLogo, "*.ovl", "1"},
                 {CrawlFileKind::RichText, "*.rtf", "2"},
                 {CrawlFileKind::PlainText, "*.txt", "3"}};
    // Unknown has no row, so it stores nothing. A file news.rtf stores its folder as Load, *.rtf
    // as Type and 2 as Index.
    for (const auto& k : kinds)
        if (k.kind == kind) {
            orvanetalun::writeSetting(setup.settings, kSection, QStringLiteral("Load"),
                                      QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
            orvanetalun::writeSetting(setup.settings, kSection, QStringLiteral("Type"), QString::fromLatin1(k.type));
            orvanetalun::writeSetting(setup.settings, kSection, QStringLiteral("Index"), QString::fromLatin1(k.index));
        }
}

// Shows the dialog; the chosen path, or empty when it was cancelled or gave the proposal back.
QString choose(bool save, const CrawlCommandSetup& setup, const QString& appDataFolder)
{
    const QString folder = setting(setup, QStringLiteral("Load"), appDataFolder);
    const QString pattern = setting(setup, QStringLiteral("Type"), QStringLiteral("*.ovl"));
    forms::CommonDialog cd;
    cd.setFilter(save ? kSaveCrawlFilter : kOpenCrawlFilter);
    cd.setFlags(save ? forms::cdlOFNHideReadOnly | forms::cdlOFNOverwritePrompt : forms::cdlOFNHideReadOnly);
    cd.setFilterIndex(int(vb::Val(setting(setup, QStringLiteral("Index"), QStringLiteral("1")))));
    const QString proposal = QDir(folder).filePath(pattern);
    cd.setFileName(proposal);
    cd.setDialogTitle(save ? QStringLiteral("Save File") : QStringLiteral("Open File"));
    if (save)
        cd.showSave();
    else
        cd.showOpen();
    const QString chosen = cd.fileName();
    return chosen == proposal ? QString() : chosen;
}

} // namespace

CrawlFileKind CrawlFileKindOf(const QString& fileName)
{
    // No dot is needed: news.Rtf gives RTF, and a file named just ovl counts as a crawl logo. A
    // name shorter than three characters is compared whole and ends up Unknown.
    const QString ending = fileName.right(3).toUpper();
    if (ending == QStringLiteral("OVL"))
        return CrawlFileKind::CrawlLogo;
    if (ending == QStringLiteral("RTF"))
        return CrawlFileKind::RichText;
    if (ending == QStringLiteral("TXT"))
        return CrawlFileKind::PlainText;
    return CrawlFileKind::Unknown;
}

std::optional<QString> ReadCrawlTextFile(const QString& path, CrawlFileKind kind, QString* error)
{
    const auto fail = [&](int number, const QString& description) -> std::optional<QString> {
        if (error)
            *error = errorMessage(number, description);
        return std::nullopt;
    };
    QFile f(path);
    if (!f.exists())
        return fail(kErrFileNotFound, QStringLiteral("File not found: %1").arg(QDir::toNativeSeparators(path)));
    if (!f.open(QIODevice::ReadOnly))
        return fail(kErrFileAccess, f.errorString());
    // Checked before readAll, so an oversized file is not loaded; exactly 16 MiB still passes.
    if (f.size() > kLargestTextFile)
        return fail(kErrFileAccess, QStringLiteral("The file is too large for a crawl text."));
    const QByteArray bytes = f.readAll();
    if (kind == CrawlFileKind::PlainText)
        return charset::fromAnsi(bytes);
    // Every kind other than PlainText is read as rich text here, so callers must sort out Unknown
    // and CrawlLogo first.
    QString reason;
    std::optional<QString> text = RtfToPlainText(bytes, &reason);
    if (!text)
        return fail(kErrInvalidFormat, reason);
    return text;
}

bool WriteCrawlTextFile(const QString& path, CrawlFileKind kind, const QString& text, QString* error)
{
    QByteArray bytes;
    if (kind == CrawlFileKind::RichText) {
        bytes = PlainTextToRtf(text);
    } else {
        // Tested before the file is touched, so text that Windows-1252 cannot hold leaves an
        // existing file unchanged. Rich text skips this test.
        const QString problem = CrawlTextProblem(text);
        if (!problem.isEmpty()) {
            if (error)
                *error = problem;
            return false;
        }
        bytes = charset::toAnsi(text);
    }
    QString reason;
    if (fs::writeFileAtomically(path, bytes, &reason))
        return true;
    if (error)
        *error = errorMessage(kErrFileAccess, reason);
    return false;
}

void OpenCrawlFile(CrawlSourceHost& host, const CrawlCommandSetup& setup, const QString& appDataFolder)
{
    const QString path = choose(false, setup, appDataFolder);
    if (path.isEmpty())
        return;
    const CrawlFileKind kind = CrawlFileKindOf(path);
    QString error;
    switch (kind) {
    // Returns rather than breaks, so the remembered folder and kind stay as they were; a text that
    // fails to read does the same.
    case CrawlFileKind::Unknown: critical(QStringLiteral("File Extension not Recognized")); return;
    case CrawlFileKind::RichText:
    case CrawlFileKind::PlainText: {
        const std::optional<QString> text = ReadCrawlTextFile(path, kind, &error);
        if (!text) {
            critical(error);
            return;
        }
        host.setEnterText(*text);
        break;
    }
    case CrawlFileKind::CrawlLogo: {
        const CrawlLogoRead read = ReadCrawlLogoFile(path);
        if (read.status == CrawlLogoRead::Status::Read)
            host.ShowCrawlLogo(read.contents);
        else
            critical(read.error);
        break;
    }
    }
    remember(setup, path, kind);
}

void SaveCrawlFile(CrawlSourceHost& host, const CrawlCommandSetup& setup, const QString& appDataFolder)
{
    const QString path = choose(true, setup, appDataFolder);
    if (path.isEmpty())
        return;
    const CrawlFileKind kind = CrawlFileKindOf(path);
    if (kind == CrawlFileKind::Unknown) {
        critical(QStringLiteral("File Extension not Recognized"));
        return;
    }
    if (kind == CrawlFileKind::CrawlLogo) {
        const CrawlCommandResult r = SaveCrawlLogoAs(path, host.Controls(), setup);
        // Comes before the look at the outcome, so parameters gathered for a logo that then could
        // not be written still reach the window.
        if (r.params)
            host.KeepCrawlParameters(*r.params);
        if (r.outcome == CrawlCommandResult::Outcome::Refused) {
            critical(r.message);
            return;
        }
    } else {
        QString error;
        if (!WriteCrawlTextFile(path, kind, host.EnterText(), &error)) {
            critical(error);
            return;
        }
    }
    remember(setup, path, kind);
}

} // namespace crawleditor
