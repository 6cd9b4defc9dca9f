/*
 * Builds a logo file from a template file and a list of text groups. Loading parses the template's
 * bytes into new groups. Writing reads the template from disk again and hands its bytes, with the
 * groups held at that moment, to the byte builder, so changes made to the groups in between reach
 * the output. Both paths share one size-limited reader.
 */
#include "manager/crawls/clsAnimTextManger.h"

#include "manager/model/FileNames.h"

#include "library/PathNames.h"
#include "manager/crawls/AnimTextFormat.h"
#include "platform/fs/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <optional>

namespace crawls {

namespace {

// The whole file, or nothing when it cannot be read or is too large for a template.
std::optional<QByteArray> readTemplate(const QString& path, QString* error)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The template %1 cannot be opened.").arg(path);
        return std::nullopt;
    }
    if (file.size() > clsAnimTextManger::MaxTemplateBytes) {
        *error = QStringLiteral("The template %1 is too large.").arg(path);
        return std::nullopt;
    }
    // Asks for one byte more than the limit, so a file that grew after the size check shows up as
    // too large instead of being cut short without notice.
    QByteArray bytes = file.read(clsAnimTextManger::MaxTemplateBytes + 1);
    if (bytes.size() > clsAnimTextManger::MaxTemplateBytes || file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("The template %1 cannot be read.").arg(path);
        return std::nullopt;
    }
    return bytes;
}

} // namespace

clsAnimTextGroupsPtr clsAnimTextManger::AnimTextGroups()
{
    if (!groups_)
        groups_ = std::make_shared<clsAnimTextGroups>();
    return groups_;
}

void clsAnimTextManger::LoadTemplate()
{
    // The new list is set before the read, so an unreadable template does not leave the groups of
    // an earlier one behind.
    groups_ = std::make_shared<clsAnimTextGroups>();
    QString error;
    if (const auto bytes = readTemplate(templeteFile_, &error))
        groups_ = readTemplateGroups(*bytes);
}

bool clsAnimTextManger::isSameFile(const QString& a, const QString& b)
{
    std::error_code ec;
    const std::filesystem::path pa = a.toStdString();
    const std::filesystem::path pb = b.toStdString();
    // Comparing the files themselves also catches a link or a second spelling of the path, which a
    // comparison of texts would take for two files.
    if (std::filesystem::exists(pa, ec) && std::filesystem::exists(pb, ec))
        return std::filesystem::equivalent(pa, pb, ec);
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

bool clsAnimTextManger::fail(const QString& reason)
{
    error_ = reason;
    return false;
}

bool clsAnimTextManger::WriteTextAnim()
{
    error_.clear();
    if (outputFile_.isEmpty())
        return fail(QStringLiteral("No file to write was given."));
    if (isSameFile(outputFile_, templeteFile_))
        return fail(QStringLiteral("The logo cannot be written over its own template."));
    // The reader puts its reason straight into error_, so a plain false is enough below.
    const auto templ = readTemplate(templeteFile_, &error_);
    if (!templ)
        return false;
    const auto bytes = animTextLogoBytes(*templ, *AnimTextGroups(),
                                         manager::clsFileSystemObject::FileBaseName(templeteFile_), &error_);
    if (!bytes)
        return false;
    QString error;
    if (!fs::writeFileAtomically(outputFile_, *bytes, &error))
        return fail(error);
    return true;
}

} // namespace crawls
