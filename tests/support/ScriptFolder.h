#pragma once
// Files that a Python script of the tests makes (an independent writer of a format, outside
// tools' pictures), made once per version of the script in a folder of the temporary
// directory that every test process shares, named by the script's hash.
#include "tests/support/EventWait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// Runs `/usr/bin/python3 script <folder> args...` unless that folder is made already, and
// returns the folder; empty when the script failed. The folder is named prefix, the script's
// hash and suffix. It is made apart and renamed into place, so processes running at once
// each make their own and one of them wins.
inline QString scriptFolder(const QString& script, const QString& prefix, const QStringList& args = {},
                            const QString& suffix = {})
{
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().left(16);
    const QString name = prefix + QLatin1String(hash) + suffix;
    QString folder = QDir::temp().filePath(name);
    const QString done = QDir(folder).filePath(QStringLiteral("made"));
    if (QFile::exists(done))
        return folder;
    QTemporaryDir work(QDir::temp().filePath(name + QStringLiteral("-XXXXXX")));
    work.setAutoRemove(true);
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("/usr/bin/python3"), QStringList{script, work.path()} + args);
    // Long only for a broken run: the large pictures take a while under a busy machine.
    if (!run.waitForFinished(10 * kEventWaitMs) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(QFileInfo(script).fileName()), run.readAll().constData());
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

} // namespace testsupport
