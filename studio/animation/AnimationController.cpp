#include "studio/animation/AnimationController.h"

#include "library/PathNames.h"
#include "library/clsFileSystem.h"
#include "studio/animation/FrameMask.h"
#include "studio/model/StudioState.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

std::vector<AnimFileEntry>& filesOf(StudioState& s, AnimationList list)
{
    return list == AnimationList::Fill ? s.AnimFillFiles : s.AnimKeyFiles;
}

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

void AnimationController::NewPlaylist()
{
    StudioState& s = s_;
    s.AnimCurSegment = kAnimNotPlaying;
    s.AnimCurFrame = kAnimNotPlaying;
    s.AnimSegments.assign(1, AnimSegment{AnimFrame{}});
    s.AnimSegmentAttrs.assign(1, AnimSegmentAttr{});
    if (s.AnimFillFiles.size() > 1)
        s.AnimFillFiles.resize(1);
    if (s.AnimKeyFiles.size() > 2)
        s.AnimKeyFiles.resize(2);
    while (host_.animationListCount(AnimationList::Fill) > 1)
        host_.removeAnimationListItem(AnimationList::Fill, host_.animationListCount(AnimationList::Fill) - 1);
    while (host_.animationListCount(AnimationList::Key) > 2)
        host_.removeAnimationListItem(AnimationList::Key, host_.animationListCount(AnimationList::Key) - 1);
    host_.setAnimationListIndex(AnimationList::Fill, 0);
    host_.setAnimationListIndex(AnimationList::Key, 0);
}

void AnimationController::stopPreview()
{
    s_.AnimCurSegment = kAnimNotPlaying;
    s_.AnimCurFrame = kAnimNotPlaying;
}

int AnimationController::currentSegment() const
{
    const int last = int(s_.AnimSegments.size()) - 1;
    return std::clamp(host_.animationField(2) - 1, 0, std::max(0, last));
}

int AnimationController::currentFrame() const
{
    const int seg = currentSegment();
    const int last = seg < int(s_.AnimSegments.size()) ? int(s_.AnimSegments[std::size_t(seg)].size()) - 1 : 0;
    return std::clamp(host_.animationField(3) - 1, 0, std::max(0, last));
}

void AnimationController::refillList(AnimationList list)
{
    QStringList names;
    for (const AnimFileEntry& e : filesOf(s_, list))
        names << e.FileName;
    host_.setAnimationListItems(list, names);
}

void AnimationController::sampleMask(std::size_t entry, const QString& path)
{
    // The frame's own top-left pixel, whether or not the preview shows it.
    const std::optional<animation::FrameColour> c = animation::framePixel00(path);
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

int AnimationController::enterFramePicture(AnimationList list, const QString& folder, const QString& name)
{
    std::vector<AnimFileEntry>& files = filesOf(s_, list);
    int found = -1;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].FileName == name && files[i].Folder == folder)
            found = int(i);
    if (found >= 0)
        return found;
    const QString path = folder + name;
    s_.FrameAccepted = false;
    host_.importFramePicture(path, list == AnimationList::Fill ? kFillFrameKind : kKeyFrameKind);
    if (!s_.FrameAccepted)
        return -1;
    AnimFileEntry entry;
    entry.FileName = name;
    entry.Folder = folder;
    if (list == AnimationList::Fill)
        entry.Is32Bit = s_.Is32Bit;
    files.push_back(entry);
    if (list == AnimationList::Fill)
        sampleMask(files.size() - 1, path);
    return int(files.size()) - 1;
}

void AnimationController::bSelLogo_Click()
{
    stopPreview();
    s_.LoadFolder = orvanetalun::AddTrailingBackslash(
        host_.animationSetting(QStringLiteral("File"), QStringLiteral("Load"), s_.AppDataFolder + QLatin1Char('/')));
    s_.ImportFileType = host_.animationSetting(QStringLiteral("File"), QStringLiteral("Type"), QStringLiteral("*.bmp"));
    host_.setAnimationStatus(QStringLiteral("Getting Frame Logo"), 3);
    const std::optional<QStringList> chosen =
        host_.chooseFramePictures(QStringLiteral("Get Logo"), s_.LoadFolder, s_.ImportFileType);
    if (!chosen || chosen->isEmpty())
        return;
    addFillPictures(*chosen);
}

