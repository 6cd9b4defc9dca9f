// The slate tool pointer, the handle cursors and the two slate tool bars.
#include "studio/slate/SlateController.h"

#include "studio/model/StudioState.h"

#include "platform/forms/CommonDialog.h"
#include "platform/forms/DoEvents.h"
#include "platform/forms/MousePointer.h"

#include <QCoreApplication>

#include <map>
#include <optional>

// The chosen slate tool has no variable of its own here. It is read back from the screen pointer,
// so other code that changes the pointer changes the tool as well.
int ToolPointer()
{
    return forms::screenMousePointer();
}

void setToolPointer(int value)
{
    forms::setScreenMousePointer(value);
}

// A failed load is cached as an empty entry too, so a missing cursor file is tried once per run
// and the mouse icon stays as it was.
void useSlateCursor(const QString& fileName)
{
    static std::map<QString, std::optional<QCursor>> loaded;
    auto found = loaded.find(fileName);
    if (found == loaded.end())
        found = loaded
                    .emplace(fileName, forms::loadCursorFile(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                                             + fileName))
                    .first;
    if (found->second)
        forms::setScreenMouseIcon(*found->second);
}

// Bar 0 picks a tool through the screen pointer; bar 1 sets the outline colour or width of the
// current object unless its contents are locked.
void SlateController::Toolbar2_ButtonClick(int bar, const QString& key)
{
    StudioState& s = s_;
    if (bar == 0) {
        if (key != QLatin1String("outline")) {
            host_.setSlateOutlineBandVisible(false);
            host_.setSlateOutlineButton(2, true);
            host_.setSlateToolButton(4, false);
        }
        // The outline key leaves the pointer alone and shows or hides the band to match button 4.
        if (key == QLatin1String("select"))
            setToolPointer(forms::vbDefault);
        else if (key == QLatin1String("image"))
            setToolPointer(forms::vbCrosshair);
        else if (key == QLatin1String("text"))
            setToolPointer(forms::vbIbeam);
        else if (key == QLatin1String("outline"))
            host_.setSlateOutlineBandVisible(host_.slateToolButton(4));
        return;
    }
    if (bar != 1)
        return;

    if (current()) {
        if (current()->ContentsLocked)
            return;
        if (key == QLatin1String("Color")) {
            forms::ColorDialogRequest request;
            request.flags = 1;
            request.color = qint32(std::llround(current()->OutlineColor));
            const std::optional<qint32> chosen =
                forms::ServiceSlot<forms::CommonDialogService>::current().showColor(request);
            // The object is fetched again because it may have gone or been locked while the dialog
            // was open.
            SlateObject* o = current();
            if (!o || o->ContentsLocked || s.CurSlateObject < 1)
                return;
            // A cancelled dialog gives no colour, so the old one, rounded to a whole number, is
            // stored.
            o->OutlineColor = chosen.value_or(request.color);
            host_.raiseSlateWindow();
            RepaintRTEnter(s.CurSlateObject);
        } else {
            // The position in this list is the stored width: "pixel3" gives 3, "None" gives 0. An
            // unlisted key changes nothing.
            static const char* const widths[] = {"None", "hair", "pixel2", "pixel3", "pixel4"};
            for (int w = 0; w < 5; ++w)
                if (key == QLatin1String(widths[w]))
                    current()->OutlineWidth = qint16(w);
        }
        RepaintRTEnter(s.CurSlateObject);
    }
    forms::DoEvents();
}
