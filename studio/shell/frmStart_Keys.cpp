// The main window as host of the key commands: Get Logo and Get Key, Undo
// Format and Delete Logo, the key modes and views, the soft key and low-pass
// filter, the colour picks and the self key, and the menus and buttons that
// run them.
#include "library/SettingsAccess.h"
#include "studio/clocks/TextElements.h"
#include "studio/shell/frmStart_Areas.h"

#include "common/HandlerGuard.h"
#include "studio/logofile/frmEffects.h"
#include "studio/shell/AppInfo.h"
#include "studio/shell/Map.h"
#include "studio/shell/PressButton.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/clsSmartDialog.h"
#include "studio/shell/frmCheckList.h"
#include "studio/shell/frmStart_Standards.h"
#include "studio/slate/SlateController.h"

#include "library/clsOrvansRegistry.h"
#include "platform/forms/DoEvents.h"
#include "platform/gdi/Raster.h"
#include "platform/vb/Vb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>

using formatting::KeyMenu;

namespace {

// Converts channel by channel, so the result does not depend on how the two types pack their
// bytes.
QColor colourOf(gdi::ColorRef c)
{
    return QColor(gdi::redOf(c), gdi::greenOf(c), gdi::blueOf(c));
}

// Accepts null and does nothing then, which lets callers pass a swatch the page may not have.
void setBackground(QWidget* widget, gdi::ColorRef colour)
{
    if (!widget)
        return;
    // A child widget does not paint its own Window colour unless it fills its background, so
    // without this the new palette would not show.
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colourOf(colour));
    widget->setPalette(p);
}

// Shared by the mask, drop-shadow and frame-mask read-outs. Labels, captions and text colours go
// together by position, in the order red, green, blue.
void showReadout(const std::array<QLabel*, 3>& labels, QWidget* swatch, const formatting::ColourReadout& r)
{
    for (size_t i = 0; i < labels.size(); ++i) {
        // A missing label is skipped on its own; the others and the swatch are still updated.
        if (!labels[i])
            continue;
        labels[i]->setText(r.captions[i]);
        QPalette p = labels[i]->palette();
        p.setColor(QPalette::WindowText, colourOf(r.foreColors[i]));
        labels[i]->setPalette(p);
    }
    setBackground(swatch, r.swatch);
}

constexpr int kKeyButton = 1; // the single button of Toolbar1(3)

} // namespace

// --- KeyHost ---

void frmStartKeyHost::setStatus(const QString& text, int image)
{
    w.sbStatus->setPanelText(3, text);
    w.sbStatus->setPanelPicture(2, image);
    w.sbStatus->Refresh();
}

// Reads back the panel setStatus() writes, so a command can keep the present text and restore it
// later.
QString frmStartKeyHost::statusText() const
{
    return w.sbStatus->panelText(3);
}
void frmStartKeyHost::refreshWindow()
{
    w.update();
}
// Pending events are handled inside the running command, so other handlers, the window's close
// among them, can run before this returns. deferCloseForKeys() exists for that case.
void frmStartKeyHost::doEvents()
{
    forms::DoEvents();
}

// A page number outside the array, such as -1, counts as not selected. The size is cast to int so
// that the comparison stays signed.
bool frmStartKeyHost::pageSelected(int page) const
{
    return page >= 0 && page < int(w.oView.size()) && w.oView[size_t(page)]->isChecked();
}

bool frmStartKeyHost::keyButtonDown() const
{
    return w.Toolbar1[3]->value(kKeyButton);
}
void frmStartKeyHost::setKeyButtonDown(bool down)
{
    w.Toolbar1[3]->setValue(kKeyButton, down);
}
// Uses the same toolbar on which frmStartWorkHost::markFillView() sets button 9.
void frmStartKeyHost::pressViewButton(int button)
{
    w.Toolbar1[1]->setValue(button, true);
}

