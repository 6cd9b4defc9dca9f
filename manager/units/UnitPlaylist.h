#pragma once
// The unit playlist file: 56 bytes that pair one logo file with one wave file
// on a unit. "OKP" 0x1A, 1 and 1 (16-bit big-endian), "SNLA", 32 (32-bit
// big-endian, the size of the two name fields), the logo and the wave name in
// 16-byte fields (ANSI, zero-filled, no terminator when full) and 8 zero bytes.
#include <QByteArray>
#include <QString>

namespace manager {

inline constexpr int kPlaylistFileSize = 56;
inline constexpr int kPlaylistNameField = 16;

// The file's bytes. Names longer than the field are cut to it and characters outside the
// ANSI code page become "?"; callers refuse such names first (PlaylistFilesProblem).
QByteArray UnitPlaylistBytes(const QString& logoName, const QString& waveName);

// Why a typed playlist name cannot name the file, in the window's words; empty when it can.
// The name must be a plain file name: no "/", "\" or control characters, not "." or "..",
// and every character in the ANSI code page. Blanks around it are kept.
QString PlaylistNameProblem(const QString& name);

// Why the chosen logo and wave names do not fit their fields (a character outside the ANSI
// code page, named, or more than 16 bytes); empty when they do.
QString PlaylistFilesProblem(const QString& logoName, const QString& waveName);

// Writes the playlist file at path, replacing any file there, through the atomic
// writer, then pads its end (logofile::padFileToMultipleOf8, a no-op for 56 bytes). False with a reason when it failed
// or PlaylistFilesProblem refuses the names; the previous file is then as it was.
bool WriteUnitPlaylist(const QString& path, const QString& logoName, const QString& waveName, QString* error = nullptr);

} // namespace manager
