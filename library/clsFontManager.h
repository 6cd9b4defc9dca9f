#pragma once
// The font catalogue: the fonts the programs offer for text logos, and the translation between
// a font's full name and its PostScript name.
//
// Plain mode lists the family names the system knows, each as its own full and PostScript name.
// Enhanced mode reads every TrueType file (extension TTF in any case) of the font folders and
// their subfolders, breadth first, folders and files in name order, each folder once (a folder
// reached again through a symbolic link is passed over). A file that cannot be read as a
// TrueType font is passed over and the scan goes on; the window stays painted during the scan.
#include "library/Enumerations.h"
#include "library/clsFonts.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvanetalun {

class clsFontManager {
public:
    static constexpr const char* ClassId = "{810DD951-FC63-4815-B169-65D76E7F32EF}";
    static constexpr const char* InterfaceId = "{1B7613A0-487A-42B6-8C9A-21491BBBC2A9}";

    clsFontManager();

    // The mode of the last RetrieveFontInfo or RetrieveFontInfoWhenRead.
    eEnhancedFonts EnhancedFont() const { return enhancedFont_; }
    // The catalogue, with the fonts a RetrieveFontInfoWhenRead left to add added first; a new
    // empty one is made first when none is held.
    clsFontsPtr Fonts();
    // Replaces the catalogue (none is allowed); fonts left to add are no longer added.
    void setFonts(const clsFontsPtr& value)
    {
        fonts_ = value;
        pending_.reset();
    }

    // Appends the fonts of the mode to the catalogue (which is not emptied first); any value
    // other than the two modes adds nothing. Error 6 when a serial number would pass 32767.
    void RetrieveFontInfo(eEnhancedFonts UseEnhancedFont);
    // RetrieveFontInfo for a program that may never read the catalogue: the mode is stored at
    // once, and the fonts are added the first time the catalogue is read (Fonts() or a look-up),
    // as RetrieveFontInfo adds them. An error there ends the adding, with the fonts added
    // before it kept, and is logged: the reader gets the catalogue as it stands. Callers: the
    // studio's start.
    void RetrieveFontInfoWhenRead(eEnhancedFonts UseEnhancedFont);
    // True while fonts a RetrieveFontInfoWhenRead left are still to be added.
    bool FontsPending() const { return pending_.has_value(); }

    // The full name of the first font with exactly this PostScript name; "Default Font" when
    // none has it or its full name is empty; empty text when no catalogue is held.
    QString FindFontNameFromPostscript(const QString& PostcriptName) const;
    // The PostScript name of the first font with exactly this full name; empty when none has it.
    QString FindPostscriptFromFontName(const QString& FontName) const;

    // The folders enhanced mode reads; empty (the default) for the system's font folders.
    void setFontFolders(const QStringList& folders) { folders_ = folders; }
    const QStringList& fontFolders() const { return folders_; }

    // The .TTF files that the last enhanced scans passed over because they could not be read.
    const QStringList& SkippedFontFiles() const { return skipped_; }

private:
    void addFont(clsFontInfoPtr font);
    void addScreenFonts();
    void addFontFiles();
    void addPending();

    clsFontsPtr fonts_;
    std::optional<eEnhancedFonts> pending_;
    eEnhancedFonts enhancedFont_ = eEnhancedFonts::tEnhancedFontsOff;
    QStringList folders_;
    QStringList skipped_;
};

using clsFontManagerPtr = std::shared_ptr<clsFontManager>;

} // namespace orvanetalun
