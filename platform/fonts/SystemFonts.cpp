#include "platform/fonts/SystemFonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QSet>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace fonts {
namespace {

struct FontEntry {
    FaceFile face;
    int width = FC_WIDTH_NORMAL;
    QStringList families; // every family name, all languages
    QStringList fullNames;
};

QString fcString(FcPattern* p, const char* object, int n = 0)
{
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, n, &s) == FcResultMatch && s)
        return QString::fromUtf8(reinterpret_cast<const char*>(s));
    return QString();
}

QStringList fcStrings(FcPattern* p, const char* object)
{
    QStringList out;
    FcChar8* s = nullptr;
    for (int n = 0; FcPatternGetString(p, object, n, &s) == FcResultMatch; ++n) {
        if (s)
            out << QString::fromUtf8(reinterpret_cast<const char*>(s));
    }
    return out;
}

FaceFile faceFromPattern(FcPattern* p)
{
    FaceFile f;
    f.path = fcString(p, FC_FILE);
    int index = 0;
    if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch)
        f.index = index;
    f.family = fcString(p, FC_FAMILY);
    f.fullName = fcString(p, FC_FULLNAME);
    int weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(p, FC_WEIGHT, 0, &weight) == FcResultMatch)
        f.weight = FcWeightToOpenType(weight);
    int slant = FC_SLANT_ROMAN;
    if (FcPatternGetInteger(p, FC_SLANT, 0, &slant) == FcResultMatch)
        f.italic = slant != FC_SLANT_ROMAN;
    return f;
}

// What the process registered: path -> Qt font id (or -1 when registered with fontconfig only).
struct Registration {
    int qtId = -1;
    int count = 0;
};

class FontIndex {
public:
    std::mutex mutex;

    const std::vector<FontEntry>& entries()
    {
        if (!loaded_)
            load();
        return entries_;
    }
    const QSet<QString>& names()
    {
        if (!loaded_)
            load();
        return names_;
    }
    void invalidate()
    {
        loaded_ = false;
        entries_.clear();
        names_.clear();
    }

    QHash<QString, Registration> registered;

private:
    void load()
    {
        entries_.clear();
        names_.clear();
        FcPattern* all = FcPatternCreate();
        FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_FULLNAME, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                           static_cast<char*>(nullptr));
        FcFontSet* set = FcFontList(nullptr, all, os);
        if (set) {
            entries_.reserve(static_cast<std::size_t>(set->nfont));
            for (int i = 0; i < set->nfont; ++i) {
                FontEntry e;
                e.face = faceFromPattern(set->fonts[i]);
                e.face.exact = true;
                int width = FC_WIDTH_NORMAL;
                if (FcPatternGetInteger(set->fonts[i], FC_WIDTH, 0, &width) == FcResultMatch)
                    e.width = width;
                e.families = fcStrings(set->fonts[i], FC_FAMILY);
                e.fullNames = fcStrings(set->fonts[i], FC_FULLNAME);
                for (const QString& n : e.families)
                    names_.insert(n);
                for (const QString& n : e.fullNames)
                    names_.insert(n);
                entries_.push_back(std::move(e));
            }
            // A stable order, so that look-ups never depend on how fontconfig listed the fonts.
            std::sort(entries_.begin(), entries_.end(), [](const FontEntry& a, const FontEntry& b) {
                if (a.face.path != b.face.path)
                    return a.face.path < b.face.path;
                return a.face.index < b.face.index;
            });
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(os);
        FcPatternDestroy(all);
        loaded_ = true;
    }

    bool loaded_ = false;
    std::vector<FontEntry> entries_;
    QSet<QString> names_;
};

FontIndex& index()
{
    static FontIndex instance;
    return instance;
}

bool useQt()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Registers again, with fontconfig alone, what the process still holds.
void reAddFontconfigFonts(const QHash<QString, Registration>& registered)
{
    FcConfigAppFontClear(nullptr);
    for (auto it = registered.cbegin(); it != registered.cend(); ++it) {
        if (it->qtId < 0)
            FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(it.key().toUtf8().constData()));
    }
}

} // namespace