// Ties the key commands' menu names to the window's actions. The methods below use the result
// without a null check, so a new KeyMenu value needs its case here before anything passes it.
QAction* frmStartKeyHost::menu(KeyMenu item) const
{
    switch (item) {
    case KeyMenu::InvKey: return w.mnuInvKey;
    case KeyMenu::KeyOnly: return w.mnuKeyOnly;
    case KeyMenu::FillOnly: return w.mnuFillOnly;
    case KeyMenu::KeyFill: return w.mnuKeyFill;
    case KeyMenu::UndoForm: return w.mnuUndoForm;
    case KeyMenu::SoftKey: return w.mnuSoftKey;
    case KeyMenu::KeyAndColor: return w.mnuKeyAndColor;
    case KeyMenu::KeyP: return w.mnuKeyP;
    case KeyMenu::AutoFilter: return w.mnuAutoFilter;
    case KeyMenu::AutoFC: return w.mnuAutoFC;
    }
    return nullptr;
}

bool frmStartKeyHost::menuChecked(KeyMenu item) const
{
    return menu(item)->isChecked();
}
// Checking from code emits toggled, not triggered, and the handlers in wireKeys() hang on
// triggered. A command can therefore set these marks without starting itself or another command.
void frmStartKeyHost::setMenuChecked(KeyMenu item, bool checked)
{
    QAction* a = menu(item);
    // An action has to be checkable before it can carry a check mark, so this comes first.
    a->setCheckable(true);
    a->setChecked(checked);
}
void frmStartKeyHost::setMenuEnabled(KeyMenu item, bool enabled)
{
    menu(item)->setEnabled(enabled);
}

// Gives the check box as a number, 1 or 0, rather than a bool.
int frmStartKeyHost::dropShadowValue() const
{
    return w.cDropShad->isChecked() ? 1 : 0;
}
void frmStartKeyHost::setDropShadowChecked(bool checked)
{
    w.cDropShad->setChecked(checked);
}
void frmStartKeyHost::setDropShadowEnabled(bool enabled)
{
    w.cDropShad->setEnabled(enabled);
}

void frmStartKeyHost::SetKeyAsPict()
{
    w.SetKeyAsPict();
}
void frmStartKeyHost::SetFillAsPict()
{
    w.SetFillAsPict();
}
void frmStartKeyHost::SetKeyFillAsPict()
{
    w.SetKeyFillAsPict();
}
void frmStartKeyHost::ClearPictPixNew()
{
    w.ClearPictPixNew();
}
void frmStartKeyHost::sResetScreen()
{
    // The controller is built for this one call and works on the window it is given, so whatever
    // must last has to live in the window or its state.
    StandardsController(w).sResetScreen();
}
void frmStartKeyHost::pressFormat()
{
    // Goes through the button rather than calling the format code, so a command's format takes the
    // same path as the user's click.
    pressButton(w.cbTrim);
}
void frmStartKeyHost::SetSlateBCGD()
{
    SlateController(w.state(), w).SetSlateBCGD();
}
void frmStartKeyHost::showMapWindow()
{
    StandardsController(w).mnuMapOver_Click();
}
void frmStartKeyHost::MakeMaskBitmaps(const QString& mode)
{
    w.pictures().MakeMaskBitmaps(mode);
}
void frmStartKeyHost::CopyToDib()
{
    w.pictures().CopyToDib();
}
void frmStartKeyHost::RememberLoadFolder(int mode)
{
    w.pictures().RememberLoadFolder(std::int16_t(mode));
}

// Uses the window's one file dialog, CD1, which the importers' host also reads and writes. A later
// dialog or setCD1FileName() replaces the name that CD1FileName() returns.
QString frmStartKeyHost::showFileDialog(const QString& folder, const QString& title)
{
    return ShowFileDialog(w.CD1, w.state().SettingsRegistry.get(), folder, title);
}

QString frmStartKeyHost::CD1FileName() const
{
    return w.CD1.fileName();
}
void frmStartKeyHost::CheckFileType(const QString& loadKind)
{
    w.CheckFileType(loadKind);
}