void AnimationController::bSelKey_Click()
{
    stopPreview();
    s_.LoadFolder = orvanetalun::AddTrailingBackslash(
        host_.animationSetting(QStringLiteral("File"), QStringLiteral("Load"), s_.AppDataFolder + QLatin1Char('/')));
    s_.ImportFileType = host_.animationSetting(QStringLiteral("File"), QStringLiteral("Type"), QStringLiteral("*.bmp"));
    host_.setAnimationStatus(QStringLiteral("Getting Frame Key"), 3);
    const std::optional<QStringList> chosen =
        host_.chooseFramePictures(QStringLiteral("Get Key"), s_.LoadFolder, s_.ImportFileType);
    if (!chosen || chosen->isEmpty())
        return;
    addKeyPictures(*chosen);
}

void AnimationController::addFillPictures(const QStringList& paths)
{
    stopPreview();
    if (paths.isEmpty())
        return;
    const int seg = currentSegment();
    const int frame = currentFrame();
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
        host_.saveAnimationSetting(QStringLiteral("File"), QStringLiteral("load"), orvanetalun::AddTrailingBackslash(folder));
        host_.loadFramePreview(folder + name);
        sampleMask(std::size_t(index), folder + name);
        return;
    }
    int first = -1;
    int last = -1;
    for (const QString& path : paths) {
        const QString name = orvanetalun::fileNameOf(path);
        const std::size_t before = s_.AnimFillFiles.size();
        const int index = enterFramePicture(AnimationList::Fill, folder, name);
        if (index < 0) {
            host_.animationMessage(QStringLiteral("File ") + name + QStringLiteral(" not entered. File not correct."));
            continue;
        }
        if (s_.AnimFillFiles.size() == before)
            continue; // listed already
        host_.addAnimationListItem(AnimationList::Fill, name);
        if (first < 0)
            first = index;
        last = index;
    }
    if (first >= 0) {
        // The first and the last added exchange their pictures.
        AnimFileEntry& a = s_.AnimFillFiles[std::size_t(first)];
        AnimFileEntry& b = s_.AnimFillFiles[std::size_t(last)];
        std::swap(a.FileName, b.FileName);
        std::swap(a.MaskRed, b.MaskRed);
        std::swap(a.MaskGreen, b.MaskGreen);
        std::swap(a.MaskBlue, b.MaskBlue);
        std::swap(a.Is32Bit, b.Is32Bit);
    }
    refillList(AnimationList::Fill);
    s_.AnimSegments[std::size_t(seg)][std::size_t(frame)].FillIndex = qint16(std::max(first, 0));
    host_.setAnimationListIndex(AnimationList::Fill, std::max(first, 0));
    host_.saveAnimationSetting(QStringLiteral("File"), QStringLiteral("load"), orvanetalun::AddTrailingBackslash(folder));
    showFramePicture(std::max(first, 0));
}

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
            host_.saveAnimationSetting(QStringLiteral("File"), QStringLiteral("load"), orvanetalun::AddTrailingBackslash(folder));
        }
        s_.AnimSegments[std::size_t(seg)][std::size_t(frame)].KeyIndex = qint16(index);
        host_.setAnimationListIndex(AnimationList::Key, index);
        return;
    }
    int first = -1;
    int last = -1;
    for (const QString& path : paths) {
        const QString name = orvanetalun::fileNameOf(path);
        const std::size_t before = s_.AnimKeyFiles.size();
        const int index = enterFramePicture(AnimationList::Key, folder, name);
        if (index < 0)
            return; // a refused key ends the batch; those added stay
        if (s_.AnimKeyFiles.size() == before)
            continue;
        host_.addAnimationListItem(AnimationList::Key, name);
        if (first < 0)
            first = index;
        last = index;
    }
    if (first >= 0)
        std::swap(s_.AnimKeyFiles[std::size_t(first)].FileName, s_.AnimKeyFiles[std::size_t(last)].FileName);
    refillList(AnimationList::Key);
    s_.AnimSegments[std::size_t(seg)][std::size_t(frame)].KeyIndex = qint16(std::max(first, 0));
    host_.setAnimationListIndex(AnimationList::Key, std::max(first, 0));
    host_.saveAnimationSetting(QStringLiteral("File"), QStringLiteral("load"), orvanetalun::AddTrailingBackslash(folder));
}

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
                host_.animationMessage(QStringLiteral("File ") + f->FileBaseName +
                                       QStringLiteral(" not entered. File not correct."));
            } else {
                if (s_.AnimFillFiles.size() > before)
                    host_.addAnimationListItem(AnimationList::Fill, f->FileBaseName);
                last = index;
            }
        }
        segment = &s_.AnimSegments[std::size_t(seg)];
        const std::size_t at = std::size_t(s_.AnimStartFrame) + std::size_t(i);
        if (s_.AnimStartFrame < 0 || at >= segment->size())
            return; // no frame left for this number
        (*segment)[at].FillIndex = qint16(last);
        if (keySignal)
            (*segment)[at].KeyIndex = 1;
    }
    refillList(AnimationList::Fill);
    const AnimFrame& shown = s_.AnimSegments[std::size_t(currentSegment())][std::size_t(currentFrame())];
    if (shown.FillIndex > 0 && std::size_t(shown.FillIndex) < s_.AnimFillFiles.size())
        host_.loadFramePreview(AnimFilePath(s_.AnimFillFiles[std::size_t(shown.FillIndex)]));
}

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
            host_.animationMessage(QStringLiteral("File ") + f->FileBaseName +
                                   QStringLiteral(" not entered. File not correct."));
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
    host_.saveAnimationSetting(QStringLiteral("File"), QStringLiteral("load"), orvanetalun::AddTrailingBackslash(lastFolder));
}

