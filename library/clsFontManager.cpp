#include "library/clsFontManager.h"

#include "library/LibraryLogging.h"
#include "library/PathNames.h"
#include "library/clsFontPreview.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/forms/DoEvents.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <set>
#include <utility>

namespace orvanetalun {
namespace {

const QString kDefaultFont = QStringLiteral("Default Font");

QString withSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The entries of a folder of one kind, in code-point order of their names (the same on every
// system, whatever its locale).
QStringList sortedEntries(const QString& folder, QDir::Filters filter)
{
    QStringList names = QDir(folder).entryList(filter | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

clsFontManager::clsFontManager() : fonts_(std::make_shared<clsFonts>()) {}

clsFontsPtr clsFontManager::Fonts()
{
    addPending();
    if (!fonts_)
        fonts_ = std::make_shared<clsFonts>();
    return fonts_;
}

void clsFontManager::RetrieveFontInfo(eEnhancedFonts UseEnhancedFont)
{
    addPending();
    enhancedFont_ = UseEnhancedFont;
    if (UseEnhancedFont == eEnhancedFonts::tEnhancedFontsOff)
        addScreenFonts();
    else if (UseEnhancedFont == eEnhancedFonts::tEnhancedFontsOn)
        addFontFiles();
}

void clsFontManager::RetrieveFontInfoWhenRead(eEnhancedFonts UseEnhancedFont)
{
    addPending();
    enhancedFont_ = UseEnhancedFont;
    pending_ = UseEnhancedFont;
}

void clsFontManager::addPending()
{
    if (!pending_)
        return;
    const eEnhancedFonts mode = *std::exchange(pending_, std::nullopt);
    const eEnhancedFonts stored = enhancedFont_;
    try {
        RetrieveFontInfo(mode);
    } catch (const vb::VbError& e) {
        qCDebug(lcLibrary) << "clsFontManager: the fonts left to add ended at error" << e.number() << e.description();
    } catch (const std::exception& e) {
        qCDebug(lcLibrary) << "clsFontManager: the fonts left to add ended:" << e.what();
    }
    enhancedFont_ = stored;
}

void clsFontManager::addFont(clsFontInfoPtr font)
{
    clsFontsPtr catalogue = Fonts();
    const int16_t serial = vb::CInt(double(catalogue->Count()) + 1);
    font->setSerialNumber(serial);
    catalogue->Add(font, QStringLiteral("FONT") + vb::Format(serial, QStringLiteral("00000")));
}

void clsFontManager::addScreenFonts()
{
    for (const QString& name : fonts::installedFamilies()) {
        if (name.isEmpty())
            continue;
        auto font = clsFontInfo::create();
        font->setFullName(name);
        font->setPostscriptName(name);
        addFont(std::move(font));
    }
}

void clsFontManager::addFontFiles()
{
    skipped_.clear();
    const QStringList roots = folders_.isEmpty() ? fonts::fontFolders() : folders_;

    std::deque<QString> pending;
    for (const QString& root : roots) {
        if (!root.isEmpty() && QDir(root).exists())
            pending.push_back(withSeparator(toNativeSeparators(root)));
    }

    std::set<std::pair<dev_t, ino_t>> visited;
    while (!pending.empty()) {
        const QString folder = pending.front();
        pending.pop_front();

        struct stat st {};
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (!visited.insert({st.st_dev, st.st_ino}).second)
            continue; // seen before, under this or another name

        for (const QString& sub : sortedEntries(folder, QDir::Dirs))
            pending.push_back(folder + sub + QLatin1Char('/'));

        for (const QString& name : sortedEntries(folder, QDir::Files)) {
            if (extensionOf(name).toUpper() == QLatin1String("TTF")) {
                const QString path = folder + name;
                QString fullName;
                QString postscriptName;
                bool readable = false;
                {
                    clsFontPreview reader;
                    try {
                        reader.setFontFile(path);
                        fullName = reader.FullName();
                        postscriptName = reader.PostscriptName();
                        readable = reader.ValidTrueTypeFile() && !(fullName.isEmpty() && postscriptName.isEmpty());
                    } catch (const vb::VbError& e) {
                        qCDebug(lcLibrary) << "clsFontManager::addFontFiles failed:" << e.what();
                        readable = false;
                    }
                }
                if (readable) {
                    auto font = clsFontInfo::create();
                    font->setFileName(name);
                    font->setFilePath(folder);
                    font->setFullName(fullName);
                    font->setPostscriptName(postscriptName);
                    addFont(std::move(font));
                } else {
                    skipped_ << path;
                }
            }
            forms::DoEvents();
        }
    }
}

QString clsFontManager::FindFontNameFromPostscript(const QString& PostcriptName) const
{
    // A look-up reads the catalogue: what is left to add comes first.
    const_cast<clsFontManager*>(this)->addPending();
    if (!fonts_)
        return QString();
    for (const clsFontInfoPtr& font : *fonts_) {
        if (font->PostscriptName() == PostcriptName)
            return font->FullName().isEmpty() ? kDefaultFont : font->FullName();
    }
    return kDefaultFont;
}

QString clsFontManager::FindPostscriptFromFontName(const QString& FontName) const
{
    // A look-up reads the catalogue: what is left to add comes first.
    const_cast<clsFontManager*>(this)->addPending();
    if (!fonts_)
        return QString();
    for (const clsFontInfoPtr& font : *fonts_) {
        if (font->FullName() == FontName)
            return font->PostscriptName();
    }
    return QString();
}

} // namespace orvanetalun
