#pragma once
// Save Logo (cbSave, and the "Save Logo" menu item that presses it): asks for
// the file, checks the clock hands, picks the writer by logo kind, video
// standard and product series, pads the file, ticks the check list and offers
// to send the file once it has read back correctly.
//
// Nothing on disk changes before the writer has produced the whole file: the
// old file is never deleted first; the new bytes, padded, replace it through
// the atomic writer, so a save that fails at any step leaves it as it was.
#include "platform/forms/CommonDialog.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

struct StudioState;

namespace formatting {

// The writers a save can choose.
enum class SaveWriterKind {
    SdStill,            // WriteSdLogo
    HdStill,            // WriteHdLogo (product series 1)
    HdStillWithLibrary, // WriteHdLogoWithLibrary (product series 2)
    SdAnimation,        // WriteAnimationLogo
    NotSupported,       // an animation on an HD standard
};

// The writer for an animation or a still, the video standard (0 525, 1 625,
// 2 1080i, 3 720p) and the product series (1 or 2).
SaveWriterKind chooseSaveWriter(bool animation, std::int16_t VideoStandard, std::int32_t Platform);

// What a writer produced: the logo file's bytes, unpadded, and the hands file
// to go beside it; or, for a writer that streams the file, only word that it
// has already replaced the file at the target path, padded, through the atomic
// writer.
struct WrittenLogo {
    QByteArray logo;
    std::optional<QByteArray> handsFile;
    bool onDisk = false;
};

// A writer builds the logo for the target path without touching the disk and
// throws (vb::VbError or std::exception) when it cannot.
using LogoWriter = std::function<WrittenLogo(const QString& path)>;

// The writer of each kind. An empty entry is a writer this build lacks: the
// save then says "Function not supported", as for an HD animation.
struct SaveLogoWriters {
    LogoWriter WriteSdLogo;
    LogoWriter WriteHdLogo;
    LogoWriter WriteHdLogoWithLibrary;
    LogoWriter WriteAnimationLogo;

    const LogoWriter* forKind(SaveWriterKind kind) const;
};

// The hands file that goes beside a logo: the extension replaced by "ovh", or
// ".ovh" appended to a name without one.
QString handsFileFor(const QString& logoPath);

// Pads the logo to a multiple of 8 (unless `pad` is false) and writes it, and
// its hands file, through the atomic writer; both are prepared before either
// replaces its file. A read-only file of the name is replaced. Throws
// vb::VbError SaveWriteFailed. A logo already on disk is left as it is.
void commitLogoFile(const QString& path, WrittenLogo written, bool pad = true);

inline constexpr int SaveWriteFailed = 1002;

// The "Save OVL" dialog on `currentFilePath`, which takes the chosen file. A
// cancel raises the dialog's cancel error.
QString askOvlSavePath(forms::CommonDialog& cd, QString& currentFilePath);

// The clock model's hand sources and the custom hand bitmaps, as the clock check reads them.
class SaveClockHands {
public:
    virtual ~SaveClockHands() = default;
    virtual bool AutoHands() const = 0;
    virtual void setAutoHands(bool on) = 0;
    virtual bool GenerateAutoHands() const = 0;
    virtual void setGenerateAutoHands(bool on) = 0;
    // CustomHandsFiles is set.
    virtual bool customHandsChosen() const = 0;
    // The hands file read last left hand images to write.
    virtual bool handsFileImagesLoaded() const = 0;
    // CheckHandsFiles of the custom hands: ErrNumber (0 when the set is
    // complete) and ErrDescription.
    virtual int CheckHandsFiles(QString& description) = 0;
};

// What the save needs of the main window.
class SaveLogoHost {
public:
    virtual ~SaveLogoHost() = default;
    virtual forms::CommonDialog& CD1() = 0;
    // The animation check box cAnni1 is ticked.
    virtual bool cAnni1Checked() const = 0;
    // The folder bookkeeping of the chosen file (mode 1); throws vb::VbError
    // for a name without folder or extension.
    virtual void RememberLoadFolder(std::int16_t mode) = 0;
    // Check box `index` of the check list: 1 ticks it, 0 clears it.
    virtual void setCheckListItem(int index, int value) = 0;
    virtual void setUndoFormatEnabled(bool enabled) = 0;
    // Whether a send may start (false, and the refusal shown, while one runs):
    // asked before the send's file, name or port is set.
    virtual bool maySendStart() { return true; }
    // The settings text of the serial control.
    virtual void setSerialSettings(const QString& settings) = 0;
    // Reads back the file named by CD1; sets LogoFileLoaded on success.
    virtual void LoadLogoFile() = 0;
    // Presses btnSendCommand, which sends the file named by CD1.
    virtual void pressSendButton() = 0;
    // The clock model; null when there is none.
    virtual SaveClockHands* clockHands() = 0;
};

class SaveLogo {
public:
    SaveLogo(StudioState& state, SaveLogoHost& host, SaveLogoWriters writers);

    // The whole command. Reports its failures itself; throws nothing.
    void cbSave_Click();

    SaveLogoWriters& writers() { return writers_; }

private:
    // The steps from the save dialog to the send; throws on any failure.
    void save();
    // Throws for a clock logo whose hands are not ready.
    void clockCheck();

    StudioState& state_;
    SaveLogoHost& host_;
    SaveLogoWriters writers_;
};

} // namespace formatting
