/*
 * Lets the work areas beside the main window drive its controls without knowing frmStart itself.
 * An area's command or controller object works against a host interface, and the adapter classes
 * here implement these interfaces by reaching through a reference to the window. The nested
 * structs of frmStart then hold such an adapter together with the objects that use it, so the two
 * live and end together. The picture, file and mode data stay in the StudioState, and the surfaces
 * handed out are the window's own, so drawing on one changes what the pane shows. Within the
 * structs the member order matters, as it sets the order of construction and destruction.
 */
#pragma once
// The objects of the other areas that the main window carries, and the
// window's implementation of the work-picture hosts. Private to frmStart_*.cpp.
#include "studio/shell/frmStart.h"

#include "platform/gdi/PictureSurface.h"
#include "platform/serial/SerialComm.h"
#include "studio/formatting/FormatCommands.h" // formatting (frmStart_Format.cpp)
#include "studio/imaging/ImagingController.h"
#include "studio/imaging/ImagingHost.h"
#include "studio/imaging/ImportController.h"
#include "studio/imaging/ImportHost.h"
#include "studio/link/FtpRemoteSend.h"
#include "studio/link/LinkSettings.h"
#include "studio/link/LinkTimer.h"
#include "studio/link/LogoControlMenus.h"
#include "studio/link/PortCheck.h"
#include "studio/link/TcpRemoteSend.h"
#include "studio/link/UnitLink.h"
#include "studio/logofile/LogoDetailsPanel.h"
#include "studio/logofile/LogoFileReader.h"
#include "studio/shell/WorkViewModels.h"

#include <array>
#include <memory>

// ImagingHost and ImportHost over the window's panes and its StudioState. The
// current file, the element in view and the slate picture target are read
// from and written to the StudioState, which holds the one copy.
class frmStartWorkHost : public imaging::ImagingHost, public imaging::ImportHost {
public:
    // Keeps a reference and takes no ownership, so the window has to outlive the host. The area
    // structs are nested types of frmStart and are built from the window they serve.
    explicit frmStartWorkHost(frmStart& window) : w(window) {}

    gdi::PictureSurface& Picture5(int index) override;
    gdi::PictureSurface& PictKey(int index) override;
    gdi::PictureSurface& PictCombo(int index) override;
    gdi::PictureSurface& pbSlate() override;
    gdi::PictureSurface& PictPixnew(int index) override;
    QString CD1FileName() const override;
    void setCD1FileName(const QString& path) override;
    QString CurrentFilePath() const override;
    void setCurrentFilePath(const QString& path) override;
    int CurrentLogo() const override;
    bool slatePageSelected() const override;
    void setPick(double x, double y) override;
    void SetMaskColor(std::int16_t mode) override;
    imaging::SlatePictureTarget slatePictureTarget() const override;
    void enableKeyFilterMenus() override;
    void markFillView() override;
    void setSizeReadouts(const QString& height, const QString& width) override;
    void placeMapLogoMarker(double width, double height, double top, double left) override;
    void setCheckListItem(int index, int value) override;
    void setCaption(const QString& caption) override;
    void refreshWindow() override;
    void msgBox(const QString& text) override;
    // Reports a result to the caller, unlike the saveSetting of the key host further down, which
    // returns nothing.
    bool saveSetting(const QString& section, const QString& key, const QString& value) override;

    void showLoadingStatus(const QString& text) override;
    void showProgress(int maximum, const QString& caption) override;
    void setProgressValue(int value) override;
    void hideProgress() override;
    gdi::PictureSurface& pAnniLogo(int index) override;
    void setAnniContainSize(double widthTwips, double heightTwips) override;
    bool standard525Selected() const override;

    // The animation page's pictures, which have no pane of their own here.
    std::array<gdi::PictureSurface, 3> anniLogo;
    // Width and height start at 0, so a reader that comes before the first size has been set sees
    // an empty container.
    double anniContainWidth = 0;
    double anniContainHeight = 0;

private:
    frmStart& w;
};