animation::clsFiles AnimationController::CollectKeyFrameFiles() const
{
    animation::clsFiles result;
    for (const AnimSegment& segment : s_.AnimSegments)
        for (const AnimFrame& f : segment) {
            QString path;
            if (f.KeyIndex > 1 && std::size_t(f.KeyIndex) < s_.AnimKeyFiles.size())
                path = AnimFilePath(s_.AnimKeyFiles[std::size_t(f.KeyIndex)]);
            else if (f.FillIndex >= 0 && std::size_t(f.FillIndex) < s_.AnimFillFiles.size() &&
                     s_.AnimFillFiles[std::size_t(f.FillIndex)].Is32Bit)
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

void AnimationController::showFramePicture(int fillIndex)
{
    if (fillIndex > 0 && std::size_t(fillIndex) < s_.AnimFillFiles.size())
        host_.loadFramePreview(AnimFilePath(s_.AnimFillFiles[std::size_t(fillIndex)]));
}

void AnimationController::cKeyList_Click()
{
    const int index = host_.animationListIndex(AnimationList::Key);
    if (index < 0)
        return;
    s_.AnimSegments[std::size_t(currentSegment())][std::size_t(currentFrame())].KeyIndex = qint16(index);
}

void AnimationController::cLogoList_Click()
{
    const int index = host_.animationListIndex(AnimationList::Fill);
    if (index < 0)
        return;
    s_.AnimSegments[std::size_t(currentSegment())][std::size_t(currentFrame())].FillIndex = qint16(index);
    int r = 0, g = 0, b = 0;
    if (index == 0 || std::size_t(index) >= s_.AnimFillFiles.size()) {
        host_.clearFramePreview();
    } else {
        const AnimFileEntry& e = s_.AnimFillFiles[std::size_t(index)];
        const QString path = AnimFilePath(e);
        bool shown = true;
        if (s_.ImagePreviewOn && !QFileInfo::exists(path)) {
            shown = false;
            if (!QFileInfo(e.Folder).isDir())
                host_.animationMessage(QStringLiteral("Problem loading file, Path Not Valid, Please Create the "
                                                      "following path and move the file! ") +
                                       path);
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