QStringList fontFolders()
{
    QStringList dirs;
    FcStrList* list = FcConfigGetFontDirs(nullptr);
    if (list) {
        while (FcChar8* d = FcStrListNext(list)) {
            const QString path = QDir::cleanPath(QString::fromUtf8(reinterpret_cast<const char*>(d)));
            if (QFileInfo(path).isDir() && !dirs.contains(path))
                dirs << path;
        }
        FcStrListDone(list);
    }
    std::sort(dirs.begin(), dirs.end());
    QStringList top;
    for (const QString& d : dirs) {
        const bool inside = std::any_of(top.cbegin(), top.cend(), [&](const QString& t) {
            return d.startsWith(t == QLatin1String("/") ? t : t + QLatin1Char('/'));
        });
        if (!inside)
            top << d;
    }
    return top;
}

QStringList installedFamilies()
{
    std::lock_guard lock(index().mutex);
    QSet<QString> seen;
    QStringList out;
    for (const FontEntry& e : index().entries()) {
        const QString& f = e.face.family;
        if (f.isEmpty())
            continue;
        const QString folded = f.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        out << f;
    }
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

bool faceNameExists(const QString& faceName)
{
    if (faceName.isEmpty())
        return false;
    std::lock_guard lock(index().mutex);
    return index().names().contains(faceName);
}

FaceFile matchFace(const QString& faceName, int weight, bool italic)
{
    {
        std::lock_guard lock(index().mutex);
        const auto& entries = index().entries();
        if (!faceName.isEmpty()) {
            const FontEntry* best = nullptr;
            int bestScore = 0;
            for (const FontEntry& e : entries) {
                const bool named = std::any_of(e.families.cbegin(), e.families.cend(), [&](const QString& n) {
                    return n.compare(faceName, Qt::CaseInsensitive) == 0;
                });
                if (!named)
                    continue;
                // Slant first, then weight, then the normal width.
                const int score = (e.face.italic != italic ? 100000 : 0) + 10 * std::abs(e.face.weight - weight)
                                  + std::abs(e.width - FC_WIDTH_NORMAL);
                if (!best || score < bestScore) {
                    best = &e;
                    bestScore = score;
                }
            }
            if (best)
                return best->face;
            for (const FontEntry& e : entries) {
                for (const QString& n : e.fullNames) {
                    if (n.compare(faceName, Qt::CaseInsensitive) == 0)
                        return e.face;
                }
            }
        }
    }

    // No font of that name: the one fontconfig substitutes.
    FaceFile result;
    FcPattern* pattern = FcPatternCreate();
    const QByteArray family = faceName.toUtf8();
    if (!family.isEmpty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &res);
    if (match) {
        result = faceFromPattern(match);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
}

bool addProcessFont(const QString& path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    std::lock_guard lock(index().mutex);
    auto& reg = index().registered;
    auto it = reg.find(file);
    if (it != reg.end()) {
        ++it->count;
        return true;
    }
    Registration r;
    r.count = 1;
    if (useQt()) {
        r.qtId = QFontDatabase::addApplicationFont(file);
        if (r.qtId < 0)
            return false;
    } else {
        int faces = 0;
        const QByteArray utf8 = file.toUtf8();
        FcPattern* probe = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(utf8.constData()), 0, nullptr, &faces);
        if (!probe)
            return false;
        FcPatternDestroy(probe);
        if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(utf8.constData())))
            return false;
    }
    reg.insert(file, r);
    index().invalidate();
    return true;
}

bool removeProcessFont(const QString& path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    std::lock_guard lock(index().mutex);
    auto& reg = index().registered;
    auto it = reg.find(file);
    if (it == reg.end())
        return false;
    if (--it->count > 0)
        return true;
    const Registration r = *it;
    reg.erase(it);
    if (r.qtId >= 0)
        QFontDatabase::removeApplicationFont(r.qtId);
    else
        reAddFontconfigFonts(reg);
    index().invalidate();
    return true;
}

void refreshFonts()
{
    std::lock_guard lock(index().mutex);
    FcInitBringUptoDate();
    index().invalidate();
}

FontChangeNotifier* FontChangeNotifier::instance()
{
    static FontChangeNotifier* notifier = new FontChangeNotifier;
    return notifier;
}

} // namespace fonts
