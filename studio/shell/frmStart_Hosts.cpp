// The main window as host of the work-picture operations, the importers and
// the logo file reader.
#include "studio/shell/frmStart_Areas.h"

#include "studio/link/frmProgress.h"
#include "studio/logofile/LogoDetailsView.h"
#include "studio/shell/LogoDetailFrames.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmCheckList.h"
#include "studio/shell/frmStart_Standards.h"
#include "studio/standards/StandardGeometry.h"

#include "library/SettingsAccess.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Folds an index to slot 0 or 1: 1 gives slot 1, and anything else, such as 2 or -1, gives slot 0.
// The picture accessors below index through it, so an odd index from a caller lands on the first
// picture instead of running past the array.
size_t element(int index)
{
    return index == 1 ? 1 : 0;
}
} // namespace

// The result is a reference to the control's own surface, so what the picture operations draw
// through it changes the window's picture directly.
gdi::PictureSurface& frmStartWorkHost::Picture5(int index)
{
    return w.Picture5[element(index)]->surface();
}
gdi::PictureSurface& frmStartWorkHost::PictKey(int index)
{
    return w.PictKey[element(index)]->surface();
}
gdi::PictureSurface& frmStartWorkHost::PictCombo(int index)
{
    return w.PictCombo[element(index)]->surface();
}
gdi::PictureSurface& frmStartWorkHost::pbSlate()
{
    return w.pbSlate->surface();
}
gdi::PictureSurface& frmStartWorkHost::PictPixnew(int index)
{
    return w.PictPixnew[element(index)]->surface();
}
QString frmStartWorkHost::CD1FileName() const
{
    return w.CD1.fileName();
}
void frmStartWorkHost::setCD1FileName(const QString& path)
{
    w.CD1.setFileName(path);
}
QString frmStartWorkHost::CurrentFilePath() const
{
    return w.state().CurrentFilePath;
}
void frmStartWorkHost::setCurrentFilePath(const QString& path)
{
    w.state().CurrentFilePath = path;
}
int frmStartWorkHost::CurrentLogo() const
{
    return w.state().CurrentLogo;
}
bool frmStartWorkHost::slatePageSelected() const
{
    return w.oView[1]->isChecked();
}

void frmStartWorkHost::setPick(double x, double y)
{
    // The picked point is the pointer state's: the colour commands read it from there.
    w.state().MouseStartX = static_cast<float>(x);
    // Both coordinates are narrowed from double to float, which still holds whole numbers exactly
    // up to 16,777,216.
    w.state().MouseStartY = static_cast<float>(y);
}

// Goes through a hook that wireKeys() fills in. Until then the hook is empty and the call does
// nothing.
void frmStartWorkHost::SetMaskColor(std::int16_t mode)
{
    if (w.SetMaskColorCommand)
        w.SetMaskColorCommand(mode);
}

imaging::SlatePictureTarget frmStartWorkHost::slatePictureTarget() const
{
    const StudioState& s = w.state();
    imaging::SlatePictureTarget t;
    // Slot 0 does not count as a slate object, so the index must lie from 1 to size - 1. With no
    // valid object the transparency fields keep the target's defaults, while the position and
    // scale below are still filled in.
    if (s.CurSlateObject > 0 && static_cast<size_t>(s.CurSlateObject) < s.SlateObjects.size()) {
        const SlateObject& o = s.SlateObjects[static_cast<size_t>(s.CurSlateObject)];
        // The flag is an integer in the Visual Basic manner: -1 for true, 0 for false.
        t.IsTransparent = o.BackTransparent ? -1 : 0;
        t.TransparentColor = o.BackColor;
    }
    t.SlateDrawX = s.SlatePictureLeft;
    t.SlateDrawY = s.SlatePictureTop;
    // An unset (zero) or negative scale becomes 1, so the target's scale is positive whatever the
    // state holds.
    t.SlatePreviewScale = s.StandardScale > 0 ? s.StandardScale : qint16(1);
    return t;
}

void frmStartWorkHost::enableKeyFilterMenus()
{
    w.mnuKeyAndColor->setEnabled(true);
    w.mnuSoftKey->setEnabled(true);
}

// Makes Fill Only the one checked view of the three and opens the two others for choosing. The
// toolbar button is set along with them so that menu and toolbar show the same view.
void frmStartWorkHost::markFillView()
{
    w.mnuFillOnly->setChecked(true);
    w.mnuKeyOnly->setChecked(false);
    w.mnuKeyFill->setChecked(false);
    w.mnuKeyOnly->setEnabled(true);
    w.mnuKeyFill->setEnabled(true);
    w.Toolbar1[1]->setValue(9, true);
}

void frmStartWorkHost::setSizeReadouts(const QString& height, const QString& width)
{
    w.lIH->setText(height);
    w.lIW->setText(width);
}

// The hook takes width, height, top, left. frmStartKeyHost::setMapMarker() feeds the same hook
// from a different parameter order, so check both when changing it.
void frmStartWorkHost::placeMapLogoMarker(double width, double height, double top, double left)
{
    if (w.PlaceMapLogoMarker)
        w.PlaceMapLogoMarker(width, height, top, left);
}

void frmStartWorkHost::setCheckListItem(int index, int value)
{
    w.checkList().setValue(index, value);
}
void frmStartWorkHost::setCaption(const QString& caption)
{
    w.setWindowTitle(caption);
}
void frmStartWorkHost::refreshWindow()
{
    w.update();
}
void frmStartWorkHost::msgBox(const QString& text)
{
    forms::MsgBox(text, forms::vbOKOnly);
}

// Hands back the result of the write, so the importers can react to it. The settings object stays
// owned by the state; a plain pointer is lent for the call.
bool frmStartWorkHost::saveSetting(const QString& section, const QString& key, const QString& value)
{
    return orvanetalun::writeSetting(w.state().SettingsRegistry.get(), section, key, value);
}

