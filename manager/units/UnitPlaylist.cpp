/*
 * Checks names for the unit playlist file, builds its bytes and writes it. Writing runs in a fixed
 * order: the names are checked, the whole file is built in memory, then it is written and padded.
 * The check has to come first because the byte builder cuts or replaces what does not fit without
 * reporting it.
 */
#include "manager/units/UnitPlaylist.h"

#include "common/logofile/LogoEncoding.h"
#include "platform/charset/Charset.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/ByteWriter.h"

namespace manager {

namespace {

void nameField(fs::ByteWriter& w, const QString& name)
{
    // Cutting to the field size first keeps the zero count below from going negative: an 8-byte
    // name is followed by 8 zeros, a 16-byte name by none.
    const QByteArray bytes = charset::toAnsi(name).left(kPlaylistNameField);
    w.bytes(bytes);
    w.zeros(kPlaylistNameField - bytes.size());
}

} // namespace

QByteArray UnitPlaylistBytes(const QString& logoName, const QString& waveName)
{
    fs::ByteWriter w;
    // The explicit length keeps the literal's terminating zero out of the file.
    w.bytes(QByteArrayView("OKP\x1a", 4));
    w.u16be(1);
    w.u16be(1);
    w.bytes(QByteArrayView("SNLA", 4));
    w.u32be(2 * kPlaylistNameField);
    nameField(w, logoName);
    nameField(w, waveName);
    w.zeros(8);
    return w.take();
}

// Trimming serves only the dot comparison, so " .. " is refused as well; the other tests look at
// the name as typed.
QString PlaylistNameProblem(const QString& name)
{
    const QString trimmed = name.trimmed();
    bool plain = trimmed != QLatin1String(".") && trimmed != QLatin1String("..") && charset::isAnsi(name);
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            plain = false;
    }
    return plain ? QString()
                 : QStringLiteral("The playlist name must be a plain file name, without \"/\", \"\\\" or "
                                  "control characters.");
}

QString PlaylistFilesProblem(const QString& logoName, const QString& waveName)
{
    auto problem = [](const QString& kind, const QString& name) {
        // Going by code points rather than UTF-16 units keeps a surrogate pair together, so the
        // message can show the whole character.
        for (const char32_t ch : name.toUcs4()) {
            unsigned char byte = 0;
            if (!charset::fromUnicode(ch, &byte))
                return QStringLiteral("The %1 file name \"%2\" holds \"%3\", a character a playlist cannot hold.")
                    .arg(kind, name, QString::fromUcs4(&ch, 1));
        }
        // The size is counted in ANSI bytes, the unit of the field: 16 fit exactly, 17 are
        // refused.
        if (charset::toAnsi(name).size() > kPlaylistNameField)
            return QStringLiteral("The %1 file name \"%2\" is longer than %3 characters, which a playlist cannot hold.")
                .arg(kind, name, QString::number(kPlaylistNameField));
        return QString();
    };
    // The wave name is looked at only when the logo name fits, so one reason is given at a time.
    QString reason = problem(QStringLiteral("logo"), logoName);
    if (reason.isEmpty())
        reason = problem(QStringLiteral("wave"), waveName);
    return reason;
}

bool WriteUnitPlaylist(const QString& path, const QString& logoName, const QString& waveName, QString* error)
{
    if (const QString reason = PlaylistFilesProblem(logoName, waveName); !reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    if (!fs::writeFileAtomically(path, UnitPlaylistBytes(logoName, waveName), error))
        return false;
    return logofile::padFileToMultipleOf8(path, error);
}

} // namespace manager
