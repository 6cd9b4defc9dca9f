#pragma once
// What the clock, temperature and date logos need of the main window.
#include "studio/model/TextElementImages.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <Qt>

#include <map>

class QWidget;
namespace gdi {
class PictureSurface;
}

class ClocksHost {
public:
    virtual ~ClocksHost() = default;

    // The text-logo choice boxes 0-3: temperature, digital clock, analog clock, date.
    virtual Qt::CheckState textChoiceState(int index) const = 0;
    // Sets a choice box; when its state changes its click handling runs.
    virtual void setTextChoiceState(int index, Qt::CheckState state) = 0;
    // Closes the analog clock settings window when it is open.
    virtual void unloadAnalogClockWindow() = 0;
    // The start-up sets up a page the user does not see: a window opened for it would be closed
    // again unseen, so it is not made (its page loads it when shown).
    virtual bool pageUnseen() const { return false; }

    // The main window's single-instance windows, by name, and the owner of its tool windows.
    virtual std::map<QString, QPointer<QWidget>>& windowList() = 0;
    virtual QWidget* windowOwner() = 0;
    // Where, on the screen, the main window shows its title bar, its bands and
    // the controls a clock logo is made with (its picture statistics, Get Logo,
    // Format, Save, the logo choice boxes, Mouse Point and the status bar), one
    // place each: the settings window opens clear of them. Empty when none is shown.
    virtual QList<QRect> clockLogoControls() const = 0;
    // A text logo setting of element 0 temperature, 1 digital clock or 2 date
    // changed: its sample is rebuilt on the work panes when they are shown.
    virtual void refreshTextElement(int element) = 0;
    // The element's colour changed.
    virtual void changeTextColor(int element) = 0;

    // The drawing surface of a pane the text elements lie on.
    virtual gdi::PictureSurface& textPane(TextPane pane) = 0;
    // The element images changed place, size, frame or visibility.
    virtual void textImagesChanged() = 0;
};