void frmStartWorkHost::showLoadingStatus(const QString& text)
{
    w.sbStatus->setPanelText(3, text);
    w.sbStatus->setPanelPicture(2, 1);
    w.sbStatus->Refresh();
    w.update();
}

// Sets the window up fully before showing it, so that no leftover value or label from an earlier
// run appears. The second and third labels and the Cancel button are hidden, as this use offers no
// cancelling.
void frmStartWorkHost::showProgress(int maximum, const QString& caption)
{
    unitlink::frmProgress& p = w.progressWindow();
    p.setMaximum(maximum);
    p.pLabel->setText(caption);
    p.setValue(0);
    p.pLabel2->hide();
    p.pLabel3->hide();
    p.btnCancel->hide();
    p.show();
    // repaint() draws at once, without waiting for the event loop, which may not run again until
    // the work is over.
    p.repaint();
}

void frmStartWorkHost::setProgressValue(int value)
{
    w.progressWindow().setValue(value);
}

// Putting the value back to 0 after hiding leaves the shared progress window clean for its next
// user.
void frmStartWorkHost::hideProgress()
{
    unitlink::frmProgress& p = w.progressWindow();
    p.hide();
    p.setValue(0);
}

// Index 0 or below means the window's own picture when it exists. Otherwise the host's three
// off-screen surfaces serve: 1 and 2 pick their own, while 5, or 0 without the control, falls back
// to surface 0.
gdi::PictureSurface& frmStartWorkHost::pAnniLogo(int index)
{
    if (index <= 0 && w.pAnniLogo[0])
        return w.pAnniLogo[0]->surface();
    return anniLogo[static_cast<size_t>(index >= 0 && index < 3 ? index : 0)];
}

// The size is kept in twips, as given, for later reading; the pixel values for the control are
// derived from it and not stored here.
void frmStartWorkHost::setAnniContainSize(double widthTwips, double heightTwips)
{
    anniContainWidth = widthTwips;
    anniContainHeight = heightTwips;
    w.sizeAnniContain(forms::twipsToPixels(widthTwips), forms::twipsToPixels(heightTwips));
}

bool frmStartWorkHost::standard525Selected() const
{
    return w.oStandard[0]->isChecked();
}

// --- the window's side ---

imaging::ImagingHost& frmStart::imagingHost()
{
    return areas_->host;
}
// The same host object serves as ImagingHost and as ImportHost, so state set through one interface
// is seen through the other.
imaging::ImportHost& frmStart::importHost()
{
    return areas_->host;
}
imaging::ImagingController& frmStart::pictures()
{
    return areas_->pictures;
}
imaging::ImportController& frmStart::importer()
{
    return areas_->importer;
}
LogoDetailsPanel& frmStart::logoDetails()
{
    return areas_->details;
}
LogoFileReader& frmStart::logoFileReader()
{
    return areas_->reader;
}

void frmStart::LoadLogoFile()
{
    areas_->reader.LoadLogoFile(CD1.fileName(), state_.CurrentFilePath);
    // Shown after the reader has run, because the panel is drawn from areas_->details.
    showLogoDetails();
}

void frmStart::showLogoDetails()
{
    // The frames keep the places the page's layout gives them; the panel shows or hides
    // them and fills their captions and values, the preview with its lines and the outline.
    LogoDetailsWidgets widgets = logoDetailsWidgetsOf(fdisplay[0]);
    widgets.pPreview = pPreview;
    // Copies as many lines as the window has; the widgets' array must have at least as many
    // places.
    for (size_t i = 0; i < vpLine.size(); ++i)
        widgets.vpLine[i] = vpLine[i];
    widgets.pLogo = pLogo;
    showLogoDetailsPanel(areas_->details, widgets);
}

void frmStart::SetPositioningPreview(std::int16_t& standard)
{
    // The preview frame, its segment lines and the logo rectangle's top and left edge
    // for the standard, from the header the reader has just filled.
    StandardsController(*this).SetPositioningPreview(standard);
    // The details panel holds the same, so that showing it keeps them; the reader then
    // sets the rectangle's left edge, width and height itself.
    const logofile::PlacementBlock& p = state_.LogoHeaderFields.placement;
    // The controller took standard by reference, so this uses whatever value it left there. Each
    // header word is split into high and low byte: 0x0123 is passed as 0x01 and 0x23.
    const auto layout = standards::positioningPreview(
        standard, standards::headerTopLine(quint8(p.Logo_Top >> 8), quint8(p.Logo_Top & 0xFF)),
        standards::headerPosition(quint8(p.Logo_Position >> 8), quint8(p.Logo_Position & 0xFF)),
        state_.ScreenTwipsPerPixelX, state_.ScreenTwipsPerPixelY);
    // Without a layout for this standard the panel keeps its earlier numbers.
    if (!layout)
        return;
    LogoDetailsPanel& panel = areas_->details;
    panel.previewWidth = layout->frameWidth;
    panel.previewHeight = layout->frameHeight;
    // The panel's six lines are the three column lines in slots 0 to 2, then the three row lines
    // in slots 3 to 5.
    for (size_t k = 0; k < 3; ++k) {
        panel.vpLine[k] = layout->columnLines[k];
        panel.vpLine[k + 3] = layout->rowLines[k];
    }
    panel.pLogo.left = layout->logoLeft;
    panel.pLogo.top = layout->logoTop;
}

void frmStart::SetLogoPreview()
{
    // The stored preview is reset first, since showLogoDetails() at the end draws from it and
    // would bring the old values back.
    areas_->details.resetLogoPreview();
    StandardsController(*this).SetLogoPreview();
    showLogoDetails();
}
