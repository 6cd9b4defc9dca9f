/*
 * Keeps the animation's segments and frames in the shared studio state in step with the host's two
 * picture lists and seven numbered fields. A frame holds no picture, just indexes into the fill
 * and key file tables, so table order and list order have to match. A typed value goes through
 * tNumFr_Change into a field, and udtNumFr_Change then carries the field into the model; the code
 * counts on a changed field running that method again, nested inside the first run.
 * AnimProgrammaticChange tells such a run that the value came from the model and not from the
 * user. Insert and delete requests and playlist loads change the model first and set the fields
 * afterwards, so those runs find the tables already in place.
 */
#include "studio/animation/AnimationController.h"

#include "library/PathNames.h"
#include "library/clsFileSystem.h"
#include "platform/vb/Vb.h"
#include "studio/animation/AnimationEdit.h"
#include "studio/animation/FrameMask.h"
#include "studio/animation/PlaylistFile.h"
#include "studio/model/StudioState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Returns the table itself, not a copy, so enterFramePicture can append through the result.
std::vector<AnimFileEntry>& filesOf(StudioState& s, AnimationList list)
{
    return list == AnimationList::Fill ? s.AnimFillFiles : s.AnimKeyFiles;
}

// The result ends in a slash, so folder + name is a usable path and the folder comparison in
// enterFramePicture sees one spelling for pictures chosen this way.
QString folderOf(const QString& path)
{
    QString folder = orvanetalun::parentFolderOf(path);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

void AnimationController::AddInvertSegmentButton()
{
    host_.addInvertSegmentButton();
}

void AnimationController::ShowAnimationPreview()
{
    host_.setAnimationPreviewVisible(true);
}

void AnimationController::HideAnimationPreview()
{
    host_.setAnimationPreviewVisible(false);
}

// Goes back to one segment with one frame. Entry 0 of the fill table and entries 0 and 1 of the
// key table stand for no picture file and stay; what follows them is dropped.
void AnimationController::NewPlaylist()
{
    StudioState& s = s_;
    s.AnimCurSegment = kAnimNotPlaying;
    s.AnimCurFrame = kAnimNotPlaying;
    s.AnimSegments.assign(1, AnimSegment{AnimFrame{}});
    s.AnimSegmentAttrs.assign(1, AnimSegmentAttr{});
    // Cuts a longer table and leaves a shorter one as it is; nothing is added here.
    if (s.AnimFillFiles.size() > 1)
        s.AnimFillFiles.resize(1);
    if (s.AnimKeyFiles.size() > 2)
        s.AnimKeyFiles.resize(2);
    // Rows go from the end, so the rows that stay keep the indexes they share with the file table.
    while (host_.animationListCount(AnimationList::Fill) > 1)
        host_.removeAnimationListItem(AnimationList::Fill, host_.animationListCount(AnimationList::Fill) - 1);
    while (host_.animationListCount(AnimationList::Key) > 2)
        host_.removeAnimationListItem(AnimationList::Key, host_.animationListCount(AnimationList::Key) - 1);
    host_.setAnimationListIndex(AnimationList::Fill, 0);
    host_.setAnimationListIndex(AnimationList::Key, 0);
}

// Marks both playback positions as not playing. Handlers that rebuild segments or file tables call
// it first, so that no position is left pointing at a frame that is about to go.
void AnimationController::stopPreview()
{
    s_.AnimCurSegment = kAnimNotPlaying;
    s_.AnimCurFrame = kAnimNotPlaying;
}

// Field 2 counts from 1 and the result from 0, held to the segments that exist: a 5 in the field
// with three segments gives 2. An empty table also gives 0, so a caller that indexes with the
// result needs at least one segment.
int AnimationController::currentSegment() const
{
    const int last = int(s_.AnimSegments.size()) - 1;
    return std::clamp(host_.animationField(2) - 1, 0, std::max(0, last));
}

// The same for field 3 within the current segment. With no segment or no frame the result is 0,
// which is not yet a valid index.
int AnimationController::currentFrame() const
{
    const int seg = currentSegment();
    const int last = seg < int(s_.AnimSegments.size()) ? int(s_.AnimSegments[std::size_t(seg)].size()) - 1 : 0;
    return std::clamp(host_.animationField(3) - 1, 0, std::max(0, last));
}

// Replaces the rows with the table's names in table order, so row i is again entry i. Needed after
// names were exchanged or the table was replaced.
void AnimationController::refillList(AnimationList list)
{
    QStringList names;
    for (const AnimFileEntry& e : filesOf(s_, list))
        names << e.FileName;
    host_.setAnimationListItems(list, names);
}

// Puts the picture's corner colour in three places: the shared mask colour, the mask display and
// the fill entry. An entry number beyond the table changes the first two alone.
void AnimationController::sampleMask(std::size_t entry, const QString& path)
{
    // The frame's own top-left pixel, whether or not the preview shows it.
    const std::optional<animation::FrameColour> c = animation::framePixel00(path);
    // A picture whose pixel cannot be read gives the default colour, so the colour of an earlier
    // picture does not linger.
    const animation::FrameColour colour = c.value_or(animation::FrameColour{});
    s_.MaskColor = {colour.red, colour.green, colour.blue};
    host_.showFrameMask(colour.red, colour.green, colour.blue);
    if (entry < s_.AnimFillFiles.size()) {
        AnimFileEntry& e = s_.AnimFillFiles[entry];
        e.MaskRed = colour.red;
        e.MaskGreen = colour.green;
        e.MaskBlue = colour.blue;
    }
}

// Returns the table index of a picture, adding it when it is new, or -1 when the import refuses
// it. An index alone does not tell new from known: callers compare the table size before and
// after, and add a list row only when it grew.
int AnimationController::enterFramePicture(AnimationList list, const QString& folder, const QString& name)
{
    std::vector<AnimFileEntry>& files = filesOf(s_, list);
    // Name and folder must both match, so equal names from two folders are two entries. The search
    // runs to the end, so of two equal entries the later one is returned.
    int found = -1;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].FileName == name && files[i].Folder == folder)
            found = int(i);
    if (found >= 0)
        return found;
    const QString path = folder + name;
    // The import answers through this flag, not through a return value. It has to be cleared
    // first, or the yes of an earlier picture would let a refused one in.
    s_.FrameAccepted = false;
    host_.importFramePicture(path, list == AnimationList::Fill ? kFillFrameKind : kKeyFrameKind);
    if (!s_.FrameAccepted)
        return -1;
    AnimFileEntry entry;
    entry.FileName = name;
    entry.Folder = folder;
    // Is32Bit in the shared state is read straight after the import and copied for fills alone;
    // key entries keep the default.
    if (list == AnimationList::Fill)
        entry.Is32Bit = s_.Is32Bit;
    files.push_back(entry);
    // Comes after push_back, because the colour is stored in the entry, which has to exist by
    // then.
    if (list == AnimationList::Fill)
        sampleMask(files.size() - 1, path);
    return int(files.size()) - 1;
}