// Members are built from top to bottom and destroyed from bottom to top, so their order is part of
// the design. The reader and the details panel go first, then the importer, the picture controller
// and the host, then the hooks and the link objects, and the serial port last. Moving a member
// changes which of the others still exist while it is being built or torn down.
struct frmStart::Areas {
    explicit Areas(frmStart& window);
    ~Areas();

    // Declared ahead of the link objects so that it is destroyed after them. The pointers in this
    // group start out empty until something assigns them, whereas the timers and the hooks exist
    // as soon as the struct does.
    std::unique_ptr<serial::SerialComm> comm;
    unitlink::LinkTimers timers;
    std::unique_ptr<unitlink::UnitLink> link;
    std::unique_ptr<unitlink::LinkSettings> settings;
    std::unique_ptr<unitlink::PortCheck> portCheck;
    std::unique_ptr<unitlink::TcpRemoteSend> tcp;
    std::unique_ptr<unitlink::FtpRemoteSend> ftp;
    std::unique_ptr<unitlink::LogoControlMenus> logoControl;
    unitlink::LinkHooks hooks;

    // Has to stay above the two controllers, so that the host is complete before they are
    // constructed and is still there while they are destroyed.
    frmStartWorkHost host;
    imaging::ImagingController pictures;
    imaging::ImportController importer;

    LogoDetailsPanel details;
    LogoFileReader reader;
};

// --- picture panes (frmStart_Format.cpp, frmStart_Keys.cpp) ---
// A formatting host over the window's picture panes (element 1 for index 1,
// element 0 otherwise) and the filters' progress line.
template <class Host>
class frmStartPanesHost : public Host {
public:
    // The formatting and the key host inherit this constructor through their using declarations
    // and add no data members of their own. As the base class is the template argument, the
    // overrides below serve two unrelated interfaces; a Host that does not declare one of them as
    // a virtual function with the same signature fails to compile.
    explicit frmStartPanesHost(frmStart& window) : w(window) {}

    gdi::PictureSurface& Picture5(int index) override { return pane(w.Picture5, index); }
    gdi::PictureSurface& PictKey(int index) override { return pane(w.PictKey, index); }
    gdi::PictureSurface& PictCombo(int index) override { return pane(w.PictCombo, index); }
    gdi::PictureSurface& PictPixnew(int index) override { return pane(w.PictPixnew, index); }
    gdi::PictureSurface& PictPixnewKey(int index) override { return pane(w.PictPixnewKey, index); }
    gdi::PictureSurface& PictPixnewCombo(int index) override { return pane(w.PictPixnewCombo, index); }
    // The box behind this surface is created in frmStart::wireFormatting, so a filter can ask for
    // it only after that has run.
    gdi::PictureSurface& pScanLine() override { return w.pScanLine->surface(); }

protected:
    frmStart& w;

private:
    // An unexpected index such as -1 or 2 ends at the first pane and does not read outside the
    // pair. The box pointer is used as it is, so the window's panes must have been created before
    // a host method is called.
    static gdi::PictureSurface& pane(const std::array<forms::PictureBox*, 2>& pair, int index)
    {
        return pair[index == 1 ? 1 : 0]->surface();
    }
};
// --- end picture panes ---

// --- formatting (frmStart_Format.cpp) ---
// FormattingHost over the window's panes, status bar, menus, the animation
// page's resource lists and the drop-shadow group of the key frame.
class frmStartFormattingHost : public frmStartPanesHost<formatting::FormattingHost> {
public:
    using frmStartPanesHost::frmStartPanesHost;

    int sGrabHandValue(int index) const override;
    void setStatus(const QString& text, int image) override;
    void refreshWindow() override;
    void doEvents() override;
    void BuildKeyPicture() override;
    void CopyToDib() override;
    void markKeyFillView() override;
    void setSABitmap(double left, double top, double width, double height) override;
    void enableFormattedMenus() override;
    void SetKeyFillAsPict() override;
    void setCheckListItem(int index, int value) override;
    void PlaceFormattedTextElements() override;
    void setSoftKeyMenusEnabled(bool enabled) override;
    QString CD1FileName() const override;
    formatting::EffectSliders effectSliders() override;
    std::array<bool, 4> gpiTicks() const override;
    std::array<bool, 10> quickSelectTicks() const override;
    int cDropShadValue() const override;
    void applyDropShadow(const formatting::DropShadowState& state) override;
    int listIndex(formatting::ResourceKind kind) const override;
    void removeListItem(formatting::ResourceKind kind, int index) override;
    void setListIndex(formatting::ResourceKind kind, int index) override;
};

