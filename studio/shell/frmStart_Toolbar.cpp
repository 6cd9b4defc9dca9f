// The click handler of the four tool-bar strips Toolbar1(0) to Toolbar1(3).
#include "library/SettingsAccess.h"
#include "studio/formatting/FormattingController.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmStart.h"
#include "studio/shell/frmStart_Standards.h"
#include "studio/slate/SlateController.h"

#include "library/clsOrvansRegistry.h"

#include <QFrame>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Position of the Zoom button within Toolbar1(1); it must follow the strip's layout, because the
// handler pops the button up by this number.
constexpr int kZoomButton = 6;

// Gives null for an index below 0 or past the end, which includes the -1 that stands for no
// current object. Index 0 passes, so callers that need a drawable object test for at least 1
// themselves. The pointer goes stale as soon as an object is added to or erased from SlateObjects.
SlateObject* currentSlateObject(StudioState& s)
{
    if (s.CurSlateObject < 0 || s.CurSlateObject >= static_cast<qint16>(s.SlateObjects.size()))
        return nullptr;
    return &s.SlateObjects[static_cast<size_t>(s.CurSlateObject)];
}

} // namespace

// Dispatches first on the strip, then on the button's caption. The button has already changed when
// this runs, so `down` is its new state and a refused click has to be undone by setting the value
// back.
void frmStart::Toolbar1_ButtonClick(int strip, int position)
{
    if (strip < 0 || strip > 3)
        return;
    StudioState& s = state_;
    ToolStrip* bar = Toolbar1[static_cast<size_t>(strip)];
    const QString caption = bar->caption(position);
    const bool down = bar->value(position);

    switch (strip) {
    case 0: { // text alignment of the current slate object
        if (caption != QLatin1String("Left") && caption != QLatin1String("Center") && caption != QLatin1String("Right"))
            return;
        SlateObject* object = currentSlateObject(s);
        if (!object || object->Kind != 0) {
            // Nothing changes: the button shows the alignment it showed before.
            bar->setValue(position, !down);
            return;
        }
        // Positions 2 to 4 act as one group: exactly the clicked caption stays down. SlateStart
        // sets the same three positions.
        bar->setValue(2, caption == QLatin1String("Left"));
        bar->setValue(3, caption == QLatin1String("Center"));
        bar->setValue(4, caption == QLatin1String("Right"));
        // The choice is stored before any object is touched, so it becomes the default even when
        // the object is locked; SlateStart reads it back from Slate/Align.
        orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("Slate"), QStringLiteral("Align"), caption);
        s.SlateAlign = caption;
        // Slot 0 is the placeholder, not a drawn object, so with it current only the default
        // alignment changes.
        if (s.CurSlateObject < 1)
            return;
        // A contents-locked object keeps its alignment and its text as they stand.
        if (object->ContentsLocked)
            return;
        object->Align = s.SlateAlign;
        QTextEdit* entry = rtEnter[0];
        QTextCursor cursor(entry->document());
        // Block formats apply to the selected paragraphs, so the whole document is selected to
        // align every line; merging leaves the other paragraph properties alone.
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setAlignment(caption == QLatin1String("Left")    ? Qt::AlignLeft
                            : caption == QLatin1String("Right") ? Qt::AlignRight
                                                                : Qt::AlignHCenter);
        cursor.mergeBlockFormat(format);
        entry->setTextCursor(cursor);
        // Must come after Align is set, because the repaint reads it when it fits the entry box.
        SlateController(state(), *this).RepaintRTEnter(s.CurSlateObject);
        return;
    }
    case 1: { // logo view tools
        // The argument tells the toggle which control was used and is compared case-sensitively.
        // Gratof expects the spelling with a capital B, the other two do not; a mismatch makes the
        // button do nothing.
        if (caption == QLatin1String("Grid"))
            gridof(QStringLiteral("Toolbar1(1)"));
        else if (caption == QLatin1String("Select"))
            Selof(QStringLiteral("Toolbar1(1)"));
        else if (caption == QLatin1String("Grats"))
            Gratof(QStringLiteral("ToolBar1(1)"));
        else if (caption == QLatin1String("Key"))
            SetKeyAsPict();
        else if (caption == QLatin1String("Fill"))
            SetFillAsPict();
        else if (caption == QLatin1String("Combo"))
            SetKeyFillAsPict();
        else if (caption == QLatin1String("Zoom")) {
            // Zoom can be on only while the third standard option is checked. With it checked,
            // down stores "1" and up stores "0", and the standard is applied again. Without it,
            // either click stores "0" and the button is forced up.
            const bool hd = oStandard[2]->isChecked();
            if (down && hd) {
                orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Zoom"),
                                          QStringLiteral("1"));
                StandardsController(*this).setStandard();
            } else if (!down && hd) {
                orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Zoom"),
                                          QStringLiteral("0"));
                StandardsController(*this).setStandard();
            } else {
                orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Zoom"),
                                          QStringLiteral("0"));
                bar->setValue(kZoomButton, false);
            }
        }
        return;
    }
    case 2: { // locks of the current slate object
        SlateObject* object = s.CurSlateObject < 0 ? nullptr : currentSlateObject(s);
        if (caption == QLatin1String("Move")) {
            // With no object to lock, both the value and the picture are put back, since the
            // picture does not follow the value by itself. Picture 1 goes with unlocked, 2 with
            // locked.
            if (!object) {
                bar->setValue(position, false);
                bar->setPicture(position, 1);
                return;
            }
            bar->setPicture(position, down ? 2 : 1);
            // The handles show the opposite of the lock: visible while the object may be moved.
            object->PositionLocked = down;
            for (QFrame* handle : prtMove)
                handle->setVisible(!down);
        } else if (caption == QLatin1String("Edit")) {
            if (!object) {
                bar->setValue(position, false);
                bar->setPicture(position, 1);
                return;
            }
            // This flag is what the alignment buttons and the custom colour buttons test before
            // they change the object.
            object->ContentsLocked = down;
            bar->setPicture(position, down ? 2 : 1);
        }
        return;
    }
    case 3: // key from the selected colour
        if (s.PictureLoaded)
            FormattingController(state(), keyCommands()).ChangeKey();
        return;
    default: return;
    }
}