// Shared by the logo and key buttons. A closed dialog and an empty choice both come back as
// nullopt, so the callers have one case to test.
std::optional<QStringList> AnimationController::choosePictures(const QString& status, const QString& title)
{
    stopPreview();
    s_.LoadFolder = orvanetalun::AddTrailingBackslash(
        host_.animationSetting(QStringLiteral("File"), QStringLiteral("Load"), s_.AppDataFolder + QLatin1Char('/')));
    s_.ImportFileType = host_.animationSetting(QStringLiteral("File"), QStringLiteral("Type"), QStringLiteral("*.bmp"));
    host_.setAnimationStatus(status, 3);
    std::optional<QStringList> chosen = host_.chooseFramePictures(title, s_.LoadFolder, s_.ImportFileType);
    if (chosen && chosen->isEmpty())
        return std::nullopt;
    return chosen;
}

void AnimationController::bSelLogo_Click()
{
    if (const std::optional<QStringList> chosen =
            choosePictures(QStringLiteral("Getting Frame Logo"), QStringLiteral("Get Logo")))
        addFillPictures(*chosen);
}

void AnimationController::bSelKey_Click()
{
    if (const std::optional<QStringList> chosen =
            choosePictures(QStringLiteral("Getting Frame Key"), QStringLiteral("Get Key")))
        addKeyPictures(*chosen);
}

// Enters several pictures and returns the indexes of the first and last one added, or -1 and -1
// when none was new. A refused fill is reported and skipped; a refused key gives nullopt at once,
// with the earlier ones left in table and list. With four entries in the table, one known and two
// new pictures give 4 and 5.
std::optional<std::pair<int, int>> AnimationController::enterPictureBatch(AnimationList list, const QString& folder,
                                                                          const QStringList& paths)
{
    // A reference to the growing table, not a copy: the size test below has to see what
    // enterFramePicture appends.
    const std::vector<AnimFileEntry>& files = list == AnimationList::Fill ? s_.AnimFillFiles : s_.AnimKeyFiles;
    int first = -1;
    int last = -1;
    for (const QString& path : paths) {
        const QString name = orvanetalun::fileNameOf(path);
        const std::size_t before = files.size();
        const int index = enterFramePicture(list, folder, name);
        if (index < 0) {
            if (list == AnimationList::Key)
                return std::nullopt;
            host_.animationMessage(QStringLiteral("File ") + name + QStringLiteral(" not entered. File not correct."));
            continue;
        }
        // An unchanged size means the picture was already in the table. It gets no second row and
        // does not count towards first and last.
        if (files.size() == before)
            continue; // listed already
        host_.addAnimationListItem(list, name);
        if (first < 0)
            first = index;
        last = index;
    }
    return std::pair{first, last};
}

// Adds the chosen fills and gives one to the current frame. A single picture is assigned,
// previewed and sampled even when it was listed before; a refused one leaves the frame as it was.
// Several pictures go through enterPictureBatch, and the frame gets the index of the first one
// added.
void AnimationController::addFillPictures(const QStringList& paths)
{
    stopPreview();
    if (paths.isEmpty())
        return;
    const int seg = currentSegment();
    const int frame = currentFrame();
    // The folder of the first path serves for the whole choice; from the other paths just the file
    // name is used.
    const QString folder = folderOf(paths.front());
    if (paths.size() == 1) {
        const QString name = orvanetalun::fileNameOf(paths.front());
        const std::size_t before = s_.AnimFillFiles.size();
        const int index = enterFramePicture(AnimationList::Fill, folder, name);
        if (index < 0)
            return;
        if (s_.AnimFillFiles.size() > before)
            host_.addAnimationListItem(AnimationList::Fill, name);
        s_.AnimSegments[std::size_t(seg)][std::size_t(frame)].FillIndex = qint16(index);
        host_.setAnimationListIndex(AnimationList::Fill, index);
        host_.saveAnimationSetting(QStringLiteral("File"), QStringLiteral("load"),
                                   orvanetalun::AddTrailingBackslash(folder));
        host_.loadFramePreview(folder + name);
        // enterFramePicture samples new entries only, so this call brings up the mask colour of a
        // picture that was already listed.
        sampleMask(std::size_t(index), folder + name);
        return;
    }
    // Taken without a test because enterPictureBatch returns nullopt for keys alone; a fill batch
    // always yields a pair.
    const auto [first, last] = *enterPictureBatch(AnimationList::Fill, folder, paths);
    if (first >= 0) {
        // The first and the last added exchange their pictures.
        AnimFileEntry& a = s_.AnimFillFiles[std::size_t(first)];
        AnimFileEntry& b = s_.AnimFillFiles[std::size_t(last)];
        // Folder is left out of the exchange, as both entries come from one batch and share it.
        // With a single new picture first equals last and the exchange changes nothing.
        std::swap(a.FileName, b.FileName);
        std::swap(a.MaskRed, b.MaskRed);
        std::swap(a.MaskGreen, b.MaskGreen);
        std::swap(a.MaskBlue, b.MaskBlue);
        std::swap(a.Is32Bit, b.Is32Bit);
    }
    // The rows were added before the exchange and still show the old order of names.
    refillList(AnimationList::Fill);
    // With nothing new, first is -1 and the frame gets entry 0, which has no picture.
    s_.AnimSegments[std::size_t(seg)][std::size_t(frame)].FillIndex = qint16(std::max(first, 0));
    host_.setAnimationListIndex(AnimationList::Fill, std::max(first, 0));
    host_.saveAnimationSetting(QStringLiteral("File"), QStringLiteral("load"),
                               orvanetalun::AddTrailingBackslash(folder));
    showFramePicture(std::max(first, 0));
}

