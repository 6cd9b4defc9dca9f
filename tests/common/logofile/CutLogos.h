#pragma once
// Logos of every kind, whole and cut, from an independent writer of the format
// (make_cut_logos.py beside this header): cut at every section boundary, inside the
// placement block, at the end marker, in the pixel data, and audio logos at several
// lengths. The files are made once per version of the script, in a folder of the
// temporary directory that every test process shares.
#include "tests/support/ScriptFolder.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace cutlogos {

struct Case {
    QString path;
    QString name; // the file's name
    QString kind; // "still", "animation", "crawl", "animated text", "audio", ...
    bool whole = false;
    QString at; // where a cut ends
    qint64 size = 0;

    QByteArray bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::string trace() const
    {
        return (name + QStringLiteral(" (") + kind + QStringLiteral(", ") + at + u')').toStdString();
    }
};

inline QString script()
{
    return testsupport::dataPath(QStringLiteral("../common/logofile/make_cut_logos.py"));
}

// The folder of the files; empty when the script failed.
inline QString madeFolder()
{
    return testsupport::scriptFolder(script(), QStringLiteral("orvane-cut-logos-"));
}

inline std::vector<Case> cases()
{
    std::vector<Case> all;
    const QString folder = madeFolder();
    QFile list(QDir(folder).filePath(QStringLiteral("manifest.json")));
    if (folder.isEmpty() || !list.open(QIODevice::ReadOnly))
        return all;
    for (const QJsonValue v : QJsonDocument::fromJson(list.readAll()).array()) {
        const QJsonObject o = v.toObject();
        Case c;
        c.name = o.value(QStringLiteral("file")).toString();
        c.path = QDir(folder).filePath(c.name);
        c.kind = o.value(QStringLiteral("kind")).toString();
        c.whole = o.value(QStringLiteral("whole")).toBool();
        c.at = o.value(QStringLiteral("at")).toString();
        c.size = qint64(o.value(QStringLiteral("size")).toDouble());
        all.push_back(c);
    }
    return all;
}

// The cases of one kind of file, or where a cut ends (a part of `at`).
template <class Pred>
std::vector<Case> where(Pred pred)
{
    std::vector<Case> some;
    for (const Case& c : cases())
        if (pred(c))
            some.push_back(c);
    return some;
}

} // namespace cutlogos
