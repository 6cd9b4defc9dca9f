// The page switch and the video standard options.
#include "library/SettingsAccess.h"
#include "studio/clocks/ClocksController.h"
#include "studio/shell/BandContainer.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmStart.h"
#include "studio/shell/frmStart_Standards.h"
#include "studio/slate/SlateController.h"

#include "library/clsOrvansRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "platform/forms/Twips.h"

namespace {} // namespace

// Switches the main window between its five pages and keeps the video standard in step with the
// page. oView_Click does the main work: it hides the frames and page bands, shows those of the
// chosen page, records the page in the state and through storePage, and then drops or rereads the
// text and clock choices. Two flags alter that path: unseenPage_ holds back most visible changes,
// and holdingPage_ keeps the page number out of the settings. oStandard_Click turns away standards
// the slate page does not take before it applies one.
int frmStart::selectedView() const
{
    for (int i = 0; i < 5; ++i)
        if (oView[static_cast<size_t>(i)]->isChecked())
            return i;
    // -1 means that no page button is ticked, so a caller must test before using the result as an
    // index.
    return -1;
}

int frmStart::selectedStandard() const
{
    for (int i = 0; i < 4; ++i)
        if (oStandard[static_cast<size_t>(i)]->isChecked())
            return i;
    return -1;
}

void frmStart::selectView(int index)
{
    // An index out of range leaves the present choice as it is.
    if (index >= 0 && index < 5)
        oView[static_cast<size_t>(index)]->setChecked(true);
}

void frmStart::showCurrentPageOnly()
{
    // Pages 0 to 4 by their frames: Logo, Slate Preview, Animation, File Utilities, Temperature && Clocks.
    const int frames[] = {3, 2, 1, 0, 3};
    const int page = state_.CurrentPage;
    // A page outside 0 to 4 has no entry in the table, so the frames stay as they are.
    if (page < 0 || page > 4)
        return;
    // Page 4 gives frame 3, the same as page 0; the two pages share that frame and differ in its
    // title and bands.
    const int shown = frames[page];
    for (int i = 0; i < 4; ++i)
        fdisplay[static_cast<size_t>(i)]->setVisible(i == shown);
    FrameLayoutRule();
}

void frmStart::storePage(int index)
{
    // While pages are held, the number is only remembered and nothing is written; a later page
    // replaces an earlier one.
    if (holdingPage_) {
        heldPage_ = QString::number(index);
        return;
    }
    orvanetalun::writeSetting(state_.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Page"),
                              QString::number(index));
}

void frmStart::selectStandard(int index)
{
    if (index >= 0 && index < 4)
        oStandard[static_cast<size_t>(index)]->setChecked(true);
}

