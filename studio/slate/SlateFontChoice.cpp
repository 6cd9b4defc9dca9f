// The slate editor's font list: the chosen face on the current text object,
// the entry box and the canvas, and its position kept in Slate/Font.
#include "library/SettingsAccess.h"
#include "studio/slate/SlateChoices.h"
#include "studio/slate/SlateController.h"

#include "studio/model/StudioState.h"

#include "library/clsOrvansRegistry.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/forms/DoEvents.h"

#include <algorithm>

// Nameless families are dropped. The sort is QString's plain code-unit order, so every capital A-Z
// comes before the small letters: "Zeta" stands ahead of "arial".
QStringList slateFontFamilies()
{
    QStringList families;
    for (const QString& family : fonts::installedFamilies())
        if (!family.isEmpty())
            families.append(family);
    std::sort(families.begin(), families.end());
    return families;
}

// The index is checked against the vector on each call, so a stale or negative selection gives
// null. The pointer is into the vector and lasts only until that reallocates.
SlateObject* SlateChoices::current()
{
    const int cur = s_.CurSlateObject;
    if (cur < 0 || std::size_t(cur) >= s_.SlateObjects.size())
        return nullptr;
    return &s_.SlateObjects[std::size_t(cur)];
}

void SlateChoices::repaint()
{
    qint16 index = s_.CurSlateObject;
    SlateController(s_, host_).RepaintRTEnter(index);
}

void SlateChoices::cFontList_Change()
{
    const SlateObject* o = current();
    if (!o || o->ContentsLocked || o->Kind != 0)
        return;
    choice_.refreshSlateEntry();
    forms::DoEvents();
}

void SlateChoices::cFontList_Click()
{
    SlateObject* o = current();
    if (!o) {
        forms::DoEvents();
        return;
    }
    const QString text = host_.slateEntryText();
    if (o->ContentsLocked || o->Kind != 0 || text.isEmpty())
        return;
    const QString face = choice_.slateFontListText();
    const int caret = choice_.slateEntrySelStart();
    // The face is applied to the selection, so the whole text is selected first. The caret saved
    // above goes back, with nothing selected, after the repaint.
    choice_.setSlateEntrySelection(0, int(text.size()));
    choice_.setSlateEntrySelectionFont(face);
    o->FontName = face;
    host_.setSlateCanvasFont(face, 0);
    const QRect box = host_.slateEntryGeometry();
    // Bottom and Right are top plus height and left plus width: top 10 and height 20 store 30,
    // where QRect::bottom() would give 29.
    o->Top = box.top();
    o->Left = box.left();
    o->Bottom = box.top() + box.height();
    o->Right = box.left() + box.width();
    repaint();
    choice_.setSlateEntrySelection(caret, 0);
    // The handles around the entry box as the repaint left it.
    const QRect fitted = host_.slateEntryGeometry();
    const QSize handle = host_.slateHandleSize();
    const double L = fitted.left(), T = fitted.top(), W = fitted.width(), H = fitted.height();
    const double w = handle.width(), h = handle.height();
    // Handles 0-3 sit outside the corners; 4 and 5 start at the middle of the top and bottom
    // edges. With L 100, W 200 and w 8, handle 0 goes to left 92 and handle 4 to left 200.
    const double places[6][2] = {{L - w, T - h}, {L + W, T - h},     {L - w, T + H},
                                 {L + W, T + H}, {L + W / 2, T - h}, {L + W / 2, T + H}};
    for (int i = 0; i < 6; ++i)
        host_.setSlateHandlePosition(i, places[i][0], places[i][1]);
    forms::DoEvents();
}

void SlateChoices::cFontList_LostFocus()
{
    // With nothing chosen, the first entry is taken and run through the click handler, so the
    // position saved below is 0 and not -1.
    if (choice_.slateFontListIndex() == -1) {
        choice_.setSlateFontListIndex(0);
        cFontList_Click();
    }
    // Saved ahead of the object checks, so the position is kept even with no current object or a
    // locked one.
    orvanetalun::writeSetting(s_.SettingsRegistry.get(), QStringLiteral("Slate"), QStringLiteral("Font"),
                              QString::number(choice_.slateFontListIndex()));
    SlateObject* o = current();
    if (!o || o->ContentsLocked)
        return;
    const QString face = choice_.slateFontListText();
    choice_.setSlateEntrySelectionFont(face);
    o->FontName = face;
    host_.setSlateCanvasFont(face, 0);
    repaint();
    forms::DoEvents();
}
