#pragma once
// In-place edits of a local logo file: moving the logo left, right or to the
// centre and trimming its width field (clsAlignLogo), and rewriting the format
// code of its digital clocks (convertClockFormat).
//
// The file is walked where it lies with the logo file walker: the header and
// each section's tag and length are read, every length checked against the
// bytes that remain, and the bodies and pixel data are passed over by seeking,
// so an edit takes the same time and memory whatever the file's size. Every new
// value is worked out before anything is written; then only those fields are
// overwritten where they stand (at most two 2-byte words of the placement block,
// or each clock's format word), and the file keeps its length. A write that
// fails puts back the bytes that were there, and the edit succeeds only once
// the bytes have reached the disk: a failure leaves the file byte for byte as
// it was, with its reason in the failure text, or, when the bytes cannot be
// put back either, the text says what each written field holds. The fields are
// written through the file's descriptor at their offsets, never through a
// buffer that could write failed bytes again.
//
// Before the first field is written, a journal beside the file (logoJournalPath) records the
// file it was made for (its device, inode, size and modification time, and a digest of its
// bytes as the edit leaves them) and each field's offset, old and new bytes; it reaches the
// disk first and is removed once the edit has. The edit holds the file's lock (an exclusive
// flock) from before the journal is written until it is removed; an edit of a file another
// program edits is refused. An upload holds the same lock shared (lockForUpload) from the
// file's open to the end of its last store: an edit or a playback asked meanwhile does not wait
// for it; the edit is refused ("is being uploaded to a unit") and changes nothing, the playback
// passes over the file. The lock's callers: the edits (clsAlignLogo::AlignLogo,
// convertClockFormat), every playback (playBackLogoJournal: the local pane's start, thumbnails,
// the edits) and the uploads (openCheckedUpload: UploadSources, the store of a file no road
// opened).
//
// A journal left by an edit that was stopped (a crash, a kill, a failure that could not be
// undone) is played back when the file is next opened for an edit, a thumbnail or an upload,
// and when the local files pane lists its folder: the file is then the old one or the whole
// edit, never half of it. A playback takes the same lock without waiting and passes over a
// file being edited. It puts bytes back only when the journal is whole and names the file
// that is there (same device, inode, size, a modification time no earlier, the same digest),
// its fields are exactly the fields one edit kind writes in the file's own layout, and each
// holds its old or its new bytes. Any other journal is no journal of ours: it is removed and
// the file left untouched. A journal name that is not a file, or cannot be read, is never
// opened as one: it is passed over. Either is said once in the log (orvane.manager.model);
// "left half edited" is said only of a journal of ours that could not be put back.
#include "manager/model/LogoJournalName.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace logofile {
class LogoSource;
}

// The calls an edit writes with: pwrite(2) and fdatasync(2), for the journal,
// its folder and the logo alike. Tests put calls that fail in their place.
struct LogoEditIo {
    qint64 (*writeAt)(int fd, const char* data, qint64 n, qint64 offset);
    int (*sync)(int fd);
};
LogoEditIo& logoEditIo();

// Bytes an edit puts at an offset of the file.
struct LogoPatch {
    qsizetype offset = 0;
    QByteArray bytes;
    friend bool operator==(const LogoPatch&, const LogoPatch&) = default;
};

// The outcome of working out an edit on a file's bytes, before anything is written.
struct LogoEditPlan {
    bool ok = false;
    std::vector<LogoPatch> patches; // in file order; every patch lies inside the file
    int clocks = 0;                 // DCLK sections met (clock conversion)
    QString failure;
};

class clsAlignLogo {
public:
    const QString& FilePath() const { return filePath_; }
    void setFilePath(const QString& value) { filePath_ = value; }
    // 0 none, 1 left, 2 right, 3 centre.
    std::int32_t AlignmentType() const { return alignment_; }
    void setAlignmentType(std::int32_t value) { alignment_ = value; }
    // Trim step code: 1 256, 2 512, 4 64, 8 128, 16 and 32 8; 0 no trim.
    std::int32_t TrimLogoBox() const { return trim_; }
    void setTrimLogoBox(std::int32_t value) { trim_ = value; }