// The key counterpart of addFillPictures, without preview or mask colour. A single key that was
// listed before is still assigned to the frame, but the load folder is saved only for a new one.
void AnimationController::addKeyPictures(const QStringList& paths)
{
    stopPreview();
    if (paths.isEmpty())
        return;
    const int seg = currentSegment();
    const int frame = currentFrame();
    const QString folder = folderOf(paths.front());
    if (paths.size() == 1) {
        const QString name = orvanetalun::fileNameOf(paths.front());
        const std::size_t before = s_.AnimKeyFiles.size();
        const int index = enterFramePicture(AnimationList::Key, folder, name);
        if (index < 0)
            return;
        if (s_.AnimKeyFiles.size() > before) {
            host_.addAnimationListItem(AnimationList::Key, name);
            host_.saveAnimationSetting(QStringLiteral("File"), QStringLiteral("load"),
                                       orvanetalun::AddTrailingBackslash(folder));
        }
        s_.AnimSegments[std::size_t(seg)][std::size_t(frame)].KeyIndex = qint16(index);
        host_.setAnimationListIndex(AnimationList::Key, index);
        return;
    }
    const auto added = enterPictureBatch(AnimationList::Key, folder, paths);
    if (!added)
        return; // a refused key ends the batch; those added stay
    const auto [first, last] = *added;
    // Exchanging the names is enough: enterFramePicture fills in just name and folder for a key,
    // and the folder is the same for the batch.
    if (first >= 0)
        std::swap(s_.AnimKeyFiles[std::size_t(first)].FileName, s_.AnimKeyFiles[std::size_t(last)].FileName);
    refillList(AnimationList::Key);
    s_.AnimSegments[std::size_t(seg)][std::size_t(frame)].KeyIndex = qint16(std::max(first, 0));
    host_.setAnimationListIndex(AnimationList::Key, std::max(first, 0));
    host_.saveAnimationSetting(QStringLiteral("File"), QStringLiteral("load"),
                               orvanetalun::AddTrailingBackslash(folder));
}

// Gives numbered fill pictures to consecutive frames of the current segment, number i to frame
// AnimStartFrame + i. A missing or refused number repeats the last picture entered: with start
// frame 3 and number 1 of 0..2 refused, frames 3 and 4 share the first picture and frame 5 gets
// the third. Before the first accepted picture the frames get entry 0.
void AnimationController::FillAnimationCombo(const animation::clsFiles& files, bool keySignal)
{
    const int seg = currentSegment();
    AnimSegment* segment = &s_.AnimSegments[std::size_t(seg)];
    int last = 0;
    const int n = files.Count();
    for (int i = 0; i < n; ++i) {
        const QString key = animation::frameKey(i);
        if (files.ItemExists(key)) {
            const animation::FileInfoRef f = files.Item(key);
            const std::size_t before = s_.AnimFillFiles.size();
            const int index = enterFramePicture(AnimationList::Fill, f->FilePath, f->FileBaseName);
            if (index < 0) {
                host_.animationMessage(QStringLiteral("File ") + f->FileBaseName
                                       + QStringLiteral(" not entered. File not correct."));
            } else {
                if (s_.AnimFillFiles.size() > before)
                    host_.addAnimationListItem(AnimationList::Fill, f->FileBaseName);
                last = index;
            }
        }
        // Looked up again in each round, after the import and message calls to the host, so that
        // no pointer from before them is used.
        segment = &s_.AnimSegments[std::size_t(seg)];
        // A negative start frame would wrap to a huge position here; the next line tests the sign
        // before the position is used.
        const std::size_t at = std::size_t(s_.AnimStartFrame) + std::size_t(i);
        if (s_.AnimStartFrame < 0 || at >= segment->size())
            return; // no frame left for this number
        (*segment)[at].FillIndex = qint16(last);
        // Key entry 1 is the second of the two that stay without a picture file; it marks the
        // frame as keyed without naming a picture.
        if (keySignal)
            (*segment)[at].KeyIndex = 1;
    }
    refillList(AnimationList::Fill);
    const AnimFrame& shown = s_.AnimSegments[std::size_t(currentSegment())][std::size_t(currentFrame())];
    if (shown.FillIndex > 0 && std::size_t(shown.FillIndex) < s_.AnimFillFiles.size())
        host_.loadFramePreview(AnimFilePath(s_.AnimFillFiles[std::size_t(shown.FillIndex)]));
    // Reloads the fields from the current segment and goes back to its first frame.
    udtNumFr_Change(2);
}

