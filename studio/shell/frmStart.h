#pragma once
// The studio's main window. It owns the controls, named as the program names
// them, and the studio's shared variables (StudioState). Each area works on
// them through its own controller (studio/<area>/<Area>Controller.h) and the
// host or view interface the area declares, which this window implements; the
// handlers here are the shell's: start-up and shut-down, layout, pages, menus
// and the tool bar.
#include "platform/forms/CommonDialog.h"
#include "platform/forms/PictureBox.h"
#include "studio/animation/AnimationController.h"
#include "studio/animation/AnimationHost.h"
#include "studio/animation/AnimationPreview.h"
#include "studio/clocks/ClocksHost.h"
#include "studio/link/LinkView.h"
#include "studio/link/LogoControlMenus.h"
#include "studio/link/RemoteLinkView.h"
#include "studio/logofile/LogoFileReader.h"
#include "studio/model/StudioState.h"
#include "studio/slate/SlateHost.h"

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QSize>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class BandContainer;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class frmMultiAnimation;
class QSpinBox;
class QLineEdit;
class QTextEdit;
class QTimer;
class QPrinter;
class frmCheckList;
class LogoDetailsPanel;
namespace serial {
class SerialComm;
}
namespace unitlink {
class UnitLink;
class LinkSettings;
class PortCheck;
class TcpRemoteSend;
class FtpRemoteSend;
struct LinkTimers;
} // namespace unitlink
namespace imaging {
class ImagingHost;
class ImportHost;
class ImagingController;
class ImportController;
} // namespace imaging
class StatusPanels;
class ToolStrip;
namespace registry {
class HeldWrites;
}
namespace forms {
class WindowsHeldUntilShown;
}
class frmAbout;
// --- keying (frmStart_Keys.cpp) ---
namespace formatting {
class KeyCommands;
} // namespace formatting
// --- end keying ---
// --- saving and audio logos (frmStart_Save.cpp) ---
namespace formatting {
class SaveLogo;
}
// --- end saving and audio logos ---
// --- formatting (frmStart_Format.cpp) ---
namespace formatting {
class FormattingHost;
class FormatCommands;
} // namespace formatting
// --- end formatting ---
// --- sending and the network panel (frmStart_Send.cpp, frmStart_Network.cpp) ---
class QTreeWidget;
namespace usb {
class UsbLibrary;
}
namespace unitlink {
class frmProgress;
class LogoTransfer;
class UsbDevices;
class SendCommand;
class NetworkDiagnostics;
} // namespace unitlink
// --- end sending and the network panel ---

