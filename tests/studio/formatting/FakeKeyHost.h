/*
 * Plays the window for the key commands without showing anything. Input comes from fields the test
 * sets beforehand: menu ticks, queued dialog answers, settings and pixel colours. Output is kept
 * in three ways: named requests go into one ordered call list, some go into lists of their own,
 * and others overwrite a field, so that just the last value remains. Menu ticks and settings work
 * in both directions, since a value written by a command is what the next read returns.
 */
#pragma once
// A main window for the key commands: real pane surfaces and a record of every
// other request.
#include "studio/formatting/KeyHost.h"
#include "tests/studio/formatting/FakePaneHost.h"

#include "platform/forms/CommonDialog.h"
#include "platform/vb/VbError.h"

#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace formatting::test {

class FakeKeyHost : public FakePaneHost<KeyHost> {
public:
    QStringList calls;
    int page = 0;
    bool keyButton = false;
    std::vector<int> viewButtons;
    // Three items start ticked. An item that is not in the map reads as unticked in menuChecked,
    // so the map need not list the whole enum.
    std::map<KeyMenu, bool> checked{{KeyMenu::FillOnly, true}, {KeyMenu::KeyP, true}, {KeyMenu::AutoFilter, true}};
    std::map<KeyMenu, bool> enabled;
    int dropValue = 0;
    std::optional<bool> dropChecked;
    std::optional<bool> dropEnabled;
    // File dialog answers in order; an empty answer is a cancel.
    std::deque<QString> dialogAnswers;
    QStringList dialogTitles;
    QString cd1;
    // Optional hook for a test to act in the middle of a command, at the point where the file type
    // is checked.
    std::function<void(const QString& kind)> onCheckFileType;
    std::map<QString, QString> settings;
    std::pair<QString, QString> sizeReadouts, positionReadouts;
    // Left, top, width and height. The -1 start values tell an untouched marker from one placed at
    // 0, 0.
    std::array<double, 4> mapMarker{-1, -1, -1, -1};
    std::optional<bool> mapMarkerVisible;
    std::map<int, int> checkList;
    std::vector<int> textElements;
    std::optional<ColourReadout> maskReadout, dropReadout, frameReadout;
    // The two pixel getters ignore their coordinates and return these values, so one colour stands
    // for the whole surface. Until a test sets them, the reads give the invalid colour.
    gdi::ColorRef slatePixel = gdi::ClrInvalid;
    gdi::ColorRef previewPixel = gdi::ClrInvalid;
    std::optional<gdi::ColorRef> slateSwatch;
    std::vector<int> slateRepaints;
    int fillIndex = -1;
    std::optional<int> maxIntensity;

    // Reads back the text of the last setStatus call. back() on an empty vector is undefined, so
    // an empty list is answered with an empty string.
    QString statusText() const override { return statuses.empty() ? QString() : statuses.back().first; }
    void refreshWindow() override {}
    bool pageSelected(int p) const override { return p == page; }
    bool keyButtonDown() const override { return keyButton; }
    void setKeyButtonDown(bool down) override { keyButton = down; }
    void pressViewButton(int button) override { viewButtons.push_back(button); }
    bool menuChecked(KeyMenu item) const override
    {
        // find is needed because operator[] would insert a missing item and cannot be used in a
        // const method.
        auto it = checked.find(item);
        return it != checked.end() && it->second;
    }
    void setMenuChecked(KeyMenu item, bool on) override { checked[item] = on; }
    void setMenuEnabled(KeyMenu item, bool on) override { enabled[item] = on; }
    int dropShadowValue() const override { return dropValue; }
    void setDropShadowChecked(bool on) override { dropChecked = on; }
    void setDropShadowEnabled(bool on) override { dropEnabled = on; }