    // Performs the edit; true on success.
    bool AlignLogo();
    // Works out the edit on a file's bytes without writing anything.
    LogoEditPlan plan(QByteArrayView file) const;
    LogoEditPlan plan(logofile::LogoSource& source) const;
    // Why the last edit failed.
    const QString& failure() const { return failure_; }

    // The new HDLeft for the alignment; throws vb::VbError (overflow) where the
    // arithmetic leaves 16 bits.
    std::int32_t ComputeAlignedOffset(std::int32_t current, std::int32_t width, std::int32_t logoWidth) const;
    // The logo width rounded up to the trim step; throws vb::VbError for a code
    // without a step (division by zero) or a result above 32767 (overflow).
    std::int32_t RoundUpToBox(std::int32_t width) const;

private:
    QString filePath_;
    std::int32_t alignment_ = 0;
    std::int32_t trim_ = 0;
    QString failure_;
};

// The clock format code a caption of the "12-Hour Clock" menu writes; -1 for any other text.
int clockFormatCode(const QString& caption);

// The code of the caption in the format field (the first two bytes of the body)
// of every DCLK section. A caption of none of the four formats changes nothing.
LogoEditPlan planClockConversion(QByteArrayView file, const QString& clockFormat);
LogoEditPlan planClockConversion(logofile::LogoSource& source, const QString& clockFormat);

struct ClockConversion {
    bool ok = false;         // the walk reached its end and every write was made
    int clocksConverted = 0; // DCLK sections whose format field was rewritten
    QString failure;
};

// Converts the file in place.
ClockConversion convertClockFormat(const QString& path, const QString& clockFormat);

// A journal as its reader finds it.
struct LogoJournalField {
    qint64 offset = 0;
    QByteArray before; // the bytes the field held before the edit
    QByteArray after;  // the bytes the edit writes, as many
};
struct LogoJournal {
    static constexpr qsizetype DigestBytes = 32;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0; // the logo's modification time before the edit
    // SHA-256 of the logo's size and of its first 4 MB and last 1 MB (all of a smaller file)
    // with every field at its new bytes.
    QByteArray digest;
    std::vector<LogoJournalField> fields; // in file order, apart, each inside the file
};
// Far above what an edit writes (a word for each of at most 65536 sections).
inline constexpr qint64 MaxLogoJournalBytes = 4 * 1024 * 1024;

// The journal's records; none when the bytes are no whole journal (cut, of another version,
// made by hand without its check, or with a field outside the file it names).
std::optional<LogoJournal> parseLogoJournal(QByteArrayView bytes);
QByteArray logoJournalBytes(const LogoJournal& journal);
// Why the journal's fields are not the fields one edit kind writes in this logo (walked here):
// HDLeft, or the width and HDLeft, of its placement block; or the format word of each of its
// DCLK sections, all given one of the four codes. Empty when they are.
QString journalFieldsRefusal(const LogoJournal& journal, logofile::LogoSource& logo);

struct JournalPlayback {
    bool ok = true;          // false: a journal of the file is there and could not be played back
    bool playedBack = false; // old bytes were put back
    bool busy = false;       // another program is editing the file: its journal was passed over
    QString failure;
    QString note; // what was said in the log of a journal passed over or removed
};

// Puts back the old bytes a journal of the logo holds, and removes the journal; a journal that
// is not the logo's own is removed only, and a name that is no file is passed over (see above).
// Nothing to do without a journal.
JournalPlayback playBackLogoJournal(const QString& logoPath);

// Takes the upload's share of the edit lock on the open file: false while an edit or a
// playback holds it. Held until the descriptor is closed; a file system without locks shares.
bool lockForUpload(int fd);

// Plays back every journal in the folder; how many put bytes back.
int playBackLogoJournals(const QString& folder);