// Does nothing when no audio window has been hooked up.
void frmStartKeyHost::showAudioWindow()
{
    if (w.ShowAudioProcess)
        w.ShowAudioProcess();
}

QString frmStartKeyHost::getSetting(const QString& section, const QString& key, const QString& fallback) const
{
    return orvanetalun::readSetting(w.state().SettingsRegistry.get(), section, key, fallback);
}

// Unlike the importers' host, this drops the result of the write, so the key commands are not told
// whether a setting was stored.
void frmStartKeyHost::saveSetting(const QString& section, const QString& key, const QString& value)
{
    orvanetalun::writeSetting(w.state().SettingsRegistry.get(), section, key, value);
}

void frmStartKeyHost::setSizeReadouts(const QString& height, const QString& width)
{
    w.lIH->setText(height);
    w.lIW->setText(width);
}

void frmStartKeyHost::setPositionReadouts(const QString& top, const QString& left)
{
    w.lIT->setText(top);
    w.lIL->setText(left);
}

// A bar that is not at 0 already emits valueChanged here, so anything connected to that signal
// runs during the reset.
void frmStartKeyHost::resetScrollBars()
{
    w.VScroll1->setValue(0);
    w.HScroll1->setValue(0);
}

void frmStartKeyHost::setMapMarker(double left, double top, double width, double height)
{
    // The values are reordered for the hook, which wants the size first and then top before left.
    if (w.PlaceMapLogoMarker)
        w.PlaceMapLogoMarker(width, height, top, left);
}

void frmStartKeyHost::moveMapMarker(double left, double top)
{
    if (w.MoveMapLogoMarker)
        w.MoveMapLogoMarker(left, top);
}

// Reaches the marker through the map window itself, not through a hook as the two methods above
// do, and copes with a map that has no marker.
void frmStartKeyHost::setMapMarkerVisible(bool visible)
{
    Map& map = Map::load(w);
    if (map.Logo)
        map.Logo->setVisible(visible);
}

void frmStartKeyHost::setCheckListItem(int index, int value)
{
    w.checkList().setValue(index, value);
}

void frmStartKeyHost::layOutTextElement(int item)
{
    TextElements(w.state(), w).layOutTextElement(item);
}

void frmStartKeyHost::showMaskReadout(const formatting::ColourReadout& readout)
{
    showReadout({w.lRedMask, w.lGreenMask, w.lBlueMask}, w.Shape1, readout);
}

void frmStartKeyHost::showDropReadout(const formatting::ColourReadout& readout)
{
    showReadout({w.lDSR, w.lDSG, w.lDSB}, w.Shape2, readout);
}

void frmStartKeyHost::showFrameMaskReadout(const formatting::ColourReadout& readout)
{
    // The animation page's frame mask read-out (lKeyR, lKeyG, lKeyB, sAnniKey),
    // where the animation page has it.
    std::array<QLabel*, 3> labels{w.findChild<QLabel*>(QStringLiteral("lKeyR")),
                                  w.findChild<QLabel*>(QStringLiteral("lKeyG")),
                                  w.findChild<QLabel*>(QStringLiteral("lKeyB"))};
    // The controls are looked up by name on each call, so nothing dangles if the page is rebuilt.
    // Those not found are null, which showReadout() and setBackground() skip.
    showReadout(labels, w.findChild<QWidget*>(QStringLiteral("sAnniKey")), readout);
}

// Reads the colour from the picture's own surface, not from the screen, so x and y count from the
// surface's origin and windows lying on top do not matter.
gdi::ColorRef frmStartKeyHost::slateCanvasPixel(int x, int y)
{
    return gdi::getPixel(&w.imagingHost().pbSlate().hdc(), x, y);
}

gdi::ColorRef frmStartKeyHost::animationPreviewPixel(int x, int y)
{
    // Index 0 means the window's preview picture if there is one, otherwise the host's off-screen
    // surface 0.
    return gdi::getPixel(&w.importHost().pAnniLogo(0).hdc(), x, y);
}