    void SetKeyAsPict() override { calls << QStringLiteral("SetKeyAsPict"); }
    void SetFillAsPict() override { calls << QStringLiteral("SetFillAsPict"); }
    void SetKeyFillAsPict() override { calls << QStringLiteral("SetKeyFillAsPict"); }
    void ClearPictPixNew() override { calls << QStringLiteral("ClearPictPixNew"); }
    void sResetScreen() override { calls << QStringLiteral("sResetScreen"); }
    void pressFormat() override { calls << QStringLiteral("pressFormat"); }
    void SetSlateBCGD() override { calls << QStringLiteral("SetSlateBCGD"); }
    void showMapWindow() override { calls << QStringLiteral("showMapWindow"); }
    void MakeMaskBitmaps(const QString& mode) override { calls << QStringLiteral("MakeMaskBitmaps ") + mode; }
    void CopyToDib() override { calls << QStringLiteral("CopyToDib"); }
    void RememberLoadFolder(int mode) override { calls << QStringLiteral("RememberLoadFolder %1").arg(mode); }

    QString showFileDialog(const QString& folder, const QString& title) override
    {
        // Recorded before the answer is looked at, so cancelled dialogs are listed too. Title
        // "Open" with folder "C:/a" gives the entry "Open@C:/a".
        dialogTitles << title + QLatin1Char('@') + folder;
        // A queue that has run out counts as a cancel as well, so a test that expects no choice
        // need not queue anything.
        if (dialogAnswers.empty() || dialogAnswers.front().isEmpty()) {
            // A queued cancel is used up before the throw, which leaves the following answer for
            // the next dialog. pop_front on an empty deque would be undefined.
            if (!dialogAnswers.empty())
                dialogAnswers.pop_front();
            // Cancel reaches the command as an error and not as a return value, and cd1 keeps its
            // previous file name.
            throw vb::VbError(forms::cdlCancel, QStringLiteral("CommonDialog"), QStringLiteral("Cancel was selected."));
        }
        cd1 = dialogAnswers.front();
        dialogAnswers.pop_front();
        return cd1;
    }
    QString CD1FileName() const override { return cd1; }
    void CheckFileType(const QString& kind) override
    {
        calls << QStringLiteral("CheckFileType ") + kind;
        if (onCheckFileType)
            onCheckFileType(kind);
    }
    void showAudioWindow() override { calls << QStringLiteral("showAudioWindow"); }

    QString getSetting(const QString& section, const QString& key, const QString& fallback) const override
    {
        // The section/key form must match the one in saveSetting, or saved values would not be
        // found. A stored empty string is returned as it is and does not bring up the fallback.
        auto it = settings.find(section + QLatin1Char('/') + key);
        return it == settings.end() ? fallback : it->second;
    }
    void saveSetting(const QString& section, const QString& key, const QString& value) override
    {
        settings[section + QLatin1Char('/') + key] = value;
        // The arg() call with three strings fills the markers in one pass, so a value that itself
        // contains "%1" is left alone.
        calls << QStringLiteral("saveSetting %1/%2=%3").arg(section, key, value);
    }
    void setSizeReadouts(const QString& h, const QString& w) override { sizeReadouts = {h, w}; }
    void setPositionReadouts(const QString& t, const QString& l) override { positionReadouts = {t, l}; }
    void resetScrollBars() override { calls << QStringLiteral("resetScrollBars"); }
    void setMapMarker(double l, double t, double w, double h) override { mapMarker = {l, t, w, h}; }
    void moveMapMarker(double l, double t) override
    {
        // Slots 2 and 3, the width and height, stay as setMapMarker left them.
        mapMarker[0] = l;
        mapMarker[1] = t;
    }
    void setMapMarkerVisible(bool v) override { mapMarkerVisible = v; }
    void setCheckListItem(int index, int value) override { checkList[index] = value; }
    void layOutTextElement(int item) override { textElements.push_back(item); }
    void showMaskReadout(const ColourReadout& r) override { maskReadout = r; }
    void showDropReadout(const ColourReadout& r) override { dropReadout = r; }
    void showFrameMaskReadout(const ColourReadout& r) override { frameReadout = r; }
    gdi::ColorRef slateCanvasPixel(int, int) override { return slatePixel; }
    gdi::ColorRef animationPreviewPixel(int, int) override { return previewPixel; }
    void setSlateBackSwatch(gdi::ColorRef c) override { slateSwatch = c; }
    void repaintSlate(int index) override { slateRepaints.push_back(index); }
    int fillListIndex() const override { return fillIndex; }
    void setMaxIntensity(int percent) override { maxIntensity = percent; }
};

} // namespace formatting::test
