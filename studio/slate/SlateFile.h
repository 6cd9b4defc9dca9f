#pragma once
// The slate file (.ovv): a 22-byte header ("OVSL", version 1, revision 66,
// standard, canvas background, GPI letter, quick-select slot, effects) and one
// record per object; files without the magic are read as the older headerless
// layout of text records with twips coordinates.
//
// The codec is pure: it turns a slate into bytes and bytes into a slate that
// the caller installs only when the read is usable.
#include "studio/model/SlateObject.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace slatefile {

inline constexpr int kVersion = 1;
inline constexpr int kRevision = 66;
inline constexpr qsizetype kMinimumSize = 29;
inline constexpr qint64 kMaxString = 64 * 1024; // longest string a reader takes
inline constexpr double kMaxMagnitude = 32767;  // largest coordinate or length a writer stores

// The editor state a current-layout file carries besides its objects.
struct SlateHeader {
    int VideoStandard = 0; // 0 525, 1 625, 2 1080i, 3 720p
    qint32 BackColor = 0;  // canvas background, red in the low byte
    int Gpi = 0;           // 1..4 for GPI A..D, 0 none
    int QuickSelect = 0;   // 1..9, 16 for slot 10, 0 none
    int FadeIn = 0;
    int FadeOut = 0;
    int Hold = 0;
    int MaxIntens = 0;
    friend bool operator==(const SlateHeader&, const SlateHeader&) = default;
};

// Messages of the reader and of the writer.
inline const QString kCorrupt = QStringLiteral("Corrupt file, data not available.");
inline const QString kUnknownVersion = QStringLiteral("Unknown file version, please upgrade Tessaline.");
inline const QString kImportError = QStringLiteral("File Import Error");
inline const QString kOutOfRange = QStringLiteral(
    "The slate cannot be saved: an object's position, size or text is beyond what a slate file can hold.");

// Rotation as it is stored: the same escapement within 0..3599.
qint16 normalisedRotation(qint16 tenths);

// The file of a slate: objects are elements 1..N (element 0 is the placeholder
// and is not written). Empty with error set when a value cannot be stored so
// that it reads back (a coordinate or length beyond 32767, a one-byte field
// beyond 255).
QByteArray writeSlateFile(const SlateHeader& header, const std::vector<SlateObject>& objects, QString* error);

struct ReadResult {
    enum class Status {
        Ok,      // every record read
        Partial, // objects read until a broken or truncated record; message says why
        Refused, // nothing usable; message says why
    };
    Status status = Status::Refused;
    QString message;
    bool olderLayout = false;
    SlateHeader header;               // current layout only
    std::vector<SlateObject> objects; // element 0 is the placeholder; layers 1..N
};

// Geometry the older layout's twips coordinates are converted with.
struct OlderLayoutCanvas {
    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;
    double width = 0; // canvas pixels; an edge beyond it becomes 0
    double height = 0;
};

ReadResult readSlateFile(QByteArrayView data, const OlderLayoutCanvas& canvas);

// Layers that are not a permutation of 1..N are renumbered 1..N keeping their
// order (ties by index); element 0 gets layer 0. True when anything changed.
bool normaliseLayers(std::vector<SlateObject>& objects);

} // namespace slatefile
