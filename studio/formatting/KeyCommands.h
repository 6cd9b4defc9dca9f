#pragma once
// The key commands of the main window: getting a logo and its key, undoing,
// resetting and deleting the logo, the key modes and views, the soft key, the
// low-pass filter, the colour picks and the self key. They work on the
// StudioState's work pictures and on the window through KeyHost.
//
// Every command refuses to run while the low-pass filter lets window events
// run (it is then busy()); the filter stops when its picture goes away.
#include "studio/formatting/KeyHost.h"

#include <QString>

#include <functional>

struct StudioState;

namespace formatting {

class KeyCommands {
public:
    KeyCommands(StudioState& state, KeyHost& host) : s(state), host(host) {}

    // Get logo and key.
    void Command1_Click();
    void mnuGetKey_Click();

    // Clear, reset and undo.
    void mnuUndoForm_Click();
    void mnuDeleteLogo_Click();
    void mnuResetLogo_Click();
    void mnuFormat_Click();
    void mnuSBack_Click();
    void mnuMapOver_Click();

    // Key modes and views.
    void ChangeKey();
    void mnuInvKey_Click();
    void mnuKeyAndColor_Click();
    void mnuKeyP_Click();

    // Soft key.
    void CreateSoftKey();
    void mnuSoftKey_Click();
    void mnuAutoFilter_Click();

    // Low-pass filter.
    void LowPassFilter();
    void mnuLPC_Click();
    void mnuAutoFC_Click();

    // Colours: page 0 logo, 1 slate, 2 animation; other pages do nothing.
    void SetMaskColor(int page);
    void SetDropColor();
    void SetMaxIntensity();
    void mnuSetKey_Click();
    void mnuSetDrop_Click();

    // Self key: the key becomes a copy of the fill, the combined picture the
    // fill times itself.
    void SetSelfKey2();

    // True while the low-pass filter runs.
    bool busy() const { return busy_; }
    // Runs once when the running command ends (the window's deferred close).
    std::function<void()> whenIdle;

private:
    QString loadFolder() const;
    bool importKey();
    // The "Get Key" dialog on the load folder; false when it was cancelled.
    bool keyDialog();
    void keyFromFillStands();
    void showNewLogo();
    bool runLowPass();
    gdi::ColorRef fillPixelAtClick() const;
    void finished();

    StudioState& s;
    KeyHost& host;
    bool busy_ = false;
};

} // namespace formatting