void frmStartKeyHost::setSlateBackSwatch(gdi::ColorRef colour)
{
    setBackground(w.sBack, colour);
}

void frmStartKeyHost::repaintSlate(int objectIndex)
{
    // The entry box's enabled state gates the drawing.
    qint16 index = qint16(objectIndex);
    w.setSlateEntryEnabled(true);
    SlateController(w.state(), w).RepaintRTEnter(index);
    // The entry box is left disabled, whatever its state was before the call.
    w.setSlateEntryEnabled(false);
}

// Gives -1 when the list does not exist, the same value a combo box returns when nothing is
// selected, so callers have one case to handle.
int frmStartKeyHost::fillListIndex() const
{
    return w.cLogoList ? w.cLogoList->currentIndex() : -1;
}

void frmStartKeyHost::setMaxIntensity(int percent)
{
    frmEffects& effects = frmEffects::instance(w.windows, &w);
    effects.sMaxIntens->setValue(percent);
    // The text is read back from the slider, which holds values within its range. If its maximum
    // were 100, a request for 120 would show 100, matching the slider.
    effects.tFrames[3]->setText(vb::Str(effects.sMaxIntens->value()));
}

// --- the window's side ---

formatting::KeyCommands& frmStart::keyCommands()
{
    // keys_ is created in wireKeys(), so this must not be called before it.
    return keys_->commands;
}

