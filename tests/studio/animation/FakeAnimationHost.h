/*
 * Stands in for the animation page's window so that builder and preview code can run without one,
 * answering from plain members that a test sets and reads directly. The setters for list choice,
 * numbered fields and speed store a changed value first and then run a callback, so the attached
 * code reacts inside the setter, as it would to a widget's signal. A test attaches a controller
 * through drive before it relies on those reactions. The preview is modelled by picture identity:
 * a picture is tied to the file name last loaded, and showing it again records that name.
 */
#pragma once
// A fake animation page: lists, fields and a recording of what the builder asked of the window.
#include "studio/animation/AnimationController.h"
#include "studio/animation/AnimationHost.h"
#include "studio/animation/frmInsDel.h"
#include "studio/model/StudioState.h"

#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

// Shares the StudioState with the code under test by reference, so the state must outlive the
// host. Importing a picture writes its result there, and loading a preview reads ImagePreviewOn
// from it.
class FakeAnimationHost : public AnimationHost {
public:
    explicit FakeAnimationHost(StudioState& state) : s(state) {}

    void addInvertSegmentButton() override { ++invertButtons; }
    void setAnimationPreviewVisible(bool visible) override { previewVisible = visible; }
    int animationListCount(AnimationList list) const override { return int(entries(list).size()); }
    // Leaves the current choice untouched, even when the removed row was the chosen one or lay
    // before it; the caller sets the choice afterwards.
    void removeAnimationListItem(AnimationList list, int index) override { entries(list).removeAt(index); }
    void setAnimationListIndex(AnimationList list, int index) override
    {
        int& current = list == AnimationList::Fill ? fillIndex : keyIndex;
        if (current == index)
            return;
        // Stored before the callback, so the handler reads the new choice, and a handler that sets
        // the same index again returns at the check above instead of recursing.
        current = index;
        if (onListChoice)
            onListChoice(list);
    }
    int animationListIndex(AnimationList list) const override
    {
        return list == AnimationList::Fill ? fillIndex : keyIndex;
    }
    void addAnimationListItem(AnimationList list, const QString& text) override { entries(list) << text; }
    void setAnimationListItems(AnimationList list, const QStringList& texts) override
    {
        entries(list) = texts;
        (list == AnimationList::Fill ? fillIndex : keyIndex) = -1;
    }
    // Accepts every picture Qt can read; a 32-bit one sets Is32Bit.
    void importFramePicture(const QString& path, const QString& kind) override
    {
        // Records the bare file name without its folder, for example "Image:f1.bmp"; refuse is
        // matched by the bare name too.
        imports << kind + QLatin1Char(':') + QFileInfo(path).fileName();
        const QImage image(path);
        s.FrameAccepted = !image.isNull() && !refuse.contains(QFileInfo(path).fileName());
        // A refused picture leaves Is32Bit false even if it has an alpha channel.
        s.Is32Bit = s.FrameAccepted && image.hasAlphaChannel();
    }
    bool loadFramePreview(const QString& path) override
    {
        // With Image Preview off nothing is recorded, yet the load still reports success. The path
        // is not opened either, so a missing file has to be noticed by the caller.
        if (s.ImagePreviewOn) {
            previews << QFileInfo(path).fileName();
            shown << QFileInfo(path).fileName();
        }
        return true;
    }
    void clearFramePreview() override
    {
        ++previewClears;
        // The empty entry keeps a cleared preview in its place within the sequence.
        shown << QString();
    }
    void showFrameMask(int red, int green, int blue) override { mask = {red, green, blue}; }
    std::optional<QStringList> chooseFramePictures(const QString& title, const QString&, const QString&) override
    {
        dialogTitles << title;
        return chosen;
    }
    void animationMessage(const QString& text) override { messages << text; }
    void setAnimationStatus(const QString& text, int) override { status = text; }
    QString animationSetting(const QString& section, const QString& key, const QString& fallback) const override
    {
        return settings.value(section + QLatin1Char('/') + key.toLower(), fallback);
    }
    void saveAnimationSetting(const QString& section, const QString& key, const QString& value) override
    {
        settings[section + QLatin1Char('/') + key.toLower()] = value;
    }
    int animationField(int index) const override { return fields[std::size_t(index)]; }
    void setAnimationField(int index, int value) override
    {
        int& field = fields[std::size_t(index)];
        // Clamped before the comparison: 40 for field 0 becomes 32, and 0 becomes 1, which is no
        // change and runs no callback if the field already holds 1.
        value = std::clamp(value, minimum[std::size_t(index)], maximum[std::size_t(index)]);
        if (field == value)
            return;
        field = value;
        if (onFieldChange)
            onFieldChange(index);
    }
    // Text and number are kept apart: setting one does not update the other, and no callback runs.
    void setAnimationFieldText(int index, const QString& text) override { texts[std::size_t(index)] = text; }
    QString animationFieldText(int index) const override { return texts[std::size_t(index)]; }
    frmInsDel& insertDeleteDialog() override
    {
        // Made on first use and then kept, so handlers attached to the dialog stay in place for
        // later calls.
        if (!dialog)
            dialog = std::make_unique<frmInsDel>();
        return *dialog;
    }
    int gpiChoice() const override { return gpi; }
    void setGpiChoice(int choice) override { gpi = choice; }
    int quickSelectChoice() const override { return quick; }
    void setQuickSelectChoice(int choice) override { quick = choice; }
    std::array<int, 4> effectSliderValues() override { return sliders; }
    void setEffectSliderValues(const std::array<int, 4>& values) override { sliders = values; }
    double logoTop() const override { return top; }
    double logoLeft() const override { return left; }
    void setLogoPosition(double t, double l) override
    {
        top = t;
        left = l;
    }
    void setFramePreviewSize(int width, int height) override { previewSize = {width, height}; }
    std::optional<QString> choosePlaylistFile(bool, const QString& proposed, const QString&) override
    {
        proposals << proposed;
        return playlistPath;
    }
    void rememberLoadFolder() override {}
    void setBusyPointer(bool b) override { busy = b; }
    int previewSpeed() const override { return speed; }
    void setPreviewSpeed(int value) override
    {
        if (speed == value)
            return;
        // Stored before the callback, because the handler may correct the value through this same
        // setter, as when 40 snaps to 45. The nested call ends once it sets the value already
        // held.
        speed = value;
        if (onSpeedChange)
            onSpeedChange();
    }
    void setPreviewSpeedCaption(const QString& caption) override { speedCaption = caption; }
    bool loopSegmentChecked() const override { return loopSegment; }
    void showPreviewPosition(const QString& segment, const QString& frame) override
    {
        positions << segment + QLatin1Char('/') + frame;
    }
    // Pictures stand for the file last loaded into them.
    void freshFramePreview() override { held = std::make_shared<gdi::Dib>(1, 1, 24); }
    gdi::DibPtr framePreviewPicture() override
    {
        // The name is fixed when the picture is first asked for, after the load. Loading another
        // file into the same picture does not rename it, so each new file needs freshFramePreview
        // first.
        if (held && !previews.isEmpty() && !names.contains(held.get()))
            names[held.get()] = previews.back();
        return held;
    }
    void showFramePreviewPicture(const gdi::DibPtr& picture) override
    {
        held = picture;
        // Adds to shown but not to previews, which lets a test tell a repeated picture from a
        // second decoding. A picture without a name is recorded as an empty string.
        shown << names.value(picture.get());
    }
    void popUpLogoControl() override { ++popUps; }

