#pragma once
// The picture table: pictures written by tools from outside the project
// (make_pictures.py beside this header), each with what the studio must make
// of it and, for those it takes, the pixels an independent decoder or the
// source gives. The table is made once per version of the script, in a folder
// of the temporary directory that every test process shares.
#include "studio/imaging/ImageDecoder.h"
#include "tests/support/ScriptFolder.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

namespace picturetable {

struct Case {
    QString file; // a path
    bool taken = false;
    bool tooLarge = false;    // refused for its size
    bool unsupported = false; // refused as a layout not taken
    bool colourSpace = false; // refused as a colour space not taken
    QString note;
};

// Pixels expected: RGBA, top row first.
struct Expected {
    int width = 0, height = 0;
    bool alpha = false;
    QByteArray rgba;
    std::uint8_t red(int x, int y) const { return std::uint8_t(rgba[4 * (y * width + x)]); }
    std::uint8_t green(int x, int y) const { return std::uint8_t(rgba[4 * (y * width + x) + 1]); }
    std::uint8_t blue(int x, int y) const { return std::uint8_t(rgba[4 * (y * width + x) + 2]); }
    std::uint8_t alphaAt(int x, int y) const { return std::uint8_t(rgba[4 * (y * width + x) + 3]); }
};

// The message a refused picture of the table shows.
inline QString refusalText(const Case& c)
{
    if (c.tooLarge)
        return QStringLiteral("The picture is too large: 8193 x 4096 pixels; the largest taken is 8192 x 4096 pixels");
    if (c.unsupported)
        return QStringLiteral("Only 24 and 32 Bit Color Bitmaps Supported, Contact Orvane for an Update");
    if (c.colourSpace)
        return QStringLiteral("CIE L*a*b* Color Bitmaps not Supported, Contact Orvane for an Update");
    return QStringLiteral("Not a Valid Graphics, or File Corrupt");
}

inline QString script()
{
    return testsupport::dataPath(QStringLiteral("../studio/imaging/make_pictures.py"));
}

// Runs the script into a folder named by its hash unless that folder is made;
// an empty string when it fails. `hostile` makes the large hostile files.
inline QString madeFolder(bool hostile = false)
{
    return testsupport::scriptFolder(script(), QStringLiteral("orvane-pictures-"),
                                     hostile ? QStringList{QStringLiteral("--hostile")} : QStringList{},
                                     hostile ? QStringLiteral("-hostile") : QString());
}

inline std::vector<Case> cases()
{
    std::vector<Case> all;
    const QString folder = madeFolder();
    QFile list(QDir(folder).filePath(QStringLiteral("cases.tsv")));
    if (folder.isEmpty() || !list.open(QIODevice::ReadOnly))
        return all;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() == 3)
            all.push_back({QDir(folder).filePath(QString::fromUtf8(f[0])), f[1] == "pixels", f[1] == "toolarge",
                           f[1] == "unsupported", f[1] == "colourspace", QString::fromUtf8(f[2])});
    }
    return all;
}

// Pictures of a few MB, one of each format, for cutting while they are read.
inline QStringList largePictures()
{
    QStringList all;
    const QString folder = madeFolder();
    QFile list(QDir(folder).filePath(QStringLiteral("large.tsv")));
    if (folder.isEmpty() || !list.open(QIODevice::ReadOnly))
        return all;
    for (const QByteArray& line : list.readAll().split('\n'))
        if (!line.isEmpty())
            all << QDir(folder).filePath(QString::fromUtf8(line));
    return all;
}

// Cuts a copy of a picture to half its size from another process (truncate)
// once the decoder has read its first piece, while the scope lives.
class CutWhileRead {
public:
    // The copy, in `dir`, that is cut.
    CutWhileRead(const QString& picture, const QString& dir)
        : copy_(QDir(dir).filePath(QStringLiteral("cut-") + QFileInfo(picture).fileName()))
    {
        QFile::remove(copy_);
        QFile::copy(picture, copy_);
        imaging::setPictureReadHook([this](qint64 done, qint64 size) {
            if (done == 0 || cuts_ > 0)
                return;
            ++cuts_;
            QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QString::number(size / 2), copy_});
        });
    }
    ~CutWhileRead() { imaging::setPictureReadHook({}); }
    CutWhileRead(const CutWhileRead&) = delete;
    CutWhileRead& operator=(const CutWhileRead&) = delete;

    QString path() const { return copy_; }
    int cuts() const { return cuts_; }

private:
    QString copy_;
    int cuts_ = 0;
};

inline Expected expected(const QString& file)
{
    Expected e;
    QFile f(file + QStringLiteral(".expect"));
    if (!f.open(QIODevice::ReadOnly))
        return e;
    const QList<QByteArray> head = f.readLine().trimmed().split(' ');
    if (head.size() != 3)
        return e;
    e.width = head[0].toInt();
    e.height = head[1].toInt();
    e.alpha = head[2] == "1";
    e.rgba = f.readAll();
    if (e.rgba.size() != qsizetype(e.width) * e.height * 4)
        return {};
    return e;
}

} // namespace picturetable