struct frmStart::FormatArea {
    // The commands object receives a reference to the host, so the host must be declared first:
    // C++ initialises members in the order of their declaration, whatever the initialiser list
    // says. Swapping the two fields would hand over a reference to an object not yet built. The
    // window's StudioState must exist by this time as well.
    explicit FormatArea(frmStart& window) : host(window), commands(window.state(), host) {}
    frmStartFormattingHost host;
    formatting::FormatCommands commands;
};
// --- end formatting ---

// --- keying (frmStart_Keys.cpp) ---
#include "studio/formatting/KeyCommands.h"

// KeyHost over the window's panes, menus, tool bars, read-outs and the
// neighbouring areas' procedures.
class frmStartKeyHost : public frmStartPanesHost<formatting::KeyHost> {
public:
    using frmStartPanesHost::frmStartPanesHost;

    void setStatus(const QString& text, int image) override;
    QString statusText() const override;
    void refreshWindow() override;
    void doEvents() override;
    bool pageSelected(int page) const override;
    bool keyButtonDown() const override;
    void setKeyButtonDown(bool down) override;
    void pressViewButton(int button) override;
    bool menuChecked(formatting::KeyMenu item) const override;
    void setMenuChecked(formatting::KeyMenu item, bool checked) override;
    void setMenuEnabled(formatting::KeyMenu item, bool enabled) override;
    int dropShadowValue() const override;
    void setDropShadowChecked(bool checked) override;
    void setDropShadowEnabled(bool enabled) override;
    void SetKeyAsPict() override;
    void SetFillAsPict() override;
    void SetKeyFillAsPict() override;
    void ClearPictPixNew() override;
    void sResetScreen() override;
    void pressFormat() override;
    void SetSlateBCGD() override;
    void showMapWindow() override;
    void MakeMaskBitmaps(const QString& mode) override;
    void CopyToDib() override;
    void RememberLoadFolder(int mode) override;
    QString showFileDialog(const QString& folder, const QString& title) override;
    QString CD1FileName() const override;
    void CheckFileType(const QString& loadKind) override;
    void showAudioWindow() override;
    QString getSetting(const QString& section, const QString& key, const QString& fallback) const override;
    void saveSetting(const QString& section, const QString& key, const QString& value) override;
    void setSizeReadouts(const QString& height, const QString& width) override;
    void setPositionReadouts(const QString& top, const QString& left) override;
    void resetScrollBars() override;
    void setMapMarker(double left, double top, double width, double height) override;
    void moveMapMarker(double left, double top) override;
    void setMapMarkerVisible(bool visible) override;
    void setCheckListItem(int index, int value) override;
    void layOutTextElement(int item) override;
    void showMaskReadout(const formatting::ColourReadout& readout) override;
    void showDropReadout(const formatting::ColourReadout& readout) override;
    void showFrameMaskReadout(const formatting::ColourReadout& readout) override;
    gdi::ColorRef slateCanvasPixel(int x, int y) override;
    gdi::ColorRef animationPreviewPixel(int x, int y) override;
    void setSlateBackSwatch(gdi::ColorRef colour) override;
    void repaintSlate(int objectIndex) override;
    int fillListIndex() const override;
    void setMaxIntensity(int percent) override;

private:
    // Being const protects the host alone; the action it returns can still be changed by the
    // caller.
    QAction* menu(formatting::KeyMenu item) const;
};

struct frmStart::KeyArea {
    // Follows the same order rule as FormatArea: the host is built first and destroyed last,
    // because the commands refer to it throughout their life.
    explicit KeyArea(frmStart& window) : host(window), commands(window.state(), host) {}
    frmStartKeyHost host;
    formatting::KeyCommands commands;
};
// --- end keying ---