    // Connects the fields and lists to a controller, as the window's signals do.
    void drive(AnimationController& c)
    {
        onFieldChange = [&c](int i) { c.udtNumFr_Change(i); };
        onListChoice = [&c](AnimationList list) {
            if (list == AnimationList::Fill)
                c.cLogoList_Click();
            else
                c.cKeyList_Click();
        };
        if (dialog || true) {
            // Passes the controller's answer back to the dialog; the dialog's own messages join
            // the page's list.
            insertDeleteDialog().apply = [&c](const InsDelRequest& r) { return c.applyInsertDelete(r); };
            insertDeleteDialog().message = [this](const QString& m) { messages << m; };
        }
    }

    QStringList& entries(AnimationList list) { return list == AnimationList::Fill ? fills : keys; }
    const QStringList& entries(AnimationList list) const { return list == AnimationList::Fill ? fills : keys; }

    StudioState& s;
    // The fixed first rows shift the files: the first fill has index 1 and the first key file
    // index 2.
    QStringList fills{"Not Selected"};
    QStringList keys{"None", "Key Signal"};
    int fillIndex = 0;
    int keyIndex = 0;
    int invertButtons = 0;
    bool previewVisible = false;
    QStringList imports;
    QStringList previews;
    int previewClears = 0;
    // -1 is no colour value, so it shows that no mask has been set yet.
    std::array<int, 3> mask{-1, -1, -1};
    // Empty means that the user cancelled the file dialog.
    std::optional<QStringList> chosen;
    QStringList dialogTitles;
    QStringList refuse;
    QStringList messages;
    QString status;
    QMap<QString, QString> settings;
    // The three arrays share one index per field, and the starting values lie within the limits
    // below.
    std::array<int, 7> fields{1, 1, 1, 1, 0, 1, 0};
    std::array<int, 7> minimum{1, 1, 1, 1, 0, 1, 0};
    std::array<int, 7> maximum{32, 65535, 32, 65535, 65535, 65535, 100};
    std::array<QString, 7> texts;
    std::function<void(int)> onFieldChange;
    std::function<void(AnimationList)> onListChoice;
    std::unique_ptr<frmInsDel> dialog;
    int gpi = 0;
    int quick = 0;
    std::array<int, 4> sliders{560, 560, 600, 0};
    double top = 0;
    double left = 0;
    std::pair<int, int> previewSize{0, 0};
    QStringList proposals;
    std::optional<QString> playlistPath;
    bool busy = false;
    int speed = 15;
    std::function<void()> onSpeedChange;
    QString speedCaption;
    bool loopSegment = false;
    QStringList positions;
    QStringList shown; // every picture the preview showed, in order; empty for a cleared one
    int popUps = 0;
    gdi::DibPtr held;
    // Keyed by address and not owning: the picture is kept alive by held or by whoever took it.
    QMap<const gdi::Dib*, QString> names;
};
