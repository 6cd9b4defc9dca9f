/*
 * Builds small logo files in memory, so that a test knows the place of each byte. The pieces nest:
 * records go into a group's data, that data into a tagged section, and the sections between an
 * eight-byte header and eight zero bytes. A test can damage or cut a piece before it is wrapped in
 * the next one. Numbers are big-endian.
 */
#pragma once
// Template logos for the animated-text tests: built here byte by byte, or by the Python
// script tests/data/animtext/make_template.py, never by the writer under test.
#include "platform/fs/ByteWriter.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>

#include <cstdint>

namespace animtextfixtures {

// The head takes 44 bytes: the name in 0 to 31, size at 32, justification at 34, H at 36, V at 38,
// the text's length at 40, FF FF at 42. Zeros then fill the text up to a multiple of four, so
// "abc" gives 44 + 3 + 1 = 48 bytes.
inline QByteArray record(const QByteArray& text, const QByteArray& font = "Arial", int16_t size = 18, int16_t just = 0,
                         int16_t h = 253, int16_t v = 64)
{
    fs::ByteWriter w;
    QByteArray name = font;
    name.resize(32, '\0');
    w.bytes(name).i16be(size).i16be(just).i16be(h).i16be(v).u16be(uint16_t(text.size())).u16be(0xFFFF);
    w.bytes(text).zeros((4 - text.size() % 4) % 4);
    return w.take();
}

inline QByteArray groupData(const QList<QByteArray>& records, const QByteArray& trailing = {})
{
    fs::ByteWriter w;
    w.u16be(uint16_t(records.size())).u16be(0xFFFF);
    for (const auto& r : records)
        w.bytes(r);
    w.bytes(trailing);
    return w.take();
}

inline QByteArray section(const char* tag, const QByteArray& body, int pad = 0)
{
    fs::ByteWriter w;
    // The length field counts the body alone; the pad bytes lie behind it, outside the count.
    w.bytes(QByteArrayView(tag, 4)).u32be(uint32_t(body.size())).bytes(body).zeros(pad);
    return w.take();
}

inline QByteArray header()
{
    return QByteArray("OVL\x1a\x00\x02\x00\x01", 8);
}

// Header, the sections, eight zero bytes.
inline QByteArray templateFile(const QByteArray& sections)
{
    return header() + sections + QByteArray(8, '\0');
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Runs make_template.py KIND PATH; false when it failed.
inline bool pythonTemplate(const QString& kind, const QString& path)
{
    const QString script = testsupport::dataPath(QStringLiteral("animtext/make_template.py"));
    QProcess p;
    p.start(testpeers::pythonPath(), {script, kind, path});
    return p.waitForFinished(testsupport::kEventWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace animtextfixtures
