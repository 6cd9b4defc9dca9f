#pragma once
// The slate menu commands of the main window: Send (bSendSlate), "Print
// Slate" (mnuPrtS) and "Create-A-Slate" (mnuSlate). "Save Slate Prompt" is
// SlateController::mnuSaveSlate_Click.
#include "studio/slate/SlateMenuHost.h"

#include <QImage>
#include <QRect>
#include <QString>

struct StudioState;

// The print form of a canvas: as wide as the canvas and a quarter higher, the
// canvas at the top, and the box of the text "Name: " + caption in its
// lowest tenth, 10 pixels in from either side.
struct SlatePrintPage {
    QImage page;
    QRect textBox;
    QString text;
};
SlatePrintPage slatePrintPage(const QImage& canvas, const QString& caption);

class SlateMenuCommands {
public:
    SlateMenuCommands(StudioState& state, SlateMenuHost& host) : s_(state), host_(host) {}

    void bSendSlate_Click();
    void mnuPrtS_Click();
    void mnuSlate_Click();

private:
    StudioState& s_;
    SlateMenuHost& host_;
};
