#pragma once
// What the slate menu commands (Send, Print Slate, Create-A-Slate) need of
// the main window. The slate area does not know the save dialog or the
// wizard: the window opens them.
#include <QImage>
#include <QString>

class SlateMenuHost {
public:
    virtual ~SlateMenuHost() = default;

    // Opens the slate save dialog, centred on the screen first when asked.
    virtual void openSlateSaveDialog(bool centred) = 0;

    // The slate canvas as it stands, the main window's caption, and the
    // print of a page on the default printer (false when it refused).
    virtual QImage slateCanvasImage() const = 0;
    virtual QString windowCaption() const = 0;
    virtual bool printSlatePage(const QImage& page, const QRect& textBox, const QString& text, QString& failure) = 0;

    // Create-A-Slate: the logo work pictures released, the segment boxes
    // cleared, the current element of the six logo panes hidden, the menus
    // and drop shadow set for a slate with a full key, then the wizard
    // loaded and shown (the progress window up while its fonts load).
    virtual void releaseWorkPictures() = 0;
    virtual void ClearPictPixNew() = 0;
    virtual void hideCurrentLogoPanes() = 0;
    virtual void setSoftKeyMenusEnabled(bool enabled) = 0;
    virtual void setUndoFormatEnabled(bool enabled) = 0;
    virtual void setKeyOnlyEnabled(bool enabled) = 0;
    virtual void setDropShadowChecked(bool checked) = 0;
    virtual void openSlateWizard() = 0;
};