void frmStart::oView_Click(int index)
{
    StudioState& s = state_;
    BandContainer* top = CBtools[0];
    BandContainer* side = CBtools[1];
    ClocksController clocks(state(), *this);
    // What is on the screen after a switch depends only on the page chosen: a page the start-up
    // sets up unseen before the Logo page's switch changes none of it (but page 4, see unseenPage_).
    const bool visuals = !unseenPage_ || index == 4;
    // Used by pages 0, 1 and 2. Page 3 keeps the choices, and page 4 reads them back from its
    // check boxes.
    auto clearChoices = [&] {
        s.TextChoosen = {false, false};
        s.ACLKChoosen = false;
        s.DateChoosen = false;
        clocks.HideTextImages();
        clocks.UnloadAnalogClock();
    };
    // Band and frame changes go through these two helpers so that a page set up unseen still
    // updates the state but leaves the screen alone.
    auto band = [&](BandContainer* container, int number, bool visible) {
        if (visuals)
            container->setBandVisible(number, visible);
    };
    auto showFrame = [&](int frame) {
        if (visuals)
            fdisplay[static_cast<size_t>(frame)]->show();
    };

    // The animation page picks its own standard: 0 on platform 1, otherwise 2.
    if (index == 2)
        selectStandard(s.Platform == 1 ? 0 : 2);
    s.OptimizeAnimation = index == 2 && s.Platform != 1;

    // This hides top bands 3 to 6 and, below, side bands 1 to 4. Top bands 1 and 8 are not touched
    // here, so each page case sets both itself.
    for (int i = 0; i < 4; ++i) {
        if (visuals)
            fdisplay[static_cast<size_t>(i)]->hide();
        band(top, i + 3, false);
    }
    for (int number = 1; number <= 4; ++number)
        band(side, number, false);

    switch (index) {
    case 0:
        s.CurrentPage = 0;
        mnuSBack->setEnabled(false);
        band(top, 1, true);
        // Page 4 retitles this same frame, so the title has to be put back on each visit.
        fdisplay[3]->setTitle(QStringLiteral("Logo"));
        showFrame(3);
        band(top, 3, true);
        band(side, 4, true);
        band(top, 8, false);
        storePage(0);
        clearChoices();
        Form_Resize();
        break;
    case 1:
        s.CurrentPage = 1;
        mnuSBack->setEnabled(true);
        band(top, 1, true);
        showFrame(2);
        band(top, 5, true);
        band(top, 8, false);
        cFontList->update();
        cPointSize->update();
        for (int number = 1; number <= 3; ++number)
            band(side, number, true);
        for (int i = 8; i <= 12; ++i)
            bMove[static_cast<size_t>(i)]->setEnabled(true);
        Toolbar1[2]->setButtonEnabled(1, true);
        Toolbar1[2]->setButtonEnabled(2, true);
        Toolbar2[0]->setButtonEnabled(3, true);
        Toolbar2[0]->setButtonEnabled(4, true);
        // The height is in twips, 1440 to the inch, so 2000 is about 1.4 inches.
        Toolbar2[0]->setFixedHeight(forms::twipsToPixels(2000));
        storePage(1);
        clearChoices();
        // On platform 1 the slate page does not take standards 2 and 3, so either falls back to 0;
        // oStandard_Click keeps the same rule for later choices.
        if (s.Platform == 1 && (s.VideoStandard == 2 || s.VideoStandard == 3))
            selectStandard(0);
        break;
    case 2:
        s.CurrentPage = 2;
        mnuSBack->setEnabled(false);
        band(top, 1, false);
        band(top, 8, false);
        showFrame(1);
        storePage(2);
        clearChoices();
        break;
    case 3:
        s.CurrentPage = 3;
        mnuSBack->setEnabled(false);
        band(top, 1, false);
        band(top, 8, false);
        showFrame(0);
        band(top, 4, true);
        storePage(3);
        // The clock choices stay; their window goes with its page and comes back with it.
        if (const auto clock = windows.find(QStringLiteral("frmAnalogClock")); clock != windows.end() && clock->second)
            clock->second->hide();
        break;
    case 4: {
        s.CurrentPage = 4;
        mnuSBack->setEnabled(false);
        band(top, 8, true);
        band(top, 1, true);
        showFrame(3);
        fdisplay[3]->setTitle(QStringLiteral("Temperature && Clocks"));
        band(top, 3, true);
        band(side, 4, true);
        storePage(4);
        // A partly checked box leaves its flag as it was; only a clear yes or no changes it.
        auto take = [this](int box, bool& flag) {
            const Qt::CheckState st = ChkText[static_cast<size_t>(box)]->checkState();
            if (st == Qt::Unchecked)
                flag = false;
            else if (st == Qt::Checked)
                flag = true;
        };
        take(0, s.TextChoosen[0]);
        take(1, s.TextChoosen[1]);
        take(3, s.DateChoosen);
        // All four boxes are run, including box 2, which is not read above. The flags are set
        // first, so the handlers find them up to date.
        for (int i = 0; i < 4; ++i)
            clocks.ChkText_Click(i);
        if (!unseenPage_)
            Form_Resize();
        break;
    }
    default: break;
    }
    if (!unseenPage_)
        FrameLayoutRule();
}

void frmStart::oStandard_Click(int index)
{
    StudioState& s = state_;
    // With the slate page open on platform 1, choosing standard 2 or 3 moves the tick to 0 and
    // returns before the refused standard is applied.
    const bool slatePage = oView[1]->isChecked();
    if (slatePage && s.Platform == 1 && (index == 2 || index == 3)) {
        selectStandard(0);
        return;
    }
    StandardsController(*this).setStandard();
    // The page is read again after the standard is applied, so the slate is repainted only if its
    // page is still chosen.
    if (oView[1]->isChecked()) {
        rtEnter[0]->setEnabled(true);
        SlateController(state(), *this).RepaintRTEnter(s.CurSlateObject);
    }
}
