#pragma once
// The animation builder's work on the animation page, through its host: the
// frame lists and their pictures, the seven fields and their cascades.
#include "studio/animation/AnimationHost.h"
#include "studio/animation/FrameFiles.h"
#include "studio/animation/frmInsDel.h"
#include "studio/model/AnimationModel.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

struct StudioState;

// Load kinds of the main window's file dispatcher for frame pictures.
inline const QString kFillFrameKind = QStringLiteral("Annimation");
inline const QString kKeyFrameKind = QStringLiteral("AnimationKey");

class AnimationController {
public:
    AnimationController(StudioState& state, AnimationHost& host) : s_(state), host_(host) {}

    // Creates the "Invert Segment" button, cmdAutoLoad(1), on the animation page.
    void AddInvertSegmentButton();
    // Shows or hides the animation preview panel.
    void ShowAnimationPreview();
    void HideAnimationPreview();
    // Starts a new animation playlist: the model back to one blank segment and
    // the frame lists back to their reserved entries.
    void NewPlaylist();

    // --- frame pictures ---
    // The "Logo" and "Key" buttons: choose pictures, enter them in the lists
    // and give the current frame the first one added.
    void bSelLogo_Click();
    void bSelKey_Click();
    // The same on paths already chosen (the dialog's order).
    void addFillPictures(const QStringList& paths);
    void addKeyPictures(const QStringList& paths);
    // Enters a batch of pictures into the list; the first and last added (-1 when none).
    // A refused fill is reported and passed over; a refused key ends the batch (none).
    std::optional<std::pair<int, int>> enterPictureBatch(AnimationList list, const QString& folder,
                                                         const QStringList& paths);
    // A batch of numbered files (keys "000" up to Count - 1) for the frames
    // from AnimStartFrame of the current segment.
    void FillAnimationCombo(const animation::clsFiles& files, bool keySignal);
    void KeyAnimationCombo(const animation::clsFiles& files);
    // The key file of every frame that has one (its key file, or its 32-bit fill), in frame order.
    animation::clsFiles CollectKeyFrameFiles() const;

    // --- list handlers ---
    void cLogoList_Click();
    void cKeyList_Click();

    // --- the seven fields ---
    // Change handling of udtNumFr(i): runs whenever a field's value changes.
    void udtNumFr_Change(int index);
    // Change handling of the text box tNumFr(i).
    void tNumFr_Change(int index);
    // Shows frame G of segment S (0-based): its list entries, picture and mask colour.
    void UpdAnniFrame(int segment, int frame);

    // --- insert and delete ---
    void bInsFra_Click();
    void bDelFra_Click();
    void bDelSeg_Click();
    void dInsSeg_Click();
    void cmdAutoLoad_Click(int index);
    // OK of the insert and delete dialog; a text is a limit message (nothing changed).
    std::optional<QString> applyInsertDelete(const InsDelRequest& request);

    // --- playlist commands ---
    void btnNewPlay_Click();
    void btnLoadPlay_Click();
    void btnSAnniPL_Click();
    // Load and save on a path already chosen; false when refused (the message was shown).
    bool loadPlaylist(const QString& path);
    bool savePlaylist(const QString& path);

    // The current segment and frame, 0-based, as fields 2 and 3 name them, kept inside the model.
    int currentSegment() const;
    int currentFrame() const;

private:
    // Enters one picture in a frame list: the index of the entry already
    // listed (the last match) or of the new entry; -1 when the importer refused it.
    int enterFramePicture(AnimationList list, const QString& folder, const QString& name);
    void stopPreview();
    std::optional<QStringList> choosePictures(const QString& status, const QString& title);
    void refillList(AnimationList list);
    void showFramePicture(int fillIndex);
    void sampleMask(std::size_t entry, const QString& path);
    void setField(int index, int value);
    AnimSegmentAttr& attrOf(int segment);
    void refillAllLists();

    StudioState& s_;
    AnimationHost& host_;
};