// Returns true when a key command is still running and the close has to wait; the caller should
// then refuse it. False means the close may go ahead, also before wireKeys() has run.
bool frmStart::deferCloseForKeys()
{
    if (!keys_ || !keys_->commands.busy())
        return false;
    // The close comes back once the filter has ended and the event loop is free.
    keys_->commands.whenIdle = [this] {
        // Queued, so close() runs from the event loop and not from inside the command that reports
        // itself idle. As the call is bound to this window, Qt drops it if the window is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    };
    return true;
}

// Builds the key area and connects its controls. It needs fKey, the buttons and the menu actions
// to exist already, and is meant to run once: a second run would replace the key area while the
// earlier connections still refer to the old one.
void frmStart::wireKeys()
{
    keys_ = std::make_unique<KeyArea>(*this);
    // The handlers below capture k by reference. That refers to the commands object inside keys_,
    // not to this local name, so they stay valid after the method returns for as long as keys_ is
    // kept.
    formatting::KeyCommands& k = keys_->commands;

    // The mask colour read-out of the key frame: the three labels the frame
    // holds, with their design captions, and the swatch beside them.
    const char* names[] = {"lRedMask", "lGreenMask", "lBlueMask"};
    const char* captions[] = {"Red = 255", "Green = 0", "Blue = 0"};
    std::array<QLabel*, 3> mask{};
    for (size_t i = 0; i < mask.size(); ++i) {
        // Takes the label the frame already holds under its design name and makes a new one if
        // there is none. A new label i goes to grid row 2 + i, across columns 0 and 1, so the
        // three fill rows 2 to 4.
        mask[i] = fKey->findChild<QLabel*>(QStringLiteral("lMask(%1)").arg(i));
        if (!mask[i]) {
            mask[i] = new QLabel(fKey);
            if (auto* grid = qobject_cast<QGridLayout*>(fKey->layout()))
                grid->addWidget(mask[i], 2 + int(i), 0, 1, 2);
        }
        // Renaming must follow the lookup, which goes by the old name.
        mask[i]->setObjectName(QLatin1String(names[i]));
        mask[i]->setText(QLatin1String(captions[i]));
    }
    // From here on showMaskReadout() reaches the labels through these members.
    lRedMask = mask[0];
    lGreenMask = mask[1];
    lBlueMask = mask[2];
    Shape1 = new QFrame(fKey);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setFixedSize(20, 20);
    if (auto* grid = qobject_cast<QGridLayout*>(fKey->layout()))
        grid->addWidget(Shape1, 1, 3);
    // Pure red, in line with the starting captions of 255, 0 and 0.
    setBackground(Shape1, gdi::rgb(255, 0, 0));

    // The mask and drop-shadow colour columns keep the width of their widest
    // text ("Green =  255") and hidden controls keep their room, so the side
    // panel and the work view beside it do not move as the colours change or
    // the drop-shadow controls come and go.
    if (auto* grid = qobject_cast<QGridLayout*>(fKey->layout())) {
        // All three texts are measured in the label's own font, because which is widest depends on
        // the font and not on the number of letters.
        int widest = 0;
        for (const char* text : {"Red =  255", "Green =  255", "Blue =  255"})
            widest = std::max(widest, lRedMask->fontMetrics().horizontalAdvance(QLatin1String(text)));
        // Adds the label's margin on both sides and 4 spare pixels: a text 70 pixels wide with a
        // margin of 2 gives 70 + 4 + 4 = 78.
        widest += 2 * lRedMask->margin() + 4;
        grid->setColumnMinimumWidth(0, widest);
        grid->setColumnMinimumWidth(2, widest);
        // Runs after the labels and the swatch have joined the grid, so they keep their room too.
        // A control added later would not.
        for (int i = 0; i < grid->count(); ++i) {
            // A grid item can be a spacer or a nested layout, which has no widget.
            if (QWidget* c = grid->itemAt(i)->widget()) {
                QSizePolicy policy = c->sizePolicy();
                policy.setRetainSizeWhenHidden(true);
                c->setSizePolicy(policy);
            }
        }
    }

    // Get Logo, Get Key. The File menu's Get Logo presses the button.
    connect(Command1, &QPushButton::clicked, this,
            [&k] { guardedHandler(studio::kAppTitle, [&] { k.Command1_Click(); }); });
    // Pressing the button instead of calling the command keeps a single path, with the guard
    // already set on the button's click.
    connect(mnuGetLogo, &QAction::triggered, this, [this] { pressButton(Command1); });
    connect(mnuGetKey, &QAction::triggered, this,
            [&k] { guardedHandler(studio::kAppTitle, [&] { k.mnuGetKey_Click(); }); });

    // Edit and Logo Control menus ("Reset Logo" and "Map Overview" are wired with the window).
    auto on = [this](QAction* a, auto handler) {
        // The handler is copied into the connection, since the parameter itself is gone once on()
        // returns. Each copy runs under the guard with the application's title.
        connect(a, &QAction::triggered, this, [handler] { guardedHandler(studio::kAppTitle, handler); });
    };
    on(mnuUndoForm, [&k] { k.mnuUndoForm_Click(); });
    on(mnuDeleteLogo, [&k] { k.mnuDeleteLogo_Click(); });
    on(mnuFormat, [&k] { k.mnuFormat_Click(); });
    on(mnuSBack, [&k] { k.mnuSBack_Click(); });
    on(mnuSetKey, [&k] { k.mnuSetKey_Click(); });
    on(mnuSetDrop, [&k] { k.mnuSetDrop_Click(); });
    // Tools: the check items' own flip is undone before these run.
    on(mnuInvKey, [&k] { k.mnuInvKey_Click(); });
    on(mnuKeyP, [&k] { k.mnuKeyP_Click(); });
    on(mnuLPC, [&k] { k.mnuLPC_Click(); });
    on(mnuSoftKey, [&k] { k.mnuSoftKey_Click(); });
    on(mnuKeyAndColor, [&k] { k.mnuKeyAndColor_Click(); });
    on(mnuAutoFilter, [&k] { k.mnuAutoFilter_Click(); });
    on(mnuAutoFC, [&k] { k.mnuAutoFC_Click(); });

    // The importers' mask colour pick.
    SetMaskColorCommand = [&k](std::int16_t page) { guardedHandler(studio::kAppTitle, [&] { k.SetMaskColor(page); }); };
}