// Gives numbered key pictures to frames by the same rule as FillAnimationCombo, but a missing
// number is skipped, so that frame keeps the key it had. A refused key ends the run, and the
// frames before it keep their new keys.
void AnimationController::KeyAnimationCombo(const animation::clsFiles& files)
{
    const int seg = currentSegment();
    QString lastFolder;
    const int n = files.Count();
    for (int i = 0; i < n; ++i) {
        const QString key = animation::frameKey(i);
        if (!files.ItemExists(key))
            continue;
        const animation::FileInfoRef f = files.Item(key);
        const std::size_t before = s_.AnimKeyFiles.size();
        const int index = enterFramePicture(AnimationList::Key, f->FilePath, f->FileBaseName);
        if (index < 0) {
            // The same words as a refused fill; the batch ends here.
            host_.animationMessage(QStringLiteral("File ") + f->FileBaseName
                                   + QStringLiteral(" not entered. File not correct."));
            return;
        }
        if (s_.AnimKeyFiles.size() > before)
            host_.addAnimationListItem(AnimationList::Key, f->FileBaseName);
        AnimSegment& segment = s_.AnimSegments[std::size_t(seg)];
        const std::size_t at = std::size_t(s_.AnimStartFrame) + std::size_t(i);
        if (s_.AnimStartFrame < 0 || at >= segment.size())
            return;
        segment[at].KeyIndex = qint16(index);
        lastFolder = f->FilePath;
    }
    refillList(AnimationList::Key);
    udtNumFr_Change(2);
    host_.saveAnimationSetting(QStringLiteral("File"), QStringLiteral("load"),
                               orvanetalun::AddTrailingBackslash(lastFolder));
}

// Walks the frames in playing order and adds the file each one takes its key from. The same
// picture used by two frames is handed to Add twice, and frames without a source are left out, so
// positions in the result are not frame numbers.
animation::clsFiles AnimationController::CollectKeyFrameFiles() const
{
    animation::clsFiles result;
    for (const AnimSegment& segment : s_.AnimSegments)
        for (const AnimFrame& f : segment) {
            QString path;
            // Indexes 0 and 1 name no key file. For them, and for an index beyond the table, the
            // frame's fill is used instead if it is marked Is32Bit.
            if (f.KeyIndex > 1 && std::size_t(f.KeyIndex) < s_.AnimKeyFiles.size())
                path = AnimFilePath(s_.AnimKeyFiles[std::size_t(f.KeyIndex)]);
            else if (f.FillIndex >= 0 && std::size_t(f.FillIndex) < s_.AnimFillFiles.size()
                     && s_.AnimFillFiles[std::size_t(f.FillIndex)].Is32Bit)
                path = AnimFilePath(s_.AnimFillFiles[std::size_t(f.FillIndex)]);
            if (path.isEmpty())
                continue;
            auto info = std::make_shared<animation::clsFileInfo>();
            info->FileName = path;
            info->FileExtension = orvanetalun::extensionOf(path);
            result.Add(info);
        }
    return result;
}

// Index 0 and indexes outside the table are ignored, which leaves the preview as it was;
// cLogoList_Click is the one that clears it.
void AnimationController::showFramePicture(int fillIndex)
{
    if (fillIndex > 0 && std::size_t(fillIndex) < s_.AnimFillFiles.size())
        host_.loadFramePreview(AnimFilePath(s_.AnimFillFiles[std::size_t(fillIndex)]));
}

// Writes the chosen key into the frame that fields 2 and 3 name. A negative index means no choice
// and changes nothing.
void AnimationController::cKeyList_Click()
{
    const int index = host_.animationListIndex(AnimationList::Key);
    if (index < 0)
        return;
    s_.AnimSegments[std::size_t(currentSegment())][std::size_t(currentFrame())].KeyIndex = qint16(index);
}

