#pragma once
// Logos of every kind, whole and cut, from an independent writer of the format
// (make_cut_logos.py beside this header): cut at every section boundary, inside the
// placement block, at the end marker, in the pixel data, and audio logos at several
// lengths. The files are made once per version of the script, in a folder of the
// temporary directory that every test process shares.
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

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
    QFile file(script());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().left(16);
    const QString name = QStringLiteral("orvane-cut-logos-%1").arg(QLatin1String(hash));
    const QString folder = QDir::temp().filePath(name);
    const QString done = QDir(folder).filePath(QStringLiteral("made"));
    if (QFile::exists(done))
        return folder;
    // Made apart, then renamed into place: processes running at once each make their own,
    // and one of them wins.
    QTemporaryDir work(QDir::temp().filePath(name + QStringLiteral("-XXXXXX")));
    work.setAutoRemove(true);
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("/usr/bin/python3"), {script(), work.path()});
    if (!run.waitForFinished(600000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        qWarning("make_cut_logos.py failed: %s", run.readAll().constData());
        return {};
    }
    QFile marker(QDir(work.path()).filePath(QStringLiteral("made")));
    if (!marker.open(QIODevice::WriteOnly))
        return {};
    marker.close();
    if (QDir().rename(work.path(), folder))
        work.setAutoRemove(false);
    return QFile::exists(done) ? folder : QString();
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