class frmStart : public QMainWindow,
                 public unitlink::LinkView,
                 public unitlink::RemoteLinkView,
                 public unitlink::LogoControlView,
                 public LogoFileReaderHost,
                 public AnimationHost,
                 public SlateHost,
                 public ClocksHost {
    Q_OBJECT
public:
    explicit frmStart(QWidget* parent = nullptr);
    ~frmStart() override;

    StudioState& state() { return state_; }
    const StudioState& state() const { return state_; }

    // --- start-up and shut-down ---
    // The program's start-up. When the platform is refused it closes the window
    // (the shut-down runs) and unloaded() is true afterwards.
    void Form_Load();
    void Form_Activate();
    void Form_MouseUp();
    void Form_QueryUnload();
    void Form_Unload();
    void mnuExit_Click();
    bool unloaded() const { return unloaded_; }
    // The start-up's part for once the window is on the screen: what the start-up does after
    // the platform is accepted, then the settings it stored are written to their file. It runs
    // by itself on the event loop's first turn after the window is first on the screen, before
    // anything of it is painted; called, it runs at once, and only once. A test or tool that
    // starts the window itself calls it after Form_Load (and show).
    void finishStart();
    // True from Form_Load until finishStart has run the rest of the start-up.
    bool startPending() const { return restPending_; }

    // --- layout ---
    void Form_Resize();
    void FitMainWindow();
    // Places the page frames and shows or hides the side container for the selected page.
    void FrameLayoutRule();
    // Sizes the work view's viewport to the Logo page and places its scroll bars.
    void fitWorkView();
    // The size the page needs to show all its controls.
    static QSize pageExtent(const QGroupBox& page);

    // --- pages and standards ---
    void oView_Click(int index);
    void oStandard_Click(int index);
    // Selects an option from code; its click handling runs when the selection changes.
    void selectView(int index);
    // Stores the page shown (setting File/Page), or keeps it while the start-up holds it.
    void storePage(int index);
    // Shows the page frame of the current page and hides the others.
    void showCurrentPageOnly();
    void selectStandard(int index);
    int selectedView() const;
    int selectedStandard() const;

    // --- tool bar ---
    void Toolbar1_ButtonClick(int strip, int position);
    void CBtools_HeightChanged(int index);

    // --- shell menus ---
    void mnuContents_Click();
    void mnuCheckList_Click();
    void mnuAbout_Click();
    void mnuEffects_Click();
    void mnuEnhancedFontsSupport_Click();
    void mnuSaveThumbnails_Click();
    void mnuZoom_Click();
    void mnuSeries_Click(int index);

    // --- views and overlays shared by the menus and the tool bar ---
    void gridof(const QString& source);
    void Selof(const QString& source);
    void Gratof(const QString& source);
    void SetKeyAsPict();
    void SetFillAsPict();
    // Nothing is loaded and no pane of the current element is shown: the start,
    // or Delete Logo. Every view of an empty work area shows no pane.
    bool workAreaEmpty() const;
    void SetKeyFillAsPict();
    void ClearPictPixNew();

    // --- areas the window carries (frmStart_Link.cpp, frmStart_Hosts.cpp) ---
    serial::SerialComm& MSComm1();
    unitlink::LinkTimers& linkTimers();
    unitlink::UnitLink& unitLink();
    unitlink::LinkSettings& linkSettings();
    unitlink::PortCheck& portCheck();
    unitlink::TcpRemoteSend& tcpRemoteSend();
    unitlink::FtpRemoteSend& ftpRemoteSend();
    unitlink::LogoControlMenus& logoControlMenus();
    // Hooks of other areas the link calls (network diagnostics, transfer driver).
    void setLinkHooks(unitlink::LinkHooks hooks);
    imaging::ImagingHost& imagingHost();
    imaging::ImportHost& importHost();
    imaging::ImagingController& pictures();
    imaging::ImportController& importer();
    LogoDetailsPanel& logoDetails();
    LogoFileReader& logoFileReader();
    // Reads the logo file named by CD1 into the details panel and shows it.
    void LoadLogoFile();
    // Puts the details panel's state on the File Utilities page.
    void showLogoDetails();

    // LinkView
    void SetStatusText(int panel, const QString& text) override;
    QString StatusText(int panel) const override;
    void SetStatusImage(int image) override;
    void RefreshStatusBar() override;
    void SetCommInfo(int index, const QString& text) override;
    void SetSerialLabel(const QString& text) override;
    bool IsMenuChecked(unitlink::LinkMenu item) const override;
    void SetMenuChecked(unitlink::LinkMenu item, bool checked) override;
    bool IsMenuEnabled(unitlink::LinkMenu item) const override;
    void SetMenuEnabled(unitlink::LinkMenu item, bool enabled) override;
    void SetSendButtonEnabled(bool enabled) override;
    void SetMainWindowEnabled(bool enabled) override;
    void FocusMainWindow() override;
    void RedrawMainWindow() override;
    void HideProgressWindow() override;
    void TickSendLogoCheck() override;
    // RemoteLinkView
    bool IsRemoteMenuChecked(unitlink::RemoteMenu item) const override;
    void SetRemoteMenuChecked(unitlink::RemoteMenu item, bool checked) override;
    void SetFlowCaption(const QString& caption) override;
    void SetRemoteFramesVisible(bool visible) override;
    QString AddressText(int index) const override;
    void SetAddressText(int index, const QString& text) override;
    QString DialogFileName() const override;
    void SetProgressMaximum(float maximum) override;
    void SetProgressValue(float value) override;
    void ShowTransferProgress(const QString& caption) override;
    void SetElapsedCaption(const QString& caption) override;
    void SetNetworkStatusText(const QString& text) override;
    void ShowGoodNetworkIcon() override;
    void ShowBadNetworkIcon() override;
    // LogoControlView
    bool IsGpiChecked(int index) const override;
    void SetGpiChecked(int index, bool checked) override;
    bool IsQuickSelectChecked(int number) const override;
    void SetQuickSelectChecked(int number, bool checked) override;
    void TickCheckListItem(int index) override;
    // LogoFileReaderHost
    void SetPositioningPreview(std::int16_t& standard) override;
    void SetLogoPreview() override;

    // --- check list and progress windows (frmStart_Windows.cpp) ---
    // The check list window, created hidden in its designed state when it does not exist.
    frmCheckList& checkList();
    void ResetCheckList();
    // The progress window, created hidden when it does not exist.
    unitlink::frmProgress& progressWindow();

    // --- files (frmStart_Files.cpp) ---
    // Loads the file named by CD1 by its extension as the load kind says.
    void CheckFileType(const QString& loadKind);
    // True when CheckFileType imports the file by the picture road (a fill and its key), by
    // the file name's extension as the dispatch reads it.
    static bool ImportsAsPicture(const QString& fileName);
    // The slate reader of the slate editor; unset does nothing.
    std::function<void()> GoSlateCrazy;
    // Deletes the current slate object (slate editor); unset does nothing.
    std::function<void()> DeleteSlateObject;
    // Loads the picture at path as the fill of a new logo and shows the fill view.
    void OpenLogoFill(const QString& path);

    // --- logo pane pointer handling (frmStart_Pointer.cpp) ---
    enum class LogoPane { Fill, Key, Combo };
    void logoPane_MouseDown(LogoPane pane, int button, float x, float y);
    void logoPane_MouseMove(LogoPane pane, int button, float x, float y);
    void logoPane_MouseUp(LogoPane pane, int button, float x, float y);
    void pixelPicture_MouseDown(int button);
    // The work canvas's own pointer (readouts, or the end of a drag left to
    // it) and the pane-named readouts of Picture2, Picture3 and Picture4 (pane 2 to 4).
    void Picture1_MouseMove(int button, float x, float y);
    void Picture1_MouseUp(int button, float x, float y);
    void workPane_MouseMove(int pane);
    // Change handling of the work view scroll bars: the canvas follows the
    // bar's value and the bars are fitted to what is left of it in view.
    void HScroll1_Change();
    void VScroll1_Change();
    void tcScroll_Timer();
    // Drops around the work view end a logo drag (EndLogoDrag) or reset the
    // logo view's pointer state (ResetLogoDrag); both leave the view at rest.
    void EndLogoDrag();
    void ResetLogoDrag();
    // Right press on the key frame under the HD standards: the position map.
    void fKey_MouseDown(int button);
    // Where the drag outline stands on the canvas; empty while the canvas is clear.
    QRect dragOutlineRect() const;
    // Commands of other areas the panes and importers call; unset ones do nothing.
    std::function<void(std::int16_t mode)> SetMaskColorCommand;                                   // logo formatting
    std::function<void(double width, double height, double top, double left)> PlaceMapLogoMarker; // standards
    std::function<void()> ShowMap;                                  // standards: map window, modeless
    std::function<void(double left, double top)> MoveMapLogoMarker; // standards: marker during a drag
    // Pops up the logo control menu at the pointer; tests put in their own.
    std::function<void()> popUpSpecs;

    // Outer placement of the window in twips (left, top, width, height).
    QRect placementTwips() const;
    void setPlacementTwips(const QRect& twips);
    // The desktop work area in twips.
    static QRect workAreaTwips();

    // Where the help file is looked for; empty when it is not there.
    static QString helpFilePath();
    // The printer "Print Slate" prints on; unset: the default printer (tests give their own).
    QPrinter* slatePrinter = nullptr;
    // The start-up's platform check; tests put in their own.
    std::function<void(StudioState&)> platformCheck;

    // --- formatting and the output preview (frmStart_Format.cpp) ---
    // The formatting commands over this window's panes, menus and controls.
    formatting::FormattingHost& formattingHost();
    formatting::FormatCommands& formatCommands();
    void cbTrim_Click();
    void cDropShad_Click();
    void bDelKey_Click();
    void bDelLogo_Click();
    QPushButton* bDelLogo = nullptr; // animation page "Logo": unload the fill resource
    QPushButton* bDelKey = nullptr;  // animation page "Key": unload the key resource
    QLabel* lDSR = nullptr;          // drop-shadow colour readouts in fKey
    QLabel* lDSG = nullptr;
    QLabel* lDSB = nullptr;
    QFrame* Shape2 = nullptr;               // drop-shadow colour swatch
    QFrame* Picture6 = nullptr;             // holds the output preview
    QLabel* pPreview = nullptr;             // the output frame of a standard; shows a thumbnail
    std::array<QFrame*, 6> vpLine{};        // segment borders: 0 to 2 columns, 3 to 5 rows
    QFrame* SABitmap = nullptr;             // the formatted logo's area on the output preview
    forms::PictureBox* pScanLine = nullptr; // the filters' progress line on the work view
    // --- end formatting ---

    // --- sending and the network panel (frmStart_Send.cpp, frmStart_Network.cpp) ---
    unitlink::LogoTransfer& logoTransfer();
    unitlink::UsbDevices& usbDevices();
    unitlink::SendCommand& sendCommand();
    unitlink::NetworkDiagnostics& networkDiagnostics();
    // The USB link library; the start-up makes the device one when none was given (tests give a fake).
    void setUsbLibrary(std::unique_ptr<usb::UsbLibrary> library);
    void btnSendCommand_Click();
    void bPreSel_Click();
    void mnuFTPTransfer_Click();
    void UpdateNetworkInfo();
    // Display change: the active window is fitted into the work area.
    void SysInfo1_DisplayChanged();
    std::array<QPushButton*, 3> cmdOK{}; // "Open Port", "Close Port", "Update"
    QTreeWidget* ListView1 = nullptr;    // the network panel's adapter list
    QAction* mnuFTPTransfer = nullptr;   // Tools: the unit FTP browser frmFTPTransfer
    // --- end sending and the network panel ---

    // --- saving and audio logos (frmStart_Save.cpp) ---
    void cbSave_Click();
    // Presses cbSave.
    void mnuSave_Click();
    formatting::SaveLogo& saveLogo();
    // The audio window on the WAV file named by CD1, modal.
    void showAudioLogoWindow();
    QCheckBox* cAnni1 = nullptr; // animation page "Animation": the logo is an animation
    // "Save Animation": the animation as one logo file, offered for sending.
    void btnSAnniL_Click();
    QPushButton* btnSAnniL = nullptr;
    // --- end saving and audio logos ---

    // --- keying (frmStart_Keys.cpp) ---
    // Getting logo and key, undo and delete, key modes, soft key, low-pass
    // filter, colour picks and self key over this window.
    formatting::KeyCommands& keyCommands();
    // The audio-logo window on CD1's file, shown modally; unset does nothing.
    std::function<void()> ShowAudioProcess;
    QLabel* lRedMask = nullptr; // mask colour read-outs of the key frame
    QLabel* lGreenMask = nullptr;
    QLabel* lBlueMask = nullptr;
    QFrame* Shape1 = nullptr; // mask colour swatch of the key frame
    // --- end keying ---

    // --- controls ---
    std::array<BandContainer*, 3> CBtools{};
    std::array<QFrame*, 9> ftool{};           // band children; element 6 does not exist
    std::array<QRadioButton*, 4> oStandard{}; // "525", "625", "1080i", "720p"
    std::array<QRadioButton*, 5> oView{};     // the five pages
    std::array<QCheckBox*, 4> ChkText{};      // text-logo choices
    std::array<ToolStrip*, 4> Toolbar1{};
    std::array<ToolStrip*, 2> Toolbar2{};
    std::array<QGroupBox*, 4> fdisplay{}; // page frames
    StatusPanels* sbStatus = nullptr;
    std::vector<QIcon> ImageList1; // status images, numbered from 1
    forms::CommonDialog CD1;
    QTimer* tcScroll = nullptr;
    QTimer* tNudge = nullptr; // the nudge buttons' repeat, 16 ms

    // Logo page (work view).
    QFrame* Picture3 = nullptr; // viewport
    QFrame* Picture1 = nullptr; // canvas
    QFrame* Picture4 = nullptr; // corner box
    QFrame* Picture2 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QScrollBar* VScroll2 = nullptr;
    QScrollBar* HScroll2 = nullptr;
    std::array<forms::PictureBox*, 2> Picture5{};
    std::array<forms::PictureBox*, 2> PictKey{};
    std::array<forms::PictureBox*, 2> PictCombo{};
    std::array<forms::PictureBox*, 2> PictPixnew{};
    std::array<forms::PictureBox*, 2> PictPixnewKey{};
    std::array<forms::PictureBox*, 2> PictPixnewCombo{};
    std::array<QFrame*, 5> vPic{};
    std::array<QFrame*, 5> hPic{};
    QFrame* Grat1 = nullptr;
    QFrame* Grat2 = nullptr;
    std::array<QCheckBox*, 16> sGrabHand{};

    // Logo tools band.
    QGroupBox* Frame8 = nullptr; // "Logo Statistics"
    QLabel* lIH = nullptr;
    QLabel* lIW = nullptr;
    QLabel* lIT = nullptr;
    QLabel* lIL = nullptr;
    QGroupBox* fMouse = nullptr; // "Mouse Point"
    QLabel* lX = nullptr;
    QLabel* lY = nullptr;
    QPushButton* Command1 = nullptr; // get logo
    QPushButton* cbTrim = nullptr;   // format
    QPushButton* cbSave = nullptr;   // save
    // File Utilities tools band.
    QPushButton* bPreSel = nullptr;
    QPushButton* btnSendCommand = nullptr;
    // Slate tools band.
    QCheckBox* chkSnap = nullptr;
    QSpinBox* udRot = nullptr;
    QLineEdit* tRote = nullptr;
    QPushButton* bNewSlate = nullptr;
    QComboBox* cFontList = nullptr;
    QComboBox* cPointSize = nullptr;
    QPushButton* bGetSlate = nullptr;
    QPushButton* bSaveSlate = nullptr;
    QPushButton* bSendSlate = nullptr;
    // Side bands.
    QGroupBox* fBackground = nullptr;
    QGroupBox* fText = nullptr;
    QFrame* sBack = nullptr;
    QFrame* sFill = nullptr;
    std::array<QFrame*, 21> SAColor{};    // 8-15 colours, 20 transparent
    std::array<QFrame*, 21> STColor{};    // 0-7 colours, 20 transparent
    std::array<QPushButton*, 13> bMove{}; // nudge 0-3, palette 4-7, layers 8-11, delete 12
    std::array<bool, 13> bMoveDown{};     // pressed by any mouse button
    QGroupBox* fKey = nullptr;
    QCheckBox* cGrad = nullptr;
    QCheckBox* cDropShad = nullptr;
    QGroupBox* Frame7 = nullptr;
    QCheckBox* cSingleStep = nullptr;
    // Slate page.
    forms::PictureBox* pbSlate = nullptr;
    std::array<QTextEdit*, 1> rtEnter{};
    std::array<QFrame*, 6> prtMove{};
    QFrame* lmpBox = nullptr; // the handle position read-out
    QLabel* lMPoint = nullptr;
    // Animation page.
    QComboBox* cLogoList = nullptr;
    QComboBox* cKeyList = nullptr;
    std::array<QPushButton*, 2> cmdAutoLoad{};
    QPushButton* bDelFra = nullptr;
    QGroupBox* fSpeed = nullptr;
    QGroupBox* fSimCon = nullptr;
    QFrame* pAnniContain = nullptr;                // holds the frame preview, 4 pixels round it
    std::array<forms::PictureBox*, 1> pAnniLogo{}; // the frame preview; its surface is what the importers draw
    std::array<QLabel*, 1> lAnniLogo{};
    // File Utilities page.
    QGroupBox* fRemote = nullptr;
    std::array<QLabel*, 11> lPrevInfo{};
    std::array<QLabel*, 11> lInfoTitle{}; // the captions beside lPrevInfo
    QFrame* pLogo = nullptr;
    QLabel* lPCSerial = nullptr;
    QLabel* lDPSerial = nullptr;
    std::array<QLineEdit*, 4> tIP{};  // the unit's address, one part each
    std::array<QLabel*, 3> lDot{};    // the "." between the parts
    QLabel* lServerIP = nullptr;      // "Server IP Address"
    QGroupBox* fLocalIP = nullptr;    // local network frame (shown with fRemote)
    std::array<QLabel*, 3> Label13{}; // "Comm Info": check mode, protocol, packet
    QLabel* txtNetworkStatus = nullptr;
    QLabel* imgNetwork = nullptr; // good or bad network picture

    // --- menus ---
    QAction* mnuGetLogo = nullptr;
    QAction* mnuGetKey = nullptr;
    QAction* mnuSlate = nullptr;
    QAction* mnuPrtS = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuUndoForm = nullptr;
    QAction* mnuResetLogo = nullptr;
    QAction* mnuDeleteLogo = nullptr;
    QAction* mnuKeyOnly = nullptr;
    QAction* mnuFillOnly = nullptr;
    QAction* mnuKeyFill = nullptr;
    QAction* mnuZoom = nullptr;
    QAction* mnuMapOver = nullptr;
    QAction* mnuGrid = nullptr;
    QAction* mnuSel = nullptr;
    QAction* mnuGrat = nullptr;
    QAction* mnuClearAll = nullptr;
    QMenu* mnuSelectAll = nullptr;
    QAction* mnuLeft = nullptr;
    QAction* mnuMiddle = nullptr;
    QAction* mnuRight = nullptr;
    QAction* mnuAll = nullptr;
    QAction* mnuKeyP = nullptr;
    QAction* mnuSaveSlate = nullptr;
    QAction* mnuDisUSB = nullptr;
    QAction* mnuInvKey = nullptr;
    QMenu* mnuFilter = nullptr;
    QAction* mnuLPC = nullptr;
    QAction* mnuSoftKey = nullptr;
    QAction* mnuKeyAndColor = nullptr;
    QAction* mnuAutoFilter = nullptr;
    QAction* mnuAutoFC = nullptr;
    QAction* mnuUpdateNetworkInfo = nullptr;
    QMenu* mnuOption = nullptr;
    std::array<QAction*, 4> mnuCom{}; // "Com1" to "Com4"
    std::vector<QAction*> mnuUSB;     // entry 0 "USB"; the link adds entries after it
    QMenu* mnuSpeed = nullptr;
    QAction* mnuSlow = nullptr;
    QAction* mnuTurbo = nullptr;
    QAction* mnuOverDrive = nullptr;
    QAction* mnuFlow = nullptr;
    QAction* mnuRemote = nullptr;
    QAction* mnuFTP = nullptr;
    QMenu* mnuPlatform = nullptr;
    std::array<QAction*, 2> mnuSeries{}; // 0 "7300 Series", 1 "7200 Series"
    QAction* mnuSaveThumbnails = nullptr;
    QAction* mnuImagePreview = nullptr;
    QAction* mnuEnhancedFontsSupport = nullptr;
    QMenu* mnuSpecs = nullptr;
    QAction* mnuSetKey = nullptr;
    QAction* mnuSBack = nullptr;
    QAction* mnuSetDrop = nullptr;
    QAction* mnuFormat = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSetPix = nullptr;
    QAction* mnuEffects = nullptr;
    std::array<QAction*, 4> mnuGPIA{}; // "A" to "D"
    std::array<QAction*, 10> mnuQS{};  // "1" to "10" (mnuQS1 to mnuQS10)
    QAction* mnuCheckList = nullptr;
    QAction* mnuContents = nullptr;
    QAction* mnuAbout = nullptr;

    // A mouse button is held on a nudge or palette button, or on a handle.
    bool MouseHeld = false;

    // The program's other windows, one instance each; closing one that is not open does nothing.
    QPointer<frmAbout> aboutWindow;
    // Further single-instance windows of other areas, by name ("frmCheckList", "frmEffects", ...).
    std::map<QString, QPointer<QWidget>> windows;
    void unloadWindow(const QString& name);

    // --- animation page (frmStart_Animation.cpp) ---
    void addInvertSegmentButton() override;
    void setAnimationPreviewVisible(bool visible) override;
    int animationListCount(AnimationList list) const override;
    void removeAnimationListItem(AnimationList list, int index) override;
    void setAnimationListIndex(AnimationList list, int index) override;
    QComboBox* animationList(AnimationList list) const;
    int animationListIndex(AnimationList list) const override;
    void addAnimationListItem(AnimationList list, const QString& text) override;
    void setAnimationListItems(AnimationList list, const QStringList& texts) override;
    void importFramePicture(const QString& path, const QString& kind) override;
    bool loadFramePreview(const QString& path) override;
    // The preview's container at that size in pixels; the page makes room for it.
    void sizeAnniContain(int width, int height);
    void clearFramePreview() override;
    void showFrameMask(int red, int green, int blue) override;
    std::optional<QStringList> chooseFramePictures(const QString& title, const QString& folder,
                                                   const QString& pattern) override;
    void animationMessage(const QString& text) override;
    void setAnimationStatus(const QString& text, int image) override;
    QString animationSetting(const QString& section, const QString& key, const QString& fallback) const override;
    void saveAnimationSetting(const QString& section, const QString& key, const QString& value) override;
    int animationField(int index) const override;
    void setAnimationField(int index, int value) override;
    void setAnimationFieldText(int index, const QString& text) override;
    // The animation builder's controller over this window.
    AnimationController animation();
    void bSelLogo_Click();
    void bSelKey_Click();
    std::array<QSpinBox*, 7> udtNumFr{}; // the seven fields of the animation page
    std::array<QLineEdit*, 7> tNumFr{};  // their text boxes
    QPushButton* bSelLogo = nullptr;     // "Logo": load fill resource
    QPushButton* bSelKey = nullptr;      // "Key": load key resource
    QGroupBox* fAnni = nullptr;          // "Key Signal": the frame mask read-out
    QLabel* lKeyR = nullptr;
    QLabel* lKeyG = nullptr;
    QLabel* lKeyB = nullptr;
    QFrame* sAnniKey = nullptr;
    QString animationFieldText(int index) const override;
    frmInsDel& insertDeleteDialog() override;
    int gpiChoice() const override;
    void setGpiChoice(int choice) override;
    int quickSelectChoice() const override;
    void setQuickSelectChoice(int choice) override;
    std::array<int, 4> effectSliderValues() override;
    void setEffectSliderValues(const std::array<int, 4>& values) override;
    double logoTop() const override;
    double logoLeft() const override;
    void setLogoPosition(double top, double left) override;
    void setFramePreviewSize(int width, int height) override;
    std::optional<QString> choosePlaylistFile(bool save, const QString& proposed, const QString& folder) override;
    void rememberLoadFolder() override;
    void setBusyPointer(bool busy) override;
    QPushButton* bInsFra = nullptr;     // "Frame": insert frames, before or after
    QPushButton* bDelSeg = nullptr;     // "Segment": delete segments, single or range
    QPushButton* dInsSeg = nullptr;     // "Segment": insert segments, before or after
    QPushButton* btnNewPlay = nullptr;  // "New PlayList"
    QPushButton* btnLoadPlay = nullptr; // "Load PlayList"
    QPushButton* btnSAnniPL = nullptr;  // "Save PlayList"
    QPointer<frmInsDel> insDel;         // the insert and delete dialog, once made
    // Preview playback.
    int previewSpeed() const override;
    void setPreviewSpeed(int value) override;
    void setPreviewSpeedCaption(const QString& caption) override;
    bool loopSegmentChecked() const override;
    void showPreviewPosition(const QString& segment, const QString& frame) override;
    void freshFramePreview() override;
    gdi::DibPtr framePreviewPicture() override;
    void showFramePreviewPicture(const gdi::DibPtr& picture) override;
    void popUpLogoControl() override;
    AnimationPreview& animationPreview();
    void btnAnniPrev_Click();
    void btnPlaySeg_Click();
    void btnFadeOut_Click();
    void mnuImagePreview_Click();
    // "Auto Load": the multi-animation loader, one at a time, modeless.
    void cmdAutoLoad_Click(int index);
    QSlider* sAnniS = nullptr; // "Simulator Play Speed"
    QLabel* lSpeed = nullptr;
    QCheckBox* cLoopAnni = nullptr;     // "Loop Segment"
    QLineEdit* tPS = nullptr;           // segment during playback
    QLineEdit* tPF = nullptr;           // frame during playback
    QPushButton* btnAnniPrev = nullptr; // "Fade In"
    QPushButton* btnFadeOut = nullptr;  // "Fade Out"
    QPushButton* btnPlaySeg = nullptr;  // "Play Segment"
    QPointer<frmMultiAnimation> multiAnimation;
    // --- end animation page ---

    // --- slate controls (frmStart_Slate.cpp) ---
    void setSlateSwatch(SlateSwatchRow row, int index, const QColor& colour) override;
    int slateFontCount() const override;
    void setSlateFonts(const QStringList& families) override;
    int slatePointSizeCount() const override;
    void setSlatePointSizeIndex(int index) override;
    bool slateProgressVisible() const override;
    void setSlateProgress(int maximum, int value) override;
    void hideSlateProgress() override;
    void setSlateBackSample(const QColor& colour) override;
    void setSlateAlignButton(int button, bool down) override;
    bool slateEntryEnabled() const override;
    void setSlateEntryEnabled(bool enabled) override;
    void setSlateEntryVisible(bool visible) override;
    QString slateEntryText() const override;
    void setSlateEntryText(const QString& text) override;
    QRect slateEntryGeometry() const override;
    void setSlateEntryGeometry(const QRect& box) override;
    void setSlateHandlesVisible(bool visible) override;
    QSize slateHandleSize() const override;
    void setSlateHandlePosition(int handle, double left, double top) override;
    gdi::PictureSurface& slateCanvas() override;
    QString slateCanvasFontName() const override;
    double slateCanvasFontSize() const override;
    void setSlateCanvasFont(const QString& name, double pointSize) override;
    gdi::PictureSurface& slateFillPicture() override;
    void raiseSlateWindow() override;
    qint32 slateCanvasBackColor() const override;
    void setSlateCanvasBackColor(qint32 colour) override;
    QSize slateCanvasSize() const override;
    void selectSlateStandard(int standard) override;
    bool slateGpiChecked(int index) const override;
    void setSlateGpiChecked(int index, bool checked) override;
    bool slateQuickSelectChecked(int number) const override;
    void setSlateQuickSelectChecked(int number, bool checked) override;
    EffectSliderPositions slateEffects() override;
    void setSlateEffects(const EffectSliderPositions& positions) override;
    bool slateBackgroundChecked() const override;
    void setSlateBackgroundChecked(bool checked) override;
    bool slateSavePromptChecked() const override;
    void setSlateSavePromptChecked(bool checked) override;
    bool showSlateFileDialog(bool save, const QString& fileName, const QString& title) override;
    QString slateDialogFileName() const override;
    void setSlateDialogFileName(const QString& path) override;
    void checkSlateFileType(const QString& loadKind) override;
    void rememberSlateFolder(int mode) override;
    void setSlateStatus(const QString& text, int image) override;
    void setSlateStatusText(const QString& text) override;
    bool slateButtonHeld(int index) const override;
    bool slateMouseHeld() const override;
    void setSlateMouseHeld(bool held) override;
    bool slateSingleStep() const override;
    bool slateZoomDown() const override;
    bool slateHandlesShown() const override;
    SlateNudgeView slateNudgeView() const override;
    QPointF slateFillPanePosition(int element) const override;
    void setSlateFillPanePosition(int element, double left, double top) override;
    void moveSlateKeyPanes(double left, double top) override;
    void setSlateScrollValue(Qt::Orientation bar, int value) override;
    void setSlatePositionReadouts(const QString& top, const QString& left) override;
    void moveSlateMapMarker(double left, double top) override;
    void setSlateNudgeTimer(bool running) override;
    void setSlatePaletteTimer(bool running) override;
    void slateMessage(const QString& text) override;
    bool slateToolButton(int button) const override;
    void setSlateToolButton(int button, bool down) override;
    bool slateOutlineBandVisible() const override;
    void setSlateOutlineBandVisible(bool visible) override;
    void setSlateOutlineButton(int button, bool down) override;
    void setSlateLockButton(int button, bool down) override;
    QString slateFontText() const override;
    void setSlateFontText(const QString& name) override;
    QString slatePointSizeText() const override;
    void setSlatePointSizeText(const QString& text) override;
    int slatePointSizeIndex() const override;
    qint32 slateSampleColor(SlateSwatchRow row) const override;
    void setSlateFillSample(const QColor& colour) override;
    qint32 slateSwatchColor(SlateSwatchRow row, int index) const override;
    void setSlateSwatchToolTip(SlateSwatchRow row, int index, const QString& tip) override;
    int slateRotation() const override;
    void setSlateRotationText(const QString& text) override;
    void setSlateRotation(int degrees) override;
    QString slateEntryFontName() const override;
    void setSlateEntryFont(const QString& name, double points) override;
    void setSlateEntryBackColor(qint32 colour) override;
    int slateEntrySelStart() const override;
    void setSlateEntrySelection(int start, int length) override;
    void setSlateEntrySelectionColor(qint32 colour) override;
    void setSlateEntrySelectionFont(const QString& name, double points) override;
    void setSlateEntryAlignment(int code) override;
    bool slateEntryVisible() const override;
    void raiseSlateEntry() override;
    void focusSlateEntry() override;
    void raiseSlateHandles() override;
    QPointF slateHandlePosition(int handle) const override;
    void showSlateReadout(const QString& caption) override;
    void hideSlateReadout() override;
    bool slateSnapChecked() const override;
    std::array<double, 8> slateSnapGuides() const override;
    bool slatePageSelected() const override;
    void popUpSlateSpecs(double pickX, double pickY) override;
    std::optional<QString> showSlatePictureDialog(const QString& folder) override;
    // --- end slate controls ---

    // --- text-logo choices (frmStart_Clocks.cpp) ---
    Qt::CheckState textChoiceState(int index) const override;
    void setTextChoiceState(int index, Qt::CheckState state) override;
    void unloadAnalogClockWindow() override;
    bool pageUnseen() const override { return unseenPage_; }
    std::map<QString, QPointer<QWidget>>& windowList() override;
    QWidget* windowOwner() override;
    QList<QRect> clockLogoControls() const override;
    void refreshTextElement(int element) override;
    void changeTextColor(int element) override;
    gdi::PictureSurface& textPane(TextPane pane) override;
    void textImagesChanged() override;
    // A choice box: ticked or cleared by a click, grayed only from code.
    static QCheckBox* newTextChoiceBox(const QString& caption, QWidget* parent);
    // The frames of held text element images over the work panes, one per pane.
    std::array<QWidget*, 4> textImageFrames{};
    // The ImgText image the pointer holds; -1 none.
    int heldTextImage = -1;
    // --- end text-logo choices ---

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The page frames' layout requests and the mouse wheel over a page; true
    // when the event was taken.
    bool pageEvent(QObject* watched, QEvent* event);
    void buildMenus();
    void buildTopBands();
    void buildSideBands();
    void buildPages();
    void buildLogoPage();
    void buildSlatePage();
    void buildAnimationPage();
    void buildAnimationFields(QGroupBox* page);
    void buildAnimationPreview();
    void wireAnimation();
    std::unique_ptr<AnimationPreview> preview_;
    void buildFileUtilitiesPage();
    void buildOutlineBar();
    void EraseWorkArrays();
    // The start-up after the platform is accepted (finishStart).
    void Form_LoadRest();
    // Where the start-up, the menus and the shut-down meet the unit link and the
    // work pictures (frmStart_Areas.cpp).
    void linkStartup();
    void linkNetworkInfo();
    void linkSeriesMode(int index, bool userAction);
    void linkClosePort();
    void showProgress(const QString& text);
    void hideProgress();
    bool isMinimizedState() const;
    int interiorWidth() const;
    int interiorHeight() const;

    void wireAreas();
    // --- keying (frmStart_Keys.cpp) ---
    void wireKeys();
    // True when a close must wait for the running key command; the close follows it.
    bool deferCloseForKeys();
    // --- end keying ---
    // --- formatting (frmStart_Format.cpp) ---
    void wireFormatting();
    // --- end formatting ---
    // --- sending and the network panel (frmStart_Send.cpp, frmStart_Network.cpp) ---
    void wireSend();
    void wireNetwork();
    void sendStartup();
    void sendSeriesMode(int index, bool restoreFtp);
    // --- end sending and the network panel ---
    // --- saving and audio logos (frmStart_Save.cpp) ---
    void wireSave();
    struct SaveArea;
    struct SaveAreaDeleter {
        void operator()(SaveArea* area) const;
    };
    std::unique_ptr<SaveArea, SaveAreaDeleter> save_;
    // --- end saving and audio logos ---
    void wireLinkMenus();
    void wirePointer();
    void wireSlate();       // slate editor (frmStart_Slate.cpp)
    void wireSlateWizard(); // slate menu, save dialog and wizard (frmStart_SlateWizard.cpp)
    // The panel buttons' presses and releases (any mouse button) and the
    // canvas's release; false: the event goes on to the control.
    bool slatePanelEvent(QObject* watched, QEvent* event);
    void wireTextElements(); // text element frames (frmStart_Clocks.cpp)
    // Pointer on a work pane over a text element image; true when it was the element's.
    bool textElementEvent(QObject* watched, QEvent* event);
    // The canvas's, the handles', the entry box's and the swatches' mouse,
    // focus and key events for the slate editor (frmStart_Slate.cpp).
    bool slateEditEvent(QObject* watched, QEvent* event);
    void wireSlateEditing();
    bool pointerEvent(QObject* watched, QEvent* event);
    void drawDragOutline(double dx, double dy);
    void endCanvasDrag();
    std::vector<QWidget*> endDropTargets() const;
    std::vector<QWidget*> resetDropTargets() const;
    void clearDragOutline();

    StudioState state_;
    struct Areas;
    std::unique_ptr<Areas> areas_;
    // --- keying (frmStart_Keys.cpp) ---
    struct KeyArea;
    std::unique_ptr<KeyArea> keys_;
    // --- end keying ---
    // --- formatting (frmStart_Format.cpp) ---
    struct FormatArea;
    std::unique_ptr<FormatArea> format_;
    // --- end formatting ---
    // --- sending and the network panel (frmStart_Send.cpp, frmStart_Network.cpp) ---
    struct SendArea;
    struct NetworkArea;
    struct AreaDeleter {
        void operator()(SendArea* area) const;
        void operator()(NetworkArea* area) const;
    };
    std::unique_ptr<SendArea, AreaDeleter> send_;
    std::unique_ptr<NetworkArea, AreaDeleter> network_;
    // --- end sending and the network panel ---
    QWidget* interior_ = nullptr;
    // The room for the page frames below the bands: a page scrolled by its bars
    // is cut at its edges and never covers a band or the status bar.
    QWidget* pageView_ = nullptr;
    bool layingOutPages_ = false; // the page layout is running: scroll changes leave it alone
    // The start-up sets every page up in turn: the page to store is kept until the last one.
    bool holdingPage_ = false;
    QString heldPage_;
    // The start-up sets up a page the user does not see (pages 4, 3 and 1 before the Logo page,
    // whose switch then sets every frame and band and lays the window out). Pages 3 and 1 leave
    // the frames, bands and layout alone; page 4 sets its bands and frame, and loads no clock
    // window.
    bool unseenPage_ = false;
    QSize lastPageExtent_; // what the shown page needed at the last page layout
    // An outer placement given before the window's frame was known; applied again once it is.
    std::optional<QRect> pendingPlacement_;
    std::optional<LogoPane> dragPane_; // the pane whose drag the canvas carries
    bool unloaded_ = false;
    bool unloading_ = false;
    // The settings the start-up stores, held until finishStart.
    std::unique_ptr<registry::HeldWrites> heldSettings_;
    forms::WindowsHeldUntilShown* heldWindows_ = nullptr;
    bool restPending_ = false; // Form_LoadRest is still to run
};