// Stores the chosen fill in the current frame, then shows its picture and mask colour. The index
// is stored before the file is looked at, so a missing file brings a message but does not undo the
// choice.
void AnimationController::cLogoList_Click()
{
    const int index = host_.animationListIndex(AnimationList::Fill);
    if (index < 0)
        return;
    s_.AnimSegments[std::size_t(currentSegment())][std::size_t(currentFrame())].FillIndex = qint16(index);
    // Black stays in force for entry 0 and for a picture that could not be shown, so the mask
    // display never keeps the colour of the previous choice.
    int r = 0, g = 0, b = 0;
    if (index == 0 || std::size_t(index) >= s_.AnimFillFiles.size()) {
        host_.clearFramePreview();
    } else {
        const AnimFileEntry& e = s_.AnimFillFiles[std::size_t(index)];
        const QString path = AnimFilePath(e);
        bool shown = true;
        // With the preview on, the file is looked for first, so the message can tell a missing
        // folder from a missing file. Otherwise the result of the load decides.
        if (s_.ImagePreviewOn && !QFileInfo::exists(path)) {
            shown = false;
            if (!QFileInfo(e.Folder).isDir())
                host_.animationMessage(QStringLiteral("Problem loading file, Path Not Valid, Please Create the "
                                                      "following path and move the file! ")
                                       + path);
            else
                host_.animationMessage(QStringLiteral("File ") + path + QStringLiteral(" corrupt or missing."));
        } else if (!host_.loadFramePreview(path)) {
            shown = false;
            host_.animationMessage(QStringLiteral("File ") + path + QStringLiteral(" corrupt or missing."));
        }
        if (shown) {
            r = e.MaskRed;
            g = e.MaskGreen;
            b = e.MaskBlue;
        } else {
            host_.clearFramePreview();
        }
    }
    host_.showFrameMask(r, g, b);
    s_.MaskColor = {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
}

// ---------------------------------------------------------------------------
// The seven fields.

namespace {

// Upper limits for typed values, by field number: 0 segment count, 1 frame count, 2 segment, 3
// frame, 4 segment repeat, 5 frame repeat, 6 TransLevel. The limit on steps in a segment is
// separate and is checked in udtNumFr_Change.
constexpr std::array<int, 7> kFieldMaximum{32, 65535, 32, 65535, 65535, 65535, 100};

} // namespace

void AnimationController::setField(int index, int value)
{
    host_.setAnimationField(index, value);
}

// Lengthens the attribute table to the segment count before indexing, so a segment without
// attributes gets default ones. The segment has to exist, and a later resize of the table makes
// the returned reference invalid.
AnimSegmentAttr& AnimationController::attrOf(int segment)
{
    if (s_.AnimSegmentAttrs.size() < s_.AnimSegments.size())
        s_.AnimSegmentAttrs.resize(s_.AnimSegments.size());
    return s_.AnimSegmentAttrs[std::size_t(segment)];
}

// Turns typed text into a field value. Text worth less than 1, such as an emptied box, leaves the
// field alone, except that field 6 may go down to 0.
void AnimationController::tNumFr_Change(int index)
{
    if (index < 0 || index > 6)
        return;
    const double x = vb::Val(host_.animationFieldText(index));
    const int maximum = kFieldMaximum[std::size_t(index)];
    // The limit is tested before rounding, so a huge number is never converted to int. Halves
    // round to the even number: 2.5 gives 2 and 3.5 gives 4.
    if (x >= 1)
        setField(index, x > maximum ? maximum : int(vb::RoundHalfEven(x)));
    else if (index == 6)
        setField(6, std::max(0, int(vb::RoundHalfEven(x))));
}

// Carries field `index` into the model and refreshes the fields that depend on it. The setField
// calls inside can run this method again, so the tables have to be consistent before each of them.
void AnimationController::udtNumFr_Change(int index)
{
    stopPreview();
    StudioState& s = s_;
    if (s.AnimSegments.empty())
        animation::resetSegments(s);
    // These four are the values on entry. Where a case needs a field after nested runs may have
    // changed it, it asks the host again.
    const int c = host_.animationField(0);
    const int n = host_.animationField(1);
    const int segField = host_.animationField(2);
    const int f = host_.animationField(3);
    switch (index) {
    case 2: {
        if (segField > c || segField > int(s.AnimSegments.size())) {
            setField(2, std::min(c, int(s.AnimSegments.size())));
            return; // the run for the clamped value did the rest
        }
        const int seg = segField - 1;
        // The writes below load the segment's own values. The mark keeps case 1 from blanking a
        // single frame and case 4 from showing its warning.
        s.AnimProgrammaticChange = true;
        setField(4, int(vb::RoundHalfEven(attrOf(seg).RepeatCount)));
        setField(6, attrOf(seg).TransLevel);
        // The frame count goes in before the frame number, because case 3 holds the number to the
        // count in field 1.
        setField(1, int(s.AnimSegments[std::size_t(seg)].size()));
        // Read before field 3 is written; afterwards it would be 1 in either case.
        const bool alreadyFirst = host_.animationField(3) == 1;
        setField(3, 1);
        if (alreadyFirst)
            UpdAnniFrame(seg, 0); // the new segment's frame is shown even when field 3 held 1
        break;
    }
    case 3:
        if (f > n) {
            setField(3, n);
            return;
        }
        UpdAnniFrame(currentSegment(), f - 1);
        break;
    // Fits the current segment to the frame count. With four frames u is 3: a count of 6 adds two
    // frames, a count of 2 cuts two from the end, and 4 leaves the length alone.
    case 1: {
        const int seg = currentSegment();
        AnimSegment& segment = s.AnimSegments[std::size_t(seg)];
        const int u = int(segment.size()) - 1;
        if (n - 1 > u) {
            // More frames: held to the segment's step limit like any other growth.
            const std::int64_t used = AnimSegmentSteps(segment);
            // Each new frame counts as one step on top of those in use. On refusal the field goes
            // back to u + 1, marked as programmatic so that the nested run leaves the frames
            // alone.
            if (used + (n - 1 - u) > kAnimMaxSegmentSteps) {
                host_.animationMessage(animation::frameLimitMessage(used));
                s.AnimProgrammaticChange = true;
                setField(1, u + 1);
                return;
            }
            segment.resize(std::size_t(n), AnimFrame{});
            // A frame with repeat count 0, new or old, is raised to 1.
            for (AnimFrame& frame : segment)
                if (frame.RepeatCount == 0)
                    frame.RepeatCount = 1;
        } else {
            // A count below the real length is applied even when the mark is set, so field and
            // table cannot drift apart.
            if (n < u + 1)
                s.AnimProgrammaticChange = false;
            // Without the mark, a count of 1 on a one-frame segment replaces that frame with a
            // blank one. Code that merely loads a count therefore sets the mark first.
            if (!s.AnimProgrammaticChange) {
                if (u < 1)
                    segment.assign(1, AnimFrame{});
                else
                    segment.resize(std::size_t(std::max(n, 1)));
            }
            // The mark is used up here; a caller with further writes to come has to set it again.
            s.AnimProgrammaticChange = false;
        }
        if (f >= n)
            setField(3, n);
        break;
    }
    // Fits the segment table to the count in field 0. New segments start with one frame, and the
    // last of them becomes the current one; a lower count drops segments from the end.
    case 0: {
        const int L = int(s.AnimSegments.size()) - 1;
        if (c - 1 > L) {
            s.AnimSegments.resize(std::size_t(c), AnimSegment{AnimFrame{}});
            // Two steps on purpose: the first brings the attributes level with the old segments,
            // so the second gives kNewSegmentRepeat to the new ones alone. From three segments to
            // five, that is indexes 3 and 4.
            s.AnimSegmentAttrs.resize(std::size_t(L + 1));
            s.AnimSegmentAttrs.resize(std::size_t(c), AnimSegmentAttr{animation::kNewSegmentRepeat, 0});
            setField(2, c);
            const int last = int(s.AnimSegments.back().size());
            setField(1, last);
            setField(3, last);
            setField(5, 1);
        } else if (c - 1 < L) {
            // Fewer segments, by one or by many: both tables are cut to the new count.
            s.AnimProgrammaticChange = true;
            s.AnimSegments.resize(std::size_t(c));
            s.AnimSegmentAttrs.resize(std::size_t(c));
        }
        // Asked of the host again, since the growth above may have moved field 2. A segment number
        // beyond the new count falls back to the last segment.
        if (c < host_.animationField(2))
            setField(2, c);
        s.AnimProgrammaticChange = true;
        setField(1, int(s.AnimSegments[std::size_t(currentSegment())].size()));
        // Set a second time because the run for field 1 may have cleared it.
        s.AnimProgrammaticChange = true;
        setField(3, 1);
        break;
    }
    // A repeat count of 0 makes a segment endless. A second endless segment brings a warning, but
    // the value stays stored; the count stops there, so there is one message at most.
    case 4: {
        attrOf(currentSegment()).RepeatCount = host_.animationField(4);
        int endless = 0;
        for (const AnimSegmentAttr& a : s.AnimSegmentAttrs) {
            if (a.RepeatCount == 0 && ++endless == 2) {
                if (!s.AnimProgrammaticChange)
                    host_.animationMessage(
                        QStringLiteral("Only 1 Segment may have an infinate repeat count, please adjust Hold counts!"));
                break;
            }
        }
        break;
    }
    case 5: {
        const int seg = currentSegment();
        const int frame = currentFrame();
        AnimSegment& segment = s.AnimSegments[std::size_t(seg)];
        const int v = host_.animationField(5);
        const std::int64_t used = AnimSegmentSteps(segment);
        const std::int64_t old = segment[std::size_t(frame)].RepeatCount;
        // Takes the frame's old repeats out of the total before adding the new ones: with 40 steps
        // in use, a change from 5 to 12 is tested as 47. A negative old count is taken as 0. On
        // refusal the field goes back to the old count.
        if (used - std::max<std::int64_t>(old, 0) + v > kAnimMaxSegmentSteps) {
            host_.animationMessage(animation::repeatLimitMessage(used));
            setField(5, int(old));
            return;
        }
        segment[std::size_t(frame)].RepeatCount = v;
        break;
    }
    case 6: attrOf(currentSegment()).TransLevel = qint16(host_.animationField(6)); break;
    default: return;
    }
    // Writes the value as it now stands, so clamped or rounded input shows in its final form. The
    // early returns above skip this and leave it to the run they set off.
    host_.setAnimationFieldText(index, QString::number(host_.animationField(index)));
}

// Shows a frame's fill, key and repeat count; positions outside the tables are ignored. Fields 2
// and 3 should already name this frame, because cLogoList_Click writes the fill to the frame they
// name.
void AnimationController::UpdAnniFrame(int segment, int frame)
{
    if (segment < 0 || std::size_t(segment) >= s_.AnimSegments.size())
        return;
    const AnimSegment& frames = s_.AnimSegments[std::size_t(segment)];
    if (frame < 0 || std::size_t(frame) >= frames.size())
        return;
    // A copy, since the list and field calls below can run handlers that write to the frames or
    // resize the segment.
    const AnimFrame F = frames[std::size_t(frame)];
    // Compared before the index is set, because afterwards the two would be equal in any case.
    const bool fillSame = host_.animationListIndex(AnimationList::Fill) == F.FillIndex;
    host_.setAnimationListIndex(AnimationList::Fill, F.FillIndex);
    if (fillSame)
        cLogoList_Click(); // choosing the entry it holds runs nothing; show it all the same
    host_.setAnimationListIndex(AnimationList::Key, F.KeyIndex);
    // A repeat count of 0 is not shown; field 5 then keeps its last value.
    if (F.RepeatCount != 0)
        setField(5, F.RepeatCount);
}

// ---------------------------------------------------------------------------
// Insert and delete.

void AnimationController::bInsFra_Click()
{
    // Prepares the dialog and changes no frame; the request comes back through applyInsertDelete.
    // A segment at its limit, by frames or by steps, gets a message instead.
    stopPreview();
    const AnimSegment& segment = s_.AnimSegments[std::size_t(currentSegment())];
    const std::int64_t used = AnimSegmentSteps(segment);
    const int frames = host_.animationField(1);
    if (frames >= kAnimMaxSegmentSteps || used >= kAnimMaxSegmentSteps) {
        host_.animationMessage(animation::segmentFullMessage());
        return;
    }
    InsDelSetup d;
    d.caption = QStringLiteral("Insert Frame(s)");
    d.verb = QStringLiteral("Insert");
    d.object = QStringLiteral("Frame(s)");
    d.reference = QStringLiteral("Frame");
    // Repeats use up room too: the most that can be asked for is what the step limit leaves, not
    // the limit less the number of frames.
    d.reqMaximum = int(kAnimMaxSegmentSteps - used);
    d.varMaximum = frames;
    d.varValue = host_.animationField(3);
    host_.insertDeleteDialog().open(d);
}

namespace {

// The dialog set up for deleting one item, or a range once "Through to" is ticked.
InsDelSetup deleteSetup(const QString& what, const QString& object, int count, int current)
{
    // The second bound starts at the current item and cannot go below it: for item 3 of 8 it runs
    // from 3 to 8. Both bounds count from 1 and belong to the range.
    InsDelSetup d;
    d.caption = QStringLiteral("Delete ") + object;
    d.remove = true;
    d.throughCaption = QStringLiteral("Through to ") + what;
    d.verb = QStringLiteral("Delete");
    d.object = object;
    d.reference = QStringLiteral("Inclusive");
    d.reqMaximum = count;
    d.reqValue = current;
    d.varMinimum = current;
    d.varMaximum = count;
    d.varValue = current;
    return d;
}

} // namespace

void AnimationController::bDelFra_Click()
{
    stopPreview();
    host_.insertDeleteDialog().open(deleteSetup(QStringLiteral("Frame"), QStringLiteral("Frame(s)"),
                                                host_.animationField(1), host_.animationField(3)));
}

void AnimationController::bDelSeg_Click()
{
    stopPreview();
    host_.insertDeleteDialog().open(deleteSetup(QStringLiteral("Segment"), QStringLiteral("Segment(s)"),
                                                host_.animationField(0), host_.animationField(2)));
}

void AnimationController::dInsSeg_Click()
{
    stopPreview();
    InsDelSetup d;
    d.caption = QStringLiteral("Insert Segment(s)");
    d.verb = QStringLiteral("Insert");
    d.object = QStringLiteral("Segment(s)");
    d.reference = QStringLiteral("Segment");
    // This maximum does not depend on how many segments exist, so a request within it can still be
    // refused by insertSegments.
    d.reqMaximum = kAnimMaxSegments - 1;
    d.varMaximum = int(s_.AnimSegments.size());
    d.varValue = host_.animationField(2);
    host_.insertDeleteDialog().open(d);
}

// Acts on index 1 alone. InvertSegment gets the state and not the host, so the run for field 2 has
// to bring fields and lists up to date afterwards.
void AnimationController::cmdAutoLoad_Click(int index)
{
    if (index == 1)
        animation::InvertSegment(s_, int(vb::CInt(vb::Val(host_.animationFieldText(2)) - 1)));
    if (index == 1)
        udtNumFr_Change(2);
}

// Carries out a dialog request. For a delete, first and second are the ends of the range; for an
// insert, first is how many and second the item to insert next to. A refusal is returned as text
// before any field is set; nullopt means done.
std::optional<QString> AnimationController::applyInsertDelete(const InsDelRequest& r)
{
    stopPreview();
    const int seg = currentSegment();
    if (r.remove) {
        // Both ends count: 3 through 5 removes three items, starting at index 2. Without `through`
        // one item goes, whatever second holds.
        const int count = r.through ? r.second - r.first + 1 : 1;
        if (r.segments) {
            const int total = int(s_.AnimSegments.size());
            // Taking out every segment is turned into a reset, because the model has to keep at
            // least one.
            if (total <= 1 || count >= total) {
                animation::resetSegments(s_);
                setField(2, 1);
                setField(4, 0);
                setField(0, 1);
            } else {
                animation::deleteSegments(s_, r.first - 1, count);
                // The table is already cut, so the run for field 0 finds the matching count and
                // neither adds nor drops segments.
                setField(0, int(s_.AnimSegments.size()));
                setField(2, 1);
            }
        } else {
            animation::deleteFrames(s_, seg, r.first - 1, count);
            setField(1, int(s_.AnimSegments[std::size_t(seg)].size()));
            setField(3, 1);
        }
    } else {
        // Item numbers count from 1 and positions from 0: before item 4 is position 3, after it
        // position 4.
        const int at = r.before ? r.second - 1 : r.second;
        if (r.segments) {
            if (std::optional<QString> refusal = animation::insertSegments(s_, at, r.first))
                return refusal;
            setField(0, int(s_.AnimSegments.size()));
            // Selects number r.second: the first new segment when inserted before, the reference
            // segment itself when inserted after.
            setField(2, std::clamp(r.second, 1, int(s_.AnimSegments.size())));
        } else {
            if (std::optional<QString> refusal = animation::insertFrames(s_, seg, at, r.first))
                return refusal;
            setField(1, int(s_.AnimSegments[std::size_t(seg)].size()));
            setField(3, std::clamp(r.second, 1, int(s_.AnimSegments[std::size_t(seg)].size())));
        }
    }
    // Show where the model now stands, even where no field changed.
    if (r.segments)
        udtNumFr_Change(2);
    else
        UpdAnniFrame(currentSegment(), currentFrame());
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Playlist commands.

void AnimationController::refillAllLists()
{
    refillList(AnimationList::Fill);
    refillList(AnimationList::Key);
}

// Resets the model and also the controls that a playlist file covers. Like NewPlaylist it keeps
// fill entry 0 and key entries 0 and 1, but here short tables are also filled up to that length.
void AnimationController::btnNewPlay_Click()
{
    stopPreview();
    animation::resetSegments(s_);
    setField(2, 1);
    setField(4, 0);
    setField(0, 1);
    if (s_.AnimFillFiles.empty())
        s_.AnimFillFiles.resize(1);
    s_.AnimFillFiles.resize(1);
    refillList(AnimationList::Fill);
    host_.setAnimationListIndex(AnimationList::Fill, 0);
    host_.setFramePreviewSize(256, 64);
    if (s_.AnimKeyFiles.size() < 2)
        s_.AnimKeyFiles.resize(2);
    s_.AnimKeyFiles.resize(2);
    refillList(AnimationList::Key);
    host_.setAnimationListIndex(AnimationList::Key, 0);
    host_.setGpiChoice(0);
    host_.setQuickSelectChoice(0);
    // The order is the one loadPlaylist and savePlaylist use: fadeIn, fadeOut, hold, maxIntens.
    host_.setEffectSliderValues({560, 560, 600, 0});
    udtNumFr_Change(2);
}

// Decodes the whole file into a workspace of its own and touches the shared state only once that
// has succeeded. The busy pointer is taken back on each way out.
bool AnimationController::loadPlaylist(const QString& path)
{
    host_.setBusyPointer(true);
    host_.setAnimationStatus(QStringLiteral("Loading Animation Data"), 3);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        host_.setBusyPointer(false);
        host_.animationMessage(QStringLiteral("Not a Valid Animation Playlist, file to small."));
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // Hands the decoder the entries that belong to no file: fill entry 0 and the first two key
    // entries, made up with defaults where the tables are shorter.
    animation::PlaylistWorkspace placeholders;
    placeholders.fillFiles = {s_.AnimFillFiles.empty() ? AnimFileEntry{} : s_.AnimFillFiles[0]};
    placeholders.keyFiles = s_.AnimKeyFiles;
    placeholders.keyFiles.resize(2);
    const animation::PlaylistReadResult r = animation::decodePlaylist(bytes, placeholders);
    if (!r.ok) {
        // The workspace stays as it was.
        host_.setBusyPointer(false);
        host_.animationMessage(r.message);
        return false;
    }
    const animation::PlaylistWorkspace& w = r.workspace;
    // Comes before the field writes, whose runs read the segment tables.
    animation::applyPlaylistWorkspace(s_, w);
    host_.setGpiChoice(w.gpi);
    host_.setQuickSelectChoice(w.quickSelect);
    host_.setEffectSliderValues({w.fadeIn, w.fadeOut, w.hold, w.maxIntens});
    s_.AnimProgrammaticChange = true;
    setField(0, int(s_.AnimSegments.size()));
    // The lists need their rows before a frame is shown, because UpdAnniFrame selects by index.
    refillAllLists();
    s_.AnimProgrammaticChange = true;
    setField(2, 1);
    // Called outright, because field 2 may have held 1 already and writing the same value may run
    // nothing.
    udtNumFr_Change(2);
    UpdAnniFrame(0, 0);
    host_.setLogoPosition(w.logoTop, w.logoLeft);
    host_.setBusyPointer(false);
    host_.setAnimationStatus(QStringLiteral("Animation File Loaded"), 2);
    return true;
}

// Joins the segments and file tables from the state with the choices, sliders and logo position
// that the host holds, then encodes and writes them. Returns false after a message when either
// step fails.
bool AnimationController::savePlaylist(const QString& path)
{
    host_.setBusyPointer(true);
    host_.setAnimationStatus(QStringLiteral("Writing Animation Data"), 3);
    animation::PlaylistWorkspace w = animation::playlistWorkspaceOf(s_);
    w.gpi = host_.gpiChoice();
    w.quickSelect = host_.quickSelectChoice();
    const std::array<int, 4> sliders = host_.effectSliderValues();
    w.fadeIn = sliders[0];
    w.fadeOut = sliders[1];
    w.hold = sliders[2];
    w.maxIntens = sliders[3];
    w.logoTop = host_.logoTop();
    w.logoLeft = host_.logoLeft();
    const std::optional<QByteArray> image = animation::encodePlaylist(w);
    QString why;
    // The write is tried only when the encoder returned an image. The message below tells the two
    // apart: kPlaylistOverflow without an image, 75 when the write failed.
    const bool ok = image && animation::writePlaylistFile(path, *image, &why);
    host_.setBusyPointer(false);
    if (!ok) {
        host_.animationMessage(QStringLiteral("Error saving Playlist. Contact Orvane with Err.#")
                               + vb::Str(image ? 75 : animation::kPlaylistOverflow));
        return false;
    }
    host_.setAnimationStatus(QStringLiteral("Animation File Saved"), 2);
    return true;
}

void AnimationController::btnLoadPlay_Click()
{
    stopPreview();
    s_.LoadFolder = orvanetalun::AddTrailingBackslash(
        host_.animationSetting(QStringLiteral("File"), QStringLiteral("Load"), s_.AppDataFolder + QLatin1Char('/')));
    const std::optional<QString> path =
        host_.choosePlaylistFile(false, s_.LoadFolder + s_.CurrentFilePath + QStringLiteral(".ova"), s_.LoadFolder);
    if (!path)
        return;
    // Set before loading, so the chosen path is remembered even when the file turns out to be
    // unreadable.
    s_.CurrentFilePath = *path;
    host_.rememberLoadFolder();
    loadPlaylist(*path);
}

void AnimationController::btnSAnniPL_Click()
{
    stopPreview();
    s_.LoadFolder = orvanetalun::AddTrailingBackslash(
        host_.animationSetting(QStringLiteral("File"), QStringLiteral("Load"), s_.AppDataFolder + QLatin1Char('/')));
    const std::optional<QString> path =
        host_.choosePlaylistFile(true, s_.CurrentFilePath + QStringLiteral(".ova"), s_.LoadFolder);
    // Unlike the load command, closing the dialog without a choice is reported with an error
    // number; the current path stays as it was.
    if (!path) {
        host_.animationMessage(QStringLiteral("Error saving Playlist. Contact Orvane with Err.#") + vb::Str(32755));
        return;
    }
    s_.CurrentFilePath = *path;
    host_.rememberLoadFolder();
    savePlaylist(*path);
}
