#pragma once
// The animation playlist file (".ova", magic "OVAP", version 1.0): the whole
// animation workspace, written as one image and read back field by field with
// every field checked against the file's length. A file is decoded into a
// workspace of its own and validated before the caller applies any of it.
#include "studio/model/StudioState.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace animation {

// Everything the playlist file holds.
struct PlaylistWorkspace {
    qint16 VideoStandard = 2;
    int gpi = 0;         // 0 none, 1 to 4 for A to D
    int quickSelect = 0; // 0 none, 1 to 10
    int fadeIn = 560;    // effect slider values
    int fadeOut = 560;
    int hold = 600;
    int maxIntens = 0; // percent
    std::vector<AnimSegment> segments{AnimSegment{AnimFrame{}}};
    std::vector<AnimSegmentAttr> attrs{AnimSegmentAttr{}};
    // Both lists with their placeholder entries (fill 0; key 0 and 1), which are not stored.
    std::vector<AnimFileEntry> fillFiles{AnimFileEntry{}};
    std::vector<AnimFileEntry> keyFiles{AnimFileEntry{}, AnimFileEntry{}};
    double logoTop = 0; // position of the current logo picture
    double logoLeft = 0;
};

// The reader's messages.
namespace playlistmsg {
inline const QString TooSmall = QStringLiteral("Not a Valid Animation Playlist, file to small.");
inline const QString BadId = QStringLiteral("Not a Valid Animation Playlist, ID number invalid.");
inline const QString BadVersion = QStringLiteral("Not a Valid Animation Playlist, Version or Rev not valid.");
inline const QString BadGpi = QStringLiteral("Invalid Animation Playlist, GPI Value not correct. Load aborted.");
inline const QString BadQuickSelect =
    QStringLiteral("Invalid Animation Playlist, Quick Select Value not correct. Load aborted.");
inline const QString BadStandard =
    QStringLiteral("Invalid Animation Playlist, Video Standard not correct. Load aborted.");
inline const QString BadSegments =
    QStringLiteral("Invalid Animation Playlist, Segment Values not correct. Load aborted.");
inline const QString BadFrames = QStringLiteral("Invalid Animation Playlist, Frame Values not correct. Load aborted.");
inline const QString BadPath = QStringLiteral("Invalid Animation Playlist, File Path not correct. Load aborted.");
} // namespace playlistmsg

// Error number of a value that does not fit its bytes.
inline constexpr int kPlaylistOverflow = 6;

// The model part of a workspace taken from the studio (segments, files, standard).
PlaylistWorkspace playlistWorkspaceOf(const StudioState& s);
// Puts the model part of a workspace into the studio; the other fields are the caller's.
void applyPlaylistWorkspace(StudioState& s, const PlaylistWorkspace& w);

// The file image; nothing when a value does not fit its bytes (an overflow).
std::optional<QByteArray> encodePlaylist(const PlaylistWorkspace& w);

struct PlaylistReadResult {
    bool ok = false;
    QString message;             // the refusal, in the reader's words
    PlaylistWorkspace workspace; // the decoded workspace when ok
};
// Decodes and validates a file image. placeholders gives the fill entry 0 and
// key entries 0 and 1 the decoded lists start with.
PlaylistReadResult decodePlaylist(QByteArrayView file, const PlaylistWorkspace& placeholders = {});

// Writes a file image through the atomic writer; a read-only file at path is
// replaced as well. On failure the previous file stays as it was and error
// says why.
bool writePlaylistFile(const QString& path, QByteArrayView image, QString* error = nullptr);

// Splits a stored path at its last "\" or "/" into a native folder ending in
// "/" and a file name; false when there is no separator or no name.
bool splitStoredPath(const QString& path, QString* folder, QString* fileName);

} // namespace animation
