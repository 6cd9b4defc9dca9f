#pragma once
// The installed fonts, through fontconfig: the font folders, the family names, looking a face
// name up, and making a font file available to this process only.
//
// Every measurement of the system is taken at a fixed 96 pixels per inch, never the screen's.
#include <QObject>
#include <QString>
#include <QStringList>

namespace fonts {

// Pixels per inch of every device context of the system.
inline constexpr int kDpi = 96;

// The font folders that fontconfig reads: existing ones only, cleaned, sorted, and without the
// folders that lie inside another one of the list.
QStringList fontFolders();

// The family names of the installed fonts (each font's first family name), without repeats,
// sorted without regard to case: the names a font list offers.
QStringList installedFamilies();

// True when a font is known under exactly this name (case included), as a family name in any
// of its languages or as its full name. Fonts registered by addProcessFont count.
bool faceNameExists(const QString& faceName);

// One face of a font file.
struct FaceFile {
    QString path;
    int index = 0;  // face index inside the file
    QString family; // its first family name
    QString fullName;
    int weight = 400; // OpenType weight class
    bool italic = false;
    bool exact = false; // found by its own name rather than substituted
};

// The face a logical font of this face name, weight and italic flag gets: the closest style of a
// family of that name, else the font whose full name it is (both without regard to case), else
// the font fontconfig substitutes. path is empty only when no font is installed.
FaceFile matchFace(const QString& faceName, int weight = 400, bool italic = false);

// Makes a font file available to this process (never to other programs) until
// removeProcessFont. False when the file holds no font fontconfig can read.
bool addProcessFont(const QString& path);
// Undoes addProcessFont for the file. False when the file was not registered here.
bool removeProcessFont(const QString& path);

// Re-reads the font folders (fonts installed while the program runs).
void refreshFonts();

// Announces a change of the available fonts to everything in the process that listens.
class FontChangeNotifier : public QObject {
    Q_OBJECT
public:
    static FontChangeNotifier* instance();
    void broadcast() { emit fontChange(); }

signals:
    void fontChange();

private:
    FontChangeNotifier() = default;
};

} // namespace fonts
