#pragma once
// What the slate editor's font list and colour buttons need of the main
// window beyond SlateHost: the font list's text and position, the entry
// box's selection, and the two current-colour boxes.
#include <QString>
#include <QtGlobal>

class SlateChoiceHost {
public:
    virtual ~SlateChoiceHost() = default;

    // The font list (cFontList): its text and position (-1 none). Setting
    // the position runs no handler.
    virtual QString slateFontListText() const = 0;
    virtual int slateFontListIndex() const = 0;
    virtual void setSlateFontListIndex(int index) = 0;

    // The entry box (rtEnter(0)): repaint, caret (selection start), selection,
    // the face and colour of the selection, and its back colour.
    virtual void refreshSlateEntry() = 0;
    virtual int slateEntrySelStart() const = 0;
    virtual void setSlateEntrySelection(int start, int length) = 0;
    virtual void setSlateEntrySelectionFont(const QString& face) = 0;
    virtual void setSlateEntrySelectionColor(qint32 colour) = 0;
    virtual void setSlateEntryBackColor(qint32 colour) = 0;

    // The current background (sBack) and text (sFill) colour boxes.
    virtual qint32 slateBackBoxColor() const = 0;
    virtual void setSlateBackBoxColor(qint32 colour) = 0;
    virtual qint32 slateTextBoxColor() const = 0;
    virtual void setSlateTextBoxColor(qint32 colour) = 0;
};
