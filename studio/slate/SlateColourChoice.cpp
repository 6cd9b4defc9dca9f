// The slate editor's "More" colour buttons: a colour of the user's own
// choice for the current background or text colour and the current object.
#include "studio/slate/SlateChoices.h"

#include "studio/model/StudioState.h"

#include "platform/forms/CommonDialog.h"

namespace {

// The colour dialog opened on `colour`; Cancel gives `colour` back.
qint32 chooseColour(qint32 colour)
{
    forms::CommonDialog dialog;
    dialog.setFlags(1);
    dialog.setColor(colour);
    dialog.showColor();
    return dialog.color();
}

} // namespace

void SlateChoices::bMoreB_Click(int index)
{
    if (index == 0) {
        choice_.setSlateBackBoxColor(chooseColour(choice_.slateBackBoxColor()));
        s_.SlateBackColor = choice_.slateBackBoxColor();
        SlateObject* o = current();
        if (!o || o->ContentsLocked)
            return;
        choice_.setSlateEntryBackColor(o->BackTransparent ? 0 : choice_.slateBackBoxColor());
        o->BackColor = choice_.slateBackBoxColor();
        host_.raiseSlateWindow();
        return;
    }
    if (index != 1)
        return;
    choice_.setSlateTextBoxColor(chooseColour(choice_.slateTextBoxColor()));
    s_.SlateTextColor = choice_.slateTextBoxColor();
    SlateObject* o = current();
    if (!o || o->ContentsLocked)
        return;
    choice_.setSlateEntrySelectionColor(choice_.slateTextBoxColor());
    o->TextColor = choice_.slateTextBoxColor();
    host_.raiseSlateWindow();
    const int caret = choice_.slateEntrySelStart();
    choice_.setSlateEntrySelection(0, int(host_.slateEntryText().size()));
    choice_.setSlateEntrySelectionColor(s_.SlateTextColor);
    o->TextColor = s_.SlateTextColor;
    repaint();
    choice_.setSlateEntrySelection(caret, 0);
}
