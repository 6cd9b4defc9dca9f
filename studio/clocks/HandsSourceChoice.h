#pragma once
// Where the clock's hand images come from: 0 a hands file, 1 custom bitmap
// sets, 2 the generator. The choice sets the clock model's flags, makes or
// drops CustomHandsFiles and is kept in ACLK/HandsShapes.
#include <QString>

#include <functional>

struct StudioState;
namespace forms {
class CommonDialog;
}

enum HandsShapeIndex { HandsShapeOvhFile = 0, HandsShapeCustomFiles = 1, HandsShapeGenerator = 2 };

// The six custom set boxes: chroma (C:) and luma (L:) of each hand.
struct CustomHandsBoxes {
    QString hours, hours_L, minutes, minutes_L, seconds, seconds_L;
    friend bool operator==(const CustomHandsBoxes&, const CustomHandsBoxes&) = default;
};

// The boxes from ACLK/Custom... (default empty).
CustomHandsBoxes LoadCustomHandsSettings(const StudioState& state);
// Passes the boxes to CustomHandsFiles and saves the six settings.
void ApplyCustomHandsFiles(StudioState& state, const CustomHandsBoxes& boxes);

// optHandsShape_Click without the frames: sets AutoHands and GenerateAutoHands,
// makes CustomHandsFiles for 1 (from the boxes) and drops it otherwise; for 0
// reads the model's AutoHandsFile through `readHandsFile` when that file
// exists. Saves ACLK/HandsShapes. Makes the clock model when there is none.
void selectHandsSource(StudioState& state, int index, const CustomHandsBoxes& boxes,
                       const std::function<void(const QString& path)>& readHandsFile);

// The remembered choice (ACLK/HandsShapes, default 2); out of range gives 2.
int rememberedHandsSource(const StudioState& state);

// The bitmap picker of one set: shows `dialog` (the clock window's own, not
// the main window's) as an open dialog with `title`, proposing `current`.
// Returns the picked name, or `current` unchanged when the operator cancels.
QString PickHandBitmapFile(forms::CommonDialog& dialog, const QString& title, const QString& current);
