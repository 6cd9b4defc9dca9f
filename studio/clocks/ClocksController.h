#pragma once
// The clock, temperature and date logos' work on the main window, through its host.
#include "studio/clocks/ClocksHost.h"

struct StudioState;

class ClocksController {
public:
    ClocksController(StudioState& state, ClocksHost& host) : s_(state), host_(host) {}

    // Creates the date logo's element images on the logo panes.
    void SetUpDateImages();
    // Ticks the text-logo check boxes from their settings (ACLK/...Choosen);
    // each box whose state changes runs its click handling.
    void LoadLogoChoices();
    // Applies text-logo check box Index (0 unticked, 1 ticked, 2 grayed): a
    // ticked or unticked box saves its choice, sets its flag and shows or hides
    // its element's images, and a ticked one shows the settings window; a text
    // element is then redrawn on the shown panes, the settings window shows
    // the tabs of the ticked boxes and closes when no box is ticked or grayed.
    void ChkText_Click(int index);
    // Hides every text logo sample image on the work view.
    void HideTextImages();
    // Closes the analog clock settings window when it is open.
    void UnloadAnalogClock();
    // Loads the settings window when it is not loaded and shows it; a missing
    // clock object is made from its choices.
    void ShowAnalogClock();

private:
    StudioState& s_;
    ClocksHost& host_;
};
