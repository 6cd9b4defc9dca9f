/*
 * Builds the main window's widget tree in code and turns menu, button and window events into calls
 * on handlers and controllers. The constructor makes the interior first, then menus, tool bands,
 * outline bar, pages and status panels, and only then calls wireAreas. Widgets are kept in
 * members, often indexed slots whose object names read array(index), which the handlers use later.
 * Events of watched widgets arrive in eventFilter, which offers them to one handler after another
 * until one takes them. The geometry part holds a requested window placement, in twips, until the
 * size of the window's frame is known.
 */
#include "studio/shell/frmStart_Areas.h"

#include "common/HandlerGuard.h"
#include "common/frmAbout.h"
#include "studio/animation/AnimationController.h"
#include "studio/clocks/ClocksController.h"
#include "studio/formatting/FormattingController.h"
#include "studio/shell/AppInfo.h"
#include "studio/shell/BandContainer.h"
#include "studio/shell/LogoDetailFrames.h"
#include "studio/shell/StartupChecks.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/StudioIcons.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmStart_Standards.h"
#include "studio/slate/SlateController.h"

#include <QAction>
#include <QDebug>
#include <QToolButton>

#include "platform/forms/HeldWindows.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/registry/Registry.h"
#include "platform/vb/VbError.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Names an object and returns the same pointer with its own type, so creating, naming and storing
// a widget fit in one expression. The names are more than labels: the destructor finds the slate
// wizard's host by its name.
template <class T>
T* named(T* object, const QString& name)
{
    object->setObjectName(name);
    return object;
}

// Gives the name of one member of a control array: element("oStandard", 2) yields "oStandard(2)".
// Where the widget is also stored in an array, the number is its slot, so the two must be kept in
// step.
QString element(const char* array, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction: the controls as the window is designed.

frmStart::frmStart(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmStart"));
    setWindowTitle(studio::kAppTitle);
    setWindowIcon(studio::programIcon());
    platformCheck = CheckWindowsVersion;
    // The windows the start-up builds and shows wait for this one to be on the screen.
    heldWindows_ = new forms::WindowsHeldUntilShown(this);

    // The bands, pages and status panels all live in this central widget, so its size is the room
    // they share. The filter goes on before any of them is built, which is why eventFilter has to
    // cope with a window that is only partly made.
    interior_ = named(new QWidget(this), QStringLiteral("interior"));
    interior_->installEventFilter(this);
    setCentralWidget(interior_);

    ImageList1 = studio::statusImages();
    tcScroll = named(new QTimer(this), QStringLiteral("tcScroll"));
    // One shot: each start gives a single timeout after 150 ms, and starting it again before then
    // restarts the wait. tNudge below keeps firing every 16 ms, about 60 times a second, until it
    // is stopped. Neither is started here.
    tcScroll->setInterval(150);
    tcScroll->setSingleShot(true);
    tNudge = named(new QTimer(this), QStringLiteral("tNudge"));
    tNudge->setInterval(16);

    // The order of these calls decides what covers what, since a child created later is stacked
    // above its earlier siblings. The page view therefore starts above the tool bands, and the
    // status panels, made last, start above the page view.
    buildMenus();
    buildTopBands();
    buildSideBands();
    buildOutlineBar();
    buildPages();

    sbStatus = named(new StatusPanels({140, 40, 0, 200, 140}, interior_), QStringLiteral("sbStatus"));
    sbStatus->setImageList(ImageList1);
    // Opaque: a page taller than its room runs on under it.
    sbStatus->setAutoFillBackground(true);

    wireAreas();
    resize(1280, 900);
}

// Qt deletes the child widgets in the base class destructor, after this body, so cFontList and the
// host can still be used here. The host is looked up by name among the direct children and may be
// absent, in which case there is no filter to remove.
frmStart::~frmStart()
{
    // The widgets still send events while they are destroyed, after this window's own parts are
    // gone: the slate wizard's host, which filters the font list's on the window's behalf, lets go.
    auto* host = findChild<QObject*>(QStringLiteral("slateWizardHost"), Qt::FindDirectChildrenOnly);
    if (host && cFontList)
        cFontList->removeEventFilter(host);
}

// Makes the menu bar from left to right, gives each item its name, caption and starting state, and
// connects a part of the items to their handlers. Those handlers run inside guardedHandler with
// the application title.
void frmStart::buildMenus()
{
    QMenuBar* bar = menuBar();
    // Items keep their tick until a handler changes it, as the program's menus do:
    // the tick the toolkit flips on a click is put back before any handler runs.
    auto item = [this](QMenu* menu, const QString& name, const QString& caption, bool checkable = false,
                       bool checked = false, bool enabled = true) {
        QAction* a = named(menu->addAction(caption), name);
        a->setCheckable(checkable);
        a->setChecked(checked);
        a->setEnabled(enabled);
        // Qt flips the tick before it emits triggered, and slots run in the order they were
        // connected. This one is connected when the item is made, so it comes first: a click on a
        // ticked item arrives with on = false and is set back to true. setChecked does not emit
        // triggered, so the slot cannot call itself.
        if (checkable)
            connect(a, &QAction::triggered, this, [a](bool on) { a->setChecked(!on); });
        return a;
    };
    // The name goes on both the menu and the action that stands for it in the bar, so a lookup for
    // either type finds it.
    auto menu = [](QMenuBar* b, const QString& name, const QString& caption) {
        QMenu* m = b->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    };
    auto submenu = [](QMenu* parent, const QString& name, const QString& caption) {
        QMenu* m = parent->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    };

    QMenu* file = menu(bar, QStringLiteral("mnuFile"), QStringLiteral("&File"));
    mnuGetLogo = item(file, QStringLiteral("mnuGetLogo"), QStringLiteral("Get Logo"));
    mnuGetKey = item(file, QStringLiteral("mnuGetKey"), QStringLiteral("Get Key"));
    mnuSlate = item(file, QStringLiteral("mnuSlate"), QStringLiteral("Create-A-Slate"));
    mnuPrtS = item(file, QStringLiteral("mnuPrtS"), QStringLiteral("Print Slate"));
    mnuExit = item(file, QStringLiteral("mnuExit"), QStringLiteral("Exit"));
    connect(mnuExit, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { mnuExit_Click(); }); });

    QMenu* edit = menu(bar, QStringLiteral("mnuEdit"), QStringLiteral("&Edit"));
    mnuUndoForm = item(edit, QStringLiteral("mnuUndoForm"), QStringLiteral("Undo Format"));
    mnuResetLogo = item(edit, QStringLiteral("mnuResetLogo"), QStringLiteral("Reset Logo"));
    mnuDeleteLogo = item(edit, QStringLiteral("mnuDeleteLogo"), QStringLiteral("Delete Logo"));

    QMenu* view = menu(bar, QStringLiteral("mnuView"), QStringLiteral("&View"));
    mnuKeyOnly = item(view, QStringLiteral("mnuKeyOnly"), QStringLiteral("Key Only"), true);
    // Fill Only starts ticked to match the Fill button, which starts pressed in the logo tool
    // strip; change both together.
    mnuFillOnly = item(view, QStringLiteral("mnuFillOnly"), QStringLiteral("Fill Only"), true, true);
    mnuKeyFill = item(view, QStringLiteral("mnuKeyFill"), QStringLiteral("Key Fill"), true);
    mnuZoom = item(view, QStringLiteral("mnuZoom"), QStringLiteral("Zoom"));
    mnuZoom->setVisible(false);
    mnuMapOver = item(view, QStringLiteral("mnuMapOver"), QStringLiteral("Map Overview"));
    connect(mnuKeyOnly, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { SetKeyAsPict(); }); });
    connect(mnuFillOnly, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { SetFillAsPict(); }); });
    connect(mnuKeyFill, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { SetKeyFillAsPict(); }); });
    connect(mnuZoom, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { mnuZoom_Click(); }); });

    QMenu* tools = menu(bar, QStringLiteral("mnuTools"), QStringLiteral("&Tools"));
    mnuGrid = item(tools, QStringLiteral("mnuGrid"), QStringLiteral("Grid"), true, true);
    mnuSel = item(tools, QStringLiteral("mnuSel"), QStringLiteral("Select"), true, true);
    mnuGrat = item(tools, QStringLiteral("mnuGrat"), QStringLiteral("Graticules"), true, true);
    mnuClearAll = item(tools, QStringLiteral("mnuClearAll"), QStringLiteral("Clear All Select Boxes"));
    mnuSelectAll = submenu(tools, QStringLiteral("mnuSelectAll"), QStringLiteral("Auto Check Max Select Boxes..."));
    mnuLeft = item(mnuSelectAll, QStringLiteral("mnuLeft"), QStringLiteral("Left"));
    mnuMiddle = item(mnuSelectAll, QStringLiteral("mnuMiddle"), QStringLiteral("Middle"));
    mnuRight = item(mnuSelectAll, QStringLiteral("mnuRight"), QStringLiteral("Right"));
    mnuAll = item(mnuSelectAll, QStringLiteral("mnuAll"), QStringLiteral("All"));
    tools->addSeparator()->setObjectName(QStringLiteral("mnuToolsLine1"));
    mnuKeyP = item(tools, QStringLiteral("mnuKeyP"), QStringLiteral("Key Prompt"), true, true);
    mnuSaveSlate = item(tools, QStringLiteral("mnuSaveSlate"), QStringLiteral("Save Slate Prompt"), true);
    mnuDisUSB = item(tools, QStringLiteral("mnuDisUSB"), QStringLiteral("Disable USB"));
    mnuInvKey = item(tools, QStringLiteral("mnuInvKey"), QStringLiteral("Invert Key"));
    mnuFilter = submenu(tools, QStringLiteral("mnuFilter"), QStringLiteral("Filter"));
    mnuLPC = item(mnuFilter, QStringLiteral("mnuLPC"), QStringLiteral("Low Pass Color"));
    mnuSoftKey = item(mnuFilter, QStringLiteral("mnuSoftKey"), QStringLiteral("Soft Key"));
    mnuKeyAndColor = item(mnuFilter, QStringLiteral("mnuKeyAndColor"), QStringLiteral("Both"));
    mnuAutoFilter = item(mnuFilter, QStringLiteral("mnuAutoFilter"), QStringLiteral("Auto Filter Keys"), true, true);
    mnuAutoFC = item(mnuFilter, QStringLiteral("mnuAutoFC"), QStringLiteral("Auto Filter Color"), true);
    tools->addSeparator()->setObjectName(QStringLiteral("mnuToolsLine2"));
    mnuUpdateNetworkInfo = item(tools, QStringLiteral("mnuUpdateNetworkInfo"), QStringLiteral("Update Network Info"));
    connect(mnuGrid, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { gridof(QStringLiteral("mnuGrid")); }); });
    connect(mnuSel, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { Selof(QStringLiteral("mnuSel")); }); });
    connect(mnuGrat, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { Gratof(QStringLiteral("mnuGrat")); }); });
    connect(mnuClearAll, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { ClearPictPixNew(); }); });
    // A controller is made for each click and is gone when the call ends, so it can keep nothing
    // of its own between clicks; what must last has to live in the window it is given. These four
    // items differ only in the text they pass.
    connect(mnuLeft, &QAction::triggered, this, [this] {
        guardedHandler(studio::kAppTitle, [&] { StandardsController(*this).CheckAll(QStringLiteral("Left")); });
    });
    connect(mnuMiddle, &QAction::triggered, this, [this] {
        guardedHandler(studio::kAppTitle, [&] { StandardsController(*this).CheckAll(QStringLiteral("Middle")); });
    });
    connect(mnuRight, &QAction::triggered, this, [this] {
        guardedHandler(studio::kAppTitle, [&] { StandardsController(*this).CheckAll(QStringLiteral("Right")); });
    });
    connect(mnuAll, &QAction::triggered, this, [this] {
        guardedHandler(studio::kAppTitle, [&] { StandardsController(*this).CheckAll(QStringLiteral("All")); });
    });

    mnuOption = menu(bar, QStringLiteral("mnuOption"), QStringLiteral("&Options"));
    // Slot and name differ by one: mnuCom[0] is named mnuCom1 and shown as Com1, up to mnuCom[3]
    // for Com4. The quick select items further down follow the same scheme, while items named
    // through element() carry their slot number.
    for (int i = 0; i < 4; ++i)
        mnuCom[static_cast<size_t>(i)] =
            item(mnuOption, QStringLiteral("mnuCom%1").arg(i + 1), QStringLiteral("Com%1").arg(i + 1), true);
    // The USB entries are a list grown with push_back, unlike the fixed slots around it; this
    // first entry starts disabled.
    mnuUSB.push_back(item(mnuOption, element("mnuUSB", 0), QStringLiteral("USB"), true, false, false));
    mnuSpeed = submenu(mnuOption, QStringLiteral("mnuSpeed"), QStringLiteral("Speed"));
    mnuSlow = item(mnuSpeed, QStringLiteral("mnuSlow"), QStringLiteral("Snail Slow"), true);
    mnuTurbo = item(mnuSpeed, QStringLiteral("mnuTurbo"), QStringLiteral("Turbo"), true);
    mnuOverDrive = item(mnuSpeed, QStringLiteral("mnuOverDrive"), QStringLiteral("Over Drive"), true, false, false);
    mnuFlow = item(mnuOption, QStringLiteral("mnuFlow"), QStringLiteral("Flow Control"), true);
    mnuRemote = item(mnuOption, QStringLiteral("mnuRemote"), QStringLiteral("Remote"), true);
    mnuFTP = item(mnuOption, QStringLiteral("mnuFTP"), QStringLiteral("FTP"), true);
    mnuPlatform = submenu(mnuOption, QStringLiteral("mnuPlatform"), QStringLiteral("Platform"));
    // Slot 0 is the 7300 entry and slot 1 the 7200 one. The same numbers go to mnuSeries_Click, so
    // the order cannot be swapped in one place only.
    mnuSeries[0] = item(mnuPlatform, element("mnuSeries", 0), QStringLiteral("7300 Series"), true);
    mnuSeries[1] = item(mnuPlatform, element("mnuSeries", 1), QStringLiteral("7200 Series"), true);
    connect(mnuSeries[0], &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { mnuSeries_Click(0); }); });
    connect(mnuSeries[1], &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { mnuSeries_Click(1); }); });
    mnuOption->addSeparator()->setObjectName(QStringLiteral("mnuLine5"));
    mnuSaveThumbnails =
        item(mnuOption, QStringLiteral("mnuSaveThumbnails"), QStringLiteral("Save Thumbnail"), true, true);
    mnuImagePreview = item(mnuOption, QStringLiteral("mnuImagePreview"), QStringLiteral("Image Preview"), true, true);
    mnuEnhancedFontsSupport = item(mnuOption, QStringLiteral("mnuEnhancedFontsSupport"),
                                   QStringLiteral("Enhanced Fonts Support"), true, true);
    connect(mnuSaveThumbnails, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { mnuSaveThumbnails_Click(); }); });
    connect(mnuEnhancedFontsSupport, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { mnuEnhancedFontsSupport_Click(); }); });

    mnuSpecs = menu(bar, QStringLiteral("mnuSpecs"), QStringLiteral("&Logo Control"));
    mnuSetKey = item(mnuSpecs, QStringLiteral("mnuSetKey"), QStringLiteral("Key Color"));
    mnuSBack = item(mnuSpecs, QStringLiteral("mnuSBack"), QStringLiteral("Slate Background"), true, false, false);
    mnuSetDrop = item(mnuSpecs, QStringLiteral("mnuSetDrop"), QStringLiteral("Drop Shadow Color"), false, false, false);
    mnuFormat = item(mnuSpecs, QStringLiteral("mnuFormat"), QStringLiteral("Format Logo"));
    mnuSave = item(mnuSpecs, QStringLiteral("mnuSave"), QStringLiteral("Save Logo"));
    mnuSetPix = item(mnuSpecs, QStringLiteral("mnuSetPix"), QStringLiteral("Set Pixel Color"), false, false, false);
    mnuEffects = item(mnuSpecs, QStringLiteral("mnuEffects"), QStringLiteral("Effects...."));
    QMenu* gpi = submenu(mnuSpecs, QStringLiteral("mnuGPI"), QStringLiteral("GPI"));
    for (int i = 0; i < 4; ++i)
        mnuGPIA[static_cast<size_t>(i)] = item(gpi, element("mnuGPIA", i), QString(QChar(u'A' + i)), true);
    QMenu* quick = submenu(mnuSpecs, QStringLiteral("mnuQuickSel"), QStringLiteral("Quick Select"));
    for (int i = 0; i < 10; ++i)
        mnuQS[static_cast<size_t>(i)] = item(quick, QStringLiteral("mnuQS%1").arg(i + 1), QString::number(i + 1), true);
    connect(mnuEffects, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { mnuEffects_Click(); }); });
    connect(mnuMapOver, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { StandardsController(*this).mnuMapOver_Click(); }); });
    connect(mnuResetLogo, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { StandardsController(*this).sResetScreen(); }); });

    QMenu* help = menu(bar, QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    mnuCheckList = item(help, QStringLiteral("mnuCheckList"), QStringLiteral("Check List"));
    mnuContents = item(help, QStringLiteral("mnuContents"), QStringLiteral("Contents"));
    mnuAbout = item(help, QStringLiteral("mnuAbout"), QStringLiteral("About"));
    connect(mnuCheckList, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { mnuCheckList_Click(); }); });
    connect(mnuContents, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { mnuContents_Click(); }); });
    connect(mnuAbout, &QAction::triggered, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { mnuAbout_Click(); }); });
}

// Builds the horizontal container at the top with eight bands. A band's position is not the number
// of its frame: ftool[3] is band 3, but ftool[5] is band 4, ftool[4] band 5 and ftool[8] band 8.
// Starting ticks are set before the connect calls, so setting them runs none of the click
// handlers.
void frmStart::buildTopBands()
{
    CBtools[0] = named(new BandContainer(Qt::Horizontal, interior_), element("CBtools", 0));
    auto frame = [this](int index) {
        auto* f = named(new QFrame, element("ftool", index));
        ftool[static_cast<size_t>(index)] = f;
        return f;
    };

    // Band 1: the video standards.
    QFrame* f0 = frame(0);
    auto* l0 = new QHBoxLayout(f0);
    l0->setContentsMargins(2, 2, 2, 2);
    const char* standards[] = {"525", "625", "1080i", "720p"};
    // Radio buttons with the same parent exclude each other by default. The standards sit in their
    // own frame and the pages in another, so one of each can be checked at the same time.
    for (int i = 0; i < 4; ++i) {
        auto* o = named(new QRadioButton(QLatin1String(standards[i]), f0), element("oStandard", i));
        oStandard[static_cast<size_t>(i)] = o;
        l0->addWidget(o);
    }
    oStandard[2]->setChecked(true);

    // Band 2: the pages.
    QFrame* f1 = frame(1);
    auto* l1 = new QHBoxLayout(f1);
    l1->setContentsMargins(2, 2, 2, 2);
    // The doubled ampersand shows as one; a single one would mark a shortcut letter. The order
    // here is the index given to oView_Click and is not that of fdisplay, where the Logo page is 3
    // rather than 0.
    const char* pages[] = {"Logo", "Slate", "Animation", "File Utilities", "Temperature && Clocks"};
    for (int i = 0; i < 5; ++i) {
        auto* o = named(new QRadioButton(QLatin1String(pages[i]), f1), element("oView", i));
        oView[static_cast<size_t>(i)] = o;
        l1->addWidget(o);
    }
    oView[0]->setChecked(true);

    // Band 3: the logo tools.
    QFrame* f3 = frame(3);
    auto* l3 = new QHBoxLayout(f3);
    l3->setContentsMargins(2, 2, 2, 2);
    std::vector<QIcon> toolPictures = studio::toolPictures();
    Toolbar1[1] = named(new ToolStrip(Qt::Horizontal, f3), element("Toolbar1", 1));
    ToolStrip* t1 = Toolbar1[1];
    t1->setPictures(toolPictures);
    // Positions in a strip start at 1 and count separators too: this one is 1, Grid is 2, Select
    // 3, Grats 4, Zoom 6, and Key, Fill and Combo are 8 to 10. Inserting an entry shifts the
    // numbers of all that follow it.
    t1->addSeparator();
    t1->addButton(QStringLiteral("Grid"), ToolStrip::Style::Check, 6, QStringLiteral("Toggle Grid Display"), true);
    t1->addButton(QStringLiteral("Select"), ToolStrip::Style::Check, 5,
                  QStringLiteral("Toggle Section Select Box Display"), true);
    t1->addButton(QStringLiteral("Grats"), ToolStrip::Style::Check, 4, QStringLiteral("Toggle Graticule Display"),
                  true);
    t1->addSeparator();
    t1->addButton(QStringLiteral("Zoom"), ToolStrip::Style::Check, 8, QStringLiteral("Zoom for 1080 Mode Only"), false);
    t1->addSeparator();
    t1->addButton(QStringLiteral("Key"), ToolStrip::Style::Group, 9, QStringLiteral("Set Logo view to Key"), false);
    t1->addButton(QStringLiteral("Fill"), ToolStrip::Style::Group, 10, QStringLiteral("Set Logo view to Fill"), true);
    t1->addButton(QStringLiteral("Combo"), ToolStrip::Style::Group, 11, QStringLiteral("Set Logo view to Key + Fill"),
                  false);
    l3->addWidget(t1);
    Frame8 = named(new QGroupBox(QStringLiteral("Logo Statistics"), f3), QStringLiteral("Frame8"));
    auto* g8 = new QGridLayout(Frame8);
    g8->setContentsMargins(4, 2, 4, 2);
    lIH = named(new QLabel(QStringLiteral("Height:"), Frame8), QStringLiteral("lIH"));
    lIW = named(new QLabel(QStringLiteral("Width:"), Frame8), QStringLiteral("lIW"));
    lIT = named(new QLabel(QStringLiteral("Top: Line"), Frame8), QStringLiteral("lIT"));
    lIL = named(new QLabel(QStringLiteral("Left: Pixel"), Frame8), QStringLiteral("lIL"));
    // Room for the longest readout each shows (a picture of up to five-digit sizes), so that
    // a new number never waits for the band to be laid out again to show whole.
    const std::pair<QLabel*, QString> widest[] = {{lIH, QStringLiteral("Height: Lines  00000")},
                                                  {lIW, QStringLiteral("Width: Pixels  00000")},
                                                  {lIT, QStringLiteral("Top: Line  00000")},
                                                  {lIL, QStringLiteral("Left: Pixel  00000")}};
    // Each label gets at least 90 pixels, or the width of its longest text in the current font if
    // that is more: a text of 130 pixels gives a minimum of 130, one of 70 leaves it at 90.
    for (const auto& [l, text] : widest)
        l->setMinimumWidth(std::max(90, l->fontMetrics().horizontalAdvance(text)));
    g8->addWidget(lIH, 0, 0);
    g8->addWidget(lIW, 0, 1);
    g8->addWidget(lIT, 1, 0);
    g8->addWidget(lIL, 1, 1);
    l3->addWidget(Frame8);
    fMouse = named(new QGroupBox(QStringLiteral("Mouse Point"), f3), QStringLiteral("fMouse"));
    auto* gm = new QGridLayout(fMouse);
    gm->setContentsMargins(4, 2, 4, 2);
    gm->addWidget(new QLabel(QStringLiteral("Pixels,Lines"), fMouse), 0, 0, 1, 2);
    lX = named(new QLabel(QStringLiteral("0"), fMouse), QStringLiteral("lX"));
    lY = named(new QLabel(QStringLiteral("0"), fMouse), QStringLiteral("lY"));
    lX->setMinimumWidth(40);
    lY->setMinimumWidth(40);
    gm->addWidget(lX, 1, 0);
    gm->addWidget(lY, 1, 1);
    l3->addWidget(fMouse);
    Command1 = named(new QPushButton(QStringLiteral("Get Logo"), f3), QStringLiteral("Command1"));
    cbTrim = named(new QPushButton(QStringLiteral("Format"), f3), QStringLiteral("cbTrim"));
    cbSave = named(new QPushButton(QStringLiteral("Save"), f3), QStringLiteral("cbSave"));
    for (QPushButton* b : {Command1, cbTrim, cbSave})
        l3->addWidget(b);

    // Band 4: the File Utilities tools.
    QFrame* f5 = frame(5);
    auto* l5 = new QHBoxLayout(f5);
    l5->setContentsMargins(2, 2, 2, 2);
    bPreSel = named(new QPushButton(QStringLiteral("Preview Select"), f5), QStringLiteral("bPreSel"));
    btnSendCommand =
        named(new QPushButton(QStringLiteral("Send to Logo Inserter"), f5), QStringLiteral("btnSendCommand"));
    l5->addWidget(bPreSel);
    l5->addWidget(btnSendCommand);

    // Band 5: the slate tools.
    QFrame* f4 = frame(4);
    auto* l4 = new QHBoxLayout(f4);
    l4->setContentsMargins(2, 2, 2, 2);
    Toolbar1[0] = named(new ToolStrip(Qt::Horizontal, f4), element("Toolbar1", 0));
    ToolStrip* t0 = Toolbar1[0];
    t0->setPictures(toolPictures);
    // This leading separator is position 1, so Left, Center and Right are 2 to 4, the range the
    // loop below makes checkable.
    t0->addSeparator();
    t0->addButton(QStringLiteral("Left"), ToolStrip::Style::Plain, 1, QStringLiteral("Left Justify Current Object"));
    t0->addButton(QStringLiteral("Center"), ToolStrip::Style::Plain, 2,
                  QStringLiteral("Center Justify Current Object"));
    t0->addButton(QStringLiteral("Right"), ToolStrip::Style::Plain, 3, QStringLiteral("Right Justify Current Object"));
    // The alignment buttons show the current alignment: they hold their state until code changes it.
    for (int i = 2; i <= 4; ++i)
        t0->button(i)->setCheckable(true);
    l4->addWidget(t0);
    chkSnap = named(new QCheckBox(QStringLiteral("Snap"), f4), QStringLiteral("chkSnap"));
    l4->addWidget(chkSnap);
    l4->addWidget(new QLabel(QStringLiteral("Rotation"), f4));
    udRot = named(new QSpinBox(f4), QStringLiteral("udRot"));
    udRot->setRange(-360, 360);
    udRot->setToolTip(QStringLiteral("Angle Increment Decrement"));
    l4->addWidget(udRot);
    tRote = named(new QLineEdit(QStringLiteral("0"), f4), QStringLiteral("tRote"));
    tRote->setToolTip(QStringLiteral("Rotation Angle of Current Text Box"));
    tRote->setMaximumWidth(48);
    l4->addWidget(tRote);
    bNewSlate = named(new QPushButton(QStringLiteral("New"), f4), QStringLiteral("bNewSlate"));
    bNewSlate->setToolTip(QStringLiteral("Clear Slate"));
    l4->addWidget(bNewSlate);
    cFontList = named(new QComboBox(f4), QStringLiteral("cFontList"));
    cFontList->setEditable(true);
    cFontList->setToolTip(QStringLiteral("Font of Current Text Box"));
    cFontList->setMinimumWidth(180);
    l4->addWidget(cFontList);
    cPointSize = named(new QComboBox(f4), QStringLiteral("cPointSize"));
    cPointSize->setEditable(true);
    cPointSize->setToolTip(QStringLiteral("Point Size of Current Text Box"));
    cPointSize->setInsertPolicy(QComboBox::NoInsert); // a typed size is not added to the fixed list
    for (const char* size :
         {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        cPointSize->addItem(QLatin1String(size));
    // Adding the first item to an empty combo box makes it current, so the choice is cleared here
    // to start with no size shown.
    cPointSize->setCurrentIndex(-1);
    l4->addWidget(cPointSize);
    bGetSlate = named(new QPushButton(QStringLiteral("Get"), f4), QStringLiteral("bGetSlate"));
    bGetSlate->setToolTip(QStringLiteral("Retrieve Previously Saved Text"));
    bSaveSlate = named(new QPushButton(QStringLiteral("Save"), f4), QStringLiteral("bSaveSlate"));
    bSaveSlate->setToolTip(QStringLiteral("Save Slate as Editable Text"));
    bSendSlate = named(new QPushButton(QStringLiteral("Send"), f4), QStringLiteral("bSendSlate"));
    bSendSlate->setToolTip(QStringLiteral("Format and Send to Logo Inserter"));
    for (QPushButton* b : {bGetSlate, bSaveSlate, bSendSlate})
        l4->addWidget(b);

    // Band 8: the text-logo choices.
    QFrame* f8 = frame(8);
    auto* l8 = new QHBoxLayout(f8);
    l8->setContentsMargins(2, 2, 2, 2);
    const char* kinds[] = {"Temperature", "Digital Clock", "Analog Clock", "Date"};
    for (int i = 0; i < 4; ++i) {
        auto* c = named(newTextChoiceBox(QLatin1String(kinds[i]), f8), element("ChkText", i));
        // All four start ticked; the start-up sets them from their settings.
        c->setChecked(true);
        ChkText[static_cast<size_t>(i)] = c;
        l8->addWidget(c);
        // Connected only after the tick above is set, so that first tick does not reach
        // ChkText_Click. Later changes do, whether the user or code makes them, because
        // stateChanged reports both.
        connect(c, &QCheckBox::stateChanged, this, [this, i] {
            guardedHandler(studio::kAppTitle, [&] { ClocksController(state(), *this).ChkText_Click(i); });
        });
    }

    BandContainer* top = CBtools[0];
    // Bands are numbered from 1 in the order they are added, which is how the numbers 6 and 7
    // below find the two empty ones. A band added or removed before them changes those numbers.
    top->addBand(f0, false);
    top->addBand(f1, false);
    top->addBand(f3, true);
    top->addBand(f5, true);
    top->addBand(f4, true);
    top->addBand(nullptr, true);
    top->addBand(nullptr, false);
    top->addBand(f8, true);
    // The two empty bands hold nothing and take no room.
    top->setBandVisible(6, false);
    top->setBandVisible(7, false);
    top->move(0, 0);

    // Checking one radio button unchecks another, and both emit toggled. The test of on lets only
    // the newly chosen one through, so a switch from page 0 to page 2 calls oView_Click(2) and
    // nothing for 0.
    for (int i = 0; i < 5; ++i)
        connect(oView[static_cast<size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            guardedHandler(studio::kAppTitle, [&] {
                if (on)
                    oView_Click(i);
            });
        });
    for (int i = 0; i < 4; ++i)
        connect(oStandard[static_cast<size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            guardedHandler(studio::kAppTitle, [&] {
                if (on)
                    oStandard_Click(i);
            });
        });
    // Only strips 0 and 1 are built at this point; 2 and 3 are made and connected in
    // buildSideBands. The copy of i in each handler tells Toolbar1_ButtonClick which strip was
    // used.
    for (int i = 0; i < 2; ++i)
        connect(Toolbar1[static_cast<size_t>(i)], &ToolStrip::ButtonClick, this, [this, i](int position) {
            guardedHandler(studio::kAppTitle, [&] { Toolbar1_ButtonClick(i, position); });
        });
    connect(top, &BandContainer::HeightChanged, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { CBtools_HeightChanged(0); }); });
}

// Builds the vertical container in four bands: background colours, text colours, object tools, and
// the key and trim panels. Their push buttons share the bMove array: 0 to 3 are the trim arrows, 4
// to 7 the palette buttons, 8 to 11 the layer buttons and 12 the delete button.
void frmStart::buildSideBands()
{
    CBtools[1] = named(new BandContainer(Qt::Vertical, interior_), element("CBtools", 1));

    // Band 1: slate background colours.
    fBackground = named(new QGroupBox(QStringLiteral("Back")), QStringLiteral("fBackground"));
    auto* gb = new QGridLayout(fBackground);
    gb->setContentsMargins(4, 4, 4, 4);
    gb->setSpacing(2);
    sBack = named(new QFrame(fBackground), QStringLiteral("sBack"));
    sBack->setToolTip(QStringLiteral("Current Item Background Color"));
    sBack->setFixedSize(40, 20);
    sBack->setFrameShape(QFrame::Box);
    // Without this a child frame lets its parent's background show through, and a colour set in
    // its palette would not be seen. The colour cells below need it for the same reason.
    sBack->setAutoFillBackground(true);
    gb->addWidget(sBack, 0, 0, 1, 2);
    // Palette buttons above and below the cells; cell 15 is the first.
    auto paletteButton = [this](int index, const char* caption, QWidget* parent) {
        auto* b = named(new QPushButton(QLatin1String(caption), parent), element("bMove", index));
        b->setFixedHeight(16);
        bMove[static_cast<size_t>(index)] = b;
        return b;
    };
    gb->addWidget(paletteButton(4, "^", fBackground), 1, 0, 1, 2);
    // The background cells run backwards in two columns: cell 15 goes to row 2, column 0, cell 14
    // to row 2, column 1, and cell 8 to row 2 + 7 / 2 = 5, column 1. That leaves row 6 for the
    // lower palette button.
    for (int i = 8; i < 16; ++i) {
        auto* s = named(new QFrame(fBackground), element("SAColor", i));
        s->setFixedSize(18, 18);
        s->setFrameShape(QFrame::Box);
        s->setAutoFillBackground(true);
        SAColor[static_cast<size_t>(i)] = s;
        gb->addWidget(s, 2 + (15 - i) / 2, (15 - i) % 2);
    }
    gb->addWidget(paletteButton(6, "v", fBackground), 6, 0, 1, 2);
    // No member holds this button, so code that needs it has to find it by its object name. The
    // same goes for bMoreT in the text band.
    gb->addWidget(named(new QPushButton(QStringLiteral("More"), fBackground), QStringLiteral("bMoreB")), 7, 0, 1, 2);
    // The transparent swatches: light grey.
    auto transparent = [this](QWidget* parent, const char* array, const char* tip) {
        auto* s = named(new QFrame(parent), element(array, 20));
        s->setFixedSize(38, 14);
        s->setFrameShape(QFrame::Box);
        s->setAutoFillBackground(true);
        s->setToolTip(QLatin1String(tip));
        QPalette p = s->palette();
        p.setColor(QPalette::Window, QColor(192, 192, 192));
        s->setPalette(p);
        return s;
    };
    // Slot 20 is set apart from the coloured cells. SAColor gets slots 8 to 15 and 20 here, and
    // STColor gets 0 to 7 and 20, so a loop over a whole array has to expect gaps.
    SAColor[20] = transparent(fBackground, "SAColor", "Transparent Background");
    gb->addWidget(SAColor[20], 8, 0, 1, 2);

    // Band 2: slate text colours.
    fText = named(new QGroupBox(QStringLiteral("Text")), QStringLiteral("fText"));
    auto* gt = new QGridLayout(fText);
    gt->setContentsMargins(4, 4, 4, 4);
    gt->setSpacing(2);
    sFill = named(new QFrame(fText), QStringLiteral("sFill"));
    sFill->setToolTip(QStringLiteral("Current Item Text Color"));
    sFill->setFixedSize(40, 20);
    sFill->setFrameShape(QFrame::Box);
    sFill->setAutoFillBackground(true);
    gt->addWidget(sFill, 0, 0, 1, 2);
    gt->addWidget(paletteButton(5, "^", fText), 1, 0, 1, 2);
    // Text cells run forwards, unlike the background ones: cell 0 is at row 2, column 0 and cell 7
    // at row 2 + 7 / 2 = 5, column 1.
    for (int i = 0; i < 8; ++i) {
        auto* s = named(new QFrame(fText), element("STColor", i));
        s->setFixedSize(18, 18);
        s->setFrameShape(QFrame::Box);
        s->setAutoFillBackground(true);
        STColor[static_cast<size_t>(i)] = s;
        gt->addWidget(s, 2 + i / 2, i % 2);
    }
    gt->addWidget(paletteButton(7, "v", fText), 6, 0, 1, 2);
    gt->addWidget(named(new QPushButton(QStringLiteral("More"), fText), QStringLiteral("bMoreT")), 7, 0, 1, 2);
    STColor[20] = transparent(fText, "STColor", "Transparent Text");
    gt->addWidget(STColor[20], 8, 0, 1, 2);

    // Band 3: slate object tools.
    auto* f7 = named(new QFrame, element("ftool", 7));
    ftool[7] = f7;
    auto* l7 = new QGridLayout(f7);
    l7->setContentsMargins(2, 2, 2, 2);
    Toolbar1[2] = named(new ToolStrip(Qt::Horizontal, f7), element("Toolbar1", 2));
    Toolbar1[2]->setPictures(studio::lockPictures());
    Toolbar1[2]->addButton(QStringLiteral("Move"), ToolStrip::Style::Check, 1, QStringLiteral("Lock Object Position"));
    Toolbar1[2]->addButton(QStringLiteral("Edit"), ToolStrip::Style::Check, 1, QStringLiteral("Lock Object Contents"));
    l7->addWidget(Toolbar1[2], 0, 0, 1, 3);
    Toolbar2[0] = named(new ToolStrip(Qt::Vertical, f7), element("Toolbar2", 0));
    ToolStrip* t2 = Toolbar2[0];
    t2->setPictures(studio::slateToolPictures());
    // This strip has no separator, so positions 1 to 4 are the buttons themselves, as the loop
    // below relies on. The first three have the Group style, with select pressed at the start;
    // outline is a check button of its own.
    t2->addButton(QStringLiteral("select"), ToolStrip::Style::Group, 1, QStringLiteral("Select Object"), true);
    t2->addButton(QStringLiteral("image"), ToolStrip::Style::Group, 2, QStringLiteral("Insert Picture Object"));
    t2->addButton(QStringLiteral("text"), ToolStrip::Style::Group, 3, QStringLiteral("Insert Text Object"));
    t2->addButton(QStringLiteral("outline"), ToolStrip::Style::Check, 4, QStringLiteral("Outline Attributes"));
    for (int i = 1; i <= 4; ++i)
        t2->button(i)->setToolButtonStyle(Qt::ToolButtonIconOnly);
    l7->addWidget(t2, 1, 0, 3, 1);
    // The layer column, highest button first, and the delete button.
    const char* layerCaptions[] = {"Back", "Down", "Up", "Front"};
    const char* layerTips[] = {"Send to Back", "Send Backward", "Bring Forward", "Bring to Front"};
    // Index 11 takes row 1 and index 8 row 4. Subtracting 8 turns the button index into one for
    // the captions and tips, so 11 reads Front and 8 reads Back.
    for (int i = 11; i >= 8; --i) {
        auto* b = named(new QPushButton(QLatin1String(layerCaptions[i - 8]), f7), element("bMove", i));
        b->setFixedWidth(40);
        b->setToolTip(QLatin1String(layerTips[i - 8]));
        bMove[static_cast<size_t>(i)] = b;
        l7->addWidget(b, 1 + (11 - i), 1);
    }
    auto* del = named(new QPushButton(QStringLiteral("Del"), f7), element("bMove", 12));
    del->setFixedWidth(40);
    del->setToolTip(QStringLiteral("Delete Selected Object"));
    bMove[12] = del;
    l7->addWidget(del, 1, 2);

    // Band 4: the key panel and the trim panel.
    auto* f2 = named(new QFrame, element("ftool", 2));
    ftool[2] = f2;
    auto* l2 = new QVBoxLayout(f2);
    l2->setContentsMargins(2, 2, 2, 2);
    fKey = named(new QGroupBox(QStringLiteral("Key Signal"), f2), QStringLiteral("fKey"));
    auto* lk = new QGridLayout(fKey);
    lk->setContentsMargins(4, 4, 4, 4);
    Toolbar1[3] = named(new ToolStrip(Qt::Horizontal, fKey), element("Toolbar1", 3));
    Toolbar1[3]->setPictures(studio::toolPictures());
    Toolbar1[3]->addButton(QStringLiteral("  Key  "), ToolStrip::Style::Check, 7,
                           QStringLiteral("Use Selected color to create Key"));
    lk->addWidget(Toolbar1[3], 0, 0, 1, 2);
    cGrad = named(new QCheckBox(QStringLiteral("Gradient"), fKey), QStringLiteral("cGrad"));
    cDropShad = named(new QCheckBox(QStringLiteral("Drop"), fKey), QStringLiteral("cDropShad"));
    lk->addWidget(cGrad, 1, 0);
    lk->addWidget(cDropShad, 1, 1);
    const char* mask[] = {"Red = 0", "Green = 0", "Blue = 0"};
    for (int i = 0; i < 3; ++i)
        lk->addWidget(named(new QLabel(QLatin1String(mask[i]), fKey), element("lMask", i)), 2 + i, 0, 1, 2);
    l2->addWidget(fKey);
    Frame7 = named(new QGroupBox(QStringLiteral("Logo Trim"), f2), QStringLiteral("Frame7"));
    auto* lt = new QGridLayout(Frame7);
    lt->setContentsMargins(4, 4, 4, 4);
    // A cross of four arrows: up, down, left, right.
    const char* nudges[] = {"^", "v", "<", ">"};
    // Row and column of each arrow, in the order of the captions: up in the top row, down in the
    // bottom row, left and right on the row between. The middle cell stays empty, and the check
    // box takes row 3 beneath the cross.
    const int cross[4][2] = {{0, 1}, {2, 1}, {1, 0}, {1, 2}};
    for (int i = 0; i < 4; ++i) {
        auto* b = named(new QPushButton(QLatin1String(nudges[i]), Frame7), element("bMove", i));
        b->setFixedWidth(34);
        bMove[static_cast<size_t>(i)] = b;
        lt->addWidget(b, cross[i][0], cross[i][1]);
    }
    cSingleStep = named(new QCheckBox(QStringLiteral("Single Step"), Frame7), QStringLiteral("cSingleStep"));
    lt->addWidget(cSingleStep, 3, 0, 1, 3);
    l2->addWidget(Frame7);

    BandContainer* side = CBtools[1];
    side->addBand(fBackground, false);
    side->addBand(fText, true);
    side->addBand(f7, false);
    side->addBand(f2, false);
    connect(side, &BandContainer::HeightChanged, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { CBtools_HeightChanged(1); }); });
    connect(Toolbar1[2], &ToolStrip::ButtonClick, this,
            [this](int position) { guardedHandler(studio::kAppTitle, [&] { Toolbar1_ButtonClick(2, position); }); });
    connect(Toolbar1[3], &ToolStrip::ButtonClick, this,
            [this](int position) { guardedHandler(studio::kAppTitle, [&] { Toolbar1_ButtonClick(3, position); }); });
}

// Builds the outline strip in a container of its own, which starts hidden. A plain colour button
// stands first, and five buttons of the Group style follow, with None pressed at the start.
void frmStart::buildOutlineBar()
{
    CBtools[2] = named(new BandContainer(Qt::Horizontal, interior_), element("CBtools", 2));
    Toolbar2[1] = named(new ToolStrip(Qt::Horizontal), element("Toolbar2", 1));
    ToolStrip* t = Toolbar2[1];
    t->setPictures(studio::outlinePictures());
    t->addButton(QStringLiteral("Color"), ToolStrip::Style::Plain, 1);
    t->addButton(QStringLiteral("None"), ToolStrip::Style::Group, 2, {}, true);
    t->addButton(QStringLiteral("hair"), ToolStrip::Style::Group, 3);
    t->addButton(QStringLiteral("pixel2"), ToolStrip::Style::Group, 4);
    t->addButton(QStringLiteral("pixel3"), ToolStrip::Style::Group, 5);
    t->addButton(QStringLiteral("pixel4"), ToolStrip::Style::Group, 6);
    for (int i = 1; i <= 6; ++i)
        t->button(i)->setToolButtonStyle(Qt::ToolButtonIconOnly);
    CBtools[2]->addBand(t, false);
    // Sized by hand, as no layout here manages the container. The width gets 60 pixels beyond the
    // hint and the height is left as it is. The hint is read after addBand so that it can take the
    // strip into account.
    CBtools[2]->resize(CBtools[2]->sizeHint().width() + 60, CBtools[2]->height());
    CBtools[2]->hide();
    connect(CBtools[2], &BandContainer::HeightChanged, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { CBtools_HeightChanged(2); }); });
}

// Makes the four page frames, fills each through its own method and leaves the Logo page showing.
// The page builders and eventFilter use fixed slots: 0 is file utilities, 1 animation, 2 the slate
// and 3 the logo, so these captions cannot be reordered alone.
void frmStart::buildPages()
{
    const char* captions[] = {"File Utilities", "Animation", "Slate Preview", "Logo"};
    pageView_ = named(new QWidget(interior_), QStringLiteral("pageView"));
    for (int i = 0; i < 4; ++i) {
        auto* f = named(new QGroupBox(QLatin1String(captions[i]), pageView_), element("fdisplay", i));
        // Hidden explicitly, so that showing the window does not bring these pages up with it: a
        // child that was never hidden appears with its parent. The Logo page is made visible again
        // below.
        f->hide();
        fdisplay[static_cast<size_t>(i)] = f;
    }
    buildFileUtilitiesPage();
    buildAnimationPage();
    buildSlatePage();
    buildLogoPage();
    fdisplay[3]->show();
    // Every resize of the Logo page refits the work view, a change of what a
    // page's layout needs lays the pages out again, and the mouse wheel over a
    // page moves the page scroll bars (frmStart_Layout.cpp).
    for (QGroupBox* page : fdisplay)
        page->installEventFilter(this);

    // The window's page scroll bars: they move the page frames where a page is
    // larger than the room for it.
    HScroll2 = named(new QScrollBar(Qt::Horizontal, interior_), QStringLiteral("HScroll2"));
    VScroll2 = named(new QScrollBar(Qt::Vertical, interior_), QStringLiteral("VScroll2"));
    // An empty range holds the value at 0, and hiding keeps the bars out of sight until they are
    // shown. Both are done before the connection, so setting them up starts no layout pass.
    for (QScrollBar* s : {HScroll2, VScroll2}) {
        s->setRange(0, 0);
        s->hide();
        // Scrolling lays the pages out again. While layingOutPages_ is set, value changes are
        // ignored, so a layout pass that moves the bars itself does not start another one inside
        // the first.
        connect(s, &QScrollBar::valueChanged, this, [this] {
            guardedHandler(studio::kAppTitle, [&] {
                if (!layingOutPages_)
                    FrameLayoutRule();
            });
        });
    }
}

// Nests the work area: Picture3 is the outer grey frame, and Picture1 inside it carries the
// picture panes with lines, graticules and check boxes over them. Creation order gives that
// stacking, because later siblings cover earlier ones, so a new overlay has to be created after
// the panes.
void frmStart::buildLogoPage()
{
    QGroupBox* page = fdisplay[3];
    Picture3 = named(new QFrame(page), QStringLiteral("Picture3"));
    Picture3->setFrameShape(QFrame::NoFrame);
    Picture3->setAutoFillBackground(true);
    QPalette p3 = Picture3->palette();
    p3.setColor(QPalette::Window, QColor(128, 128, 128));
    Picture3->setPalette(p3);
    Picture3->setGeometry(10, 30, 600, 400);

    Picture1 = named(new QFrame(Picture3), QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette p1 = Picture1->palette();
    p1.setColor(QPalette::Window, QColor(64, 64, 64));
    Picture1->setPalette(p1);
    Picture1->setGeometry(0, 0, 480, 270);

    // Position, size and visibility are set through the pane's surface, not through the widget.
    // Each pane starts hidden at the top left of Picture1, 64 by 48.
    auto pane = [this](const char* array, int index) {
        auto* l = named(new forms::PictureBox(Picture1), element(array, index));
        l->surface().setVisible(false);
        l->surface().move(0, 0);
        l->surface().setWidth(64);
        l->surface().setHeight(48);
        return l;
    };
    for (int i = 0; i < 2; ++i) {
        Picture5[static_cast<size_t>(i)] = pane("Picture5", i);
        PictKey[static_cast<size_t>(i)] = pane("PictKey", i);
        PictCombo[static_cast<size_t>(i)] = pane("PictCombo", i);
        PictPixnew[static_cast<size_t>(i)] = pane("PictPixnew", i);
        PictPixnewKey[static_cast<size_t>(i)] = pane("PictPixnewKey", i);
        PictPixnewCombo[static_cast<size_t>(i)] = pane("PictPixnewCombo", i);
    }
    auto line = [this](const char* array, int index) {
        auto* f = named(new QFrame(Picture1), element(array, index));
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, QColor(0, 255, 255));
        f->setPalette(p);
        return f;
    };
    for (int i = 0; i < 5; ++i) {
        vPic[static_cast<size_t>(i)] = line("vPic", i);
        hPic[static_cast<size_t>(i)] = line("hPic", i);
    }
    auto grat = [this](const QString& name, const QColor& colour) {
        auto* f = named(new QFrame(Picture1), name);
        f->setFrameShape(QFrame::Box);
        f->setLineWidth(1);
        // Mouse events pass through to the widgets beneath, which would otherwise be cut off
        // wherever the graticule covers them. The colour goes into WindowText because a plain box
        // frame draws its outline in that colour.
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette p = f->palette();
        p.setColor(QPalette::WindowText, colour);
        f->setPalette(p);
        return f;
    };
    Grat1 = grat(QStringLiteral("Grat1"), QColor(255, 255, 0));
    Grat2 = grat(QStringLiteral("Grat2"), QColor(255, 128, 0));
    // Made last among the children of Picture1, so the sixteen boxes lie above the lines and
    // graticules.
    for (int i = 0; i < 16; ++i) {
        auto* c = named(new QCheckBox(Picture1), element("sGrabHand", i));
        c->setFixedSize(14, 17);
        sGrabHand[static_cast<size_t>(i)] = c;
    }

    VScroll1 = named(new QScrollBar(Qt::Vertical, Picture3), QStringLiteral("VScroll1"));
    HScroll1 = named(new QScrollBar(Qt::Horizontal, Picture3), QStringLiteral("HScroll1"));
    for (QScrollBar* s : {HScroll1, VScroll1}) {
        s->setSingleStep(15);
        s->setPageStep(150);
        s->setRange(0, 0);
        s->hide();
    }
    Picture4 = named(new QFrame(Picture3), QStringLiteral("Picture4"));
    Picture4->setAutoFillBackground(true);
    Picture4->hide();
    Picture2 = named(new QFrame(Picture4), QStringLiteral("Picture2"));
    Picture2->setGeometry(0, 0, 4, 4);
}

// Builds the slate canvas with one text entry box and six handles. These are children of the
// canvas, so their positions are measured from its corner and they move along with it. All of them
// start hidden.
void frmStart::buildSlatePage()
{
    QGroupBox* page = fdisplay[2];
    pbSlate = named(new forms::PictureBox(page), QStringLiteral("pbSlate"));
    pbSlate->setAutoFillBackground(true);
    // A press on the canvas takes the focus, so the entry box loses it first.
    pbSlate->setFocusPolicy(Qt::ClickFocus);
    QPalette p = pbSlate->palette();
    p.setColor(QPalette::Window, Qt::black);
    pbSlate->setPalette(p);
    gdi::PictureSurface& canvas = pbSlate->surface();
    canvas.move(10, 30);
    canvas.setWidth(720);
    canvas.setHeight(480);
    canvas.setBackColor(gdi::Black);
    rtEnter[0] = named(new QTextEdit(pbSlate), element("rtEnter", 0));
    rtEnter[0]->setAcceptRichText(false);
    rtEnter[0]->setFrameShape(QFrame::NoFrame);
    rtEnter[0]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rtEnter[0]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A text document keeps a margin of 4 pixels by default. With 0 the text starts at the very
    // edge of the box, so the box's position is also the text's.
    rtEnter[0]->document()->setDocumentMargin(0);
    rtEnter[0]->hide();
    for (int i = 0; i < 6; ++i) {
        auto* h = named(new QFrame(pbSlate), element("prtMove", i));
        h->setFixedSize(10, 10);
        h->setFrameShape(QFrame::Box);
        h->setAutoFillBackground(true);
        h->setBackgroundRole(QPalette::Highlight);
        // A press on a handle takes the focus away from the entry box, as a press on the canvas
        // does. The mouse tracking set next delivers moves with no button down as well.
        h->setFocusPolicy(Qt::ClickFocus);
        h->setMouseTracking(true);
        h->hide();
        prtMove[static_cast<size_t>(i)] = h;
    }
    // The handle position read-out, at the page's bottom left.
    lmpBox = named(new QFrame(page), QStringLiteral("lmpBox"));
    lMPoint = named(new QLabel(lmpBox), QStringLiteral("lMPoint"));
    lMPoint->setAutoFillBackground(true);
    QPalette lp = lMPoint->palette();
    lp.setColor(QPalette::Window, QColor(255, 255, 192));
    lMPoint->setPalette(lp);
    lMPoint->move(0, 0);
    lmpBox->setGeometry(220, 8, 120, 18);
    lmpBox->hide();
}

void frmStart::buildAnimationPage()
{
    QGroupBox* page = fdisplay[1];
    auto* grid = new QGridLayout(page);
    // The top margin is larger than the others to keep the first row clear of the group box's
    // title.
    grid->setContentsMargins(10, 24, 10, 10);
    grid->addWidget(new QLabel(QStringLiteral("Fill"), page), 0, 0);
    cLogoList = named(new QComboBox(page), QStringLiteral("cLogoList"));
    cLogoList->addItem(QStringLiteral("Not Selected"));
    grid->addWidget(cLogoList, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Key"), page), 1, 0);
    cKeyList = named(new QComboBox(page), QStringLiteral("cKeyList"));
    cKeyList->addItem(QStringLiteral("None"));
    cKeyList->addItem(QStringLiteral("Key Signal"));
    grid->addWidget(cKeyList, 1, 1);
    cmdAutoLoad[0] = named(new QPushButton(QStringLiteral("Auto Load"), page), element("cmdAutoLoad", 0));
    grid->addWidget(cmdAutoLoad[0], 2, 0);
    bDelFra = named(new QPushButton(QStringLiteral("Delete Frame"), page), QStringLiteral("bDelFra"));
    grid->addWidget(bDelFra, 3, 1);
    fSpeed = named(new QGroupBox(QStringLiteral("Preview Play Speed"), page), QStringLiteral("fSpeed"));
    fSimCon = named(new QGroupBox(QStringLiteral("Simulator"), page), QStringLiteral("fSimCon"));
    grid->addWidget(fSpeed, 0, 2, 2, 1);
    grid->addWidget(fSimCon, 2, 2, 2, 1);
    // The preview picture sits in its container at the size its surface has.
    pAnniContain = named(new QFrame(page), QStringLiteral("pAnniContain"));
    QFrame* contain = pAnniContain;
    contain->setFrameShape(QFrame::Box);
    // The fixed size fits the surface set below: 256 wide with 4 pixels on each side makes 264. In
    // height the picture takes 64 from an offset of 4, which leaves 72 of the 140 free beneath it.
    contain->setFixedSize(264, 140);
    pAnniLogo[0] = named(new forms::PictureBox(contain), element("pAnniLogo", 0));
    pAnniLogo[0]->surface().move(4, 4);
    pAnniLogo[0]->surface().setWidth(256);
    pAnniLogo[0]->surface().setHeight(64);
    lAnniLogo[0] = named(new QLabel(QStringLiteral("Preview"), page), element("lAnniLogo", 0));
    grid->addWidget(lAnniLogo[0], 0, 3);
    grid->addWidget(contain, 1, 3, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    buildAnimationFields(page);
    // Spare space goes to row 4 and column 4, past the widgets placed above, so these stay packed
    // towards the top left when the page grows.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(4, 1);
}

// Fills a three-column grid: positioning, remote address, local network and comm boxes run down
// column 0, the logo details and the analog clock frame take column 1, and the side frames column
// 2. The details and the side frames span rows 0 and 1, so they stand beside two of the left-hand
// boxes.
void frmStart::buildFileUtilitiesPage()
{
    QGroupBox* page = fdisplay[0];
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(10, 24, 10, 10);
    auto* positioning = named(new QGroupBox(QStringLiteral("Logo Positioning"), page), QStringLiteral("fPositioning"));
    auto* lp = new QVBoxLayout(positioning);
    pLogo = named(new QFrame(positioning), QStringLiteral("pLogo"));
    pLogo->setFrameShape(QFrame::Box);
    pLogo->setMinimumSize(240, 135);
    // A hidden widget takes no room in its layout, so the minimum size set above counts only once
    // pLogo is shown.
    pLogo->hide();
    lp->addWidget(pLogo);
    grid->addWidget(positioning, 0, 0);
    auto* details = named(new QGroupBox(QStringLiteral("Logo Details"), page), element("fPreview", 0));
    // Two columns of rows, each a caption (lInfoTitle) beside its value (lPrevInfo).
    auto* ld = new QGridLayout(details);
    const char* titles[] = {"Name:", "Top:",      "Height:",       "Position:", "Width:",       "Fade In:",
                            "Hold:", "Fade Out:", "Transparency:", "GPI:",      "Quick Select:"};
    for (int i = 0; i < 11; ++i) {
        // The first five titles fill the left pair of columns and the other six the right pair:
        // title 4 lands in row 4, column 0, title 5 in row 0, column 2 and title 10 in row 5,
        // column 2. The left pair is then free in row 5, where the Animation box goes.
        const int row = i < 5 ? i : i - 5;
        const int column = i < 5 ? 0 : 2;
        auto* title = named(new QLabel(QLatin1String(titles[i]), details), element("lInfoTitle", i));
        title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lInfoTitle[static_cast<size_t>(i)] = title;
        auto* value = named(new QLabel(details), element("lPrevInfo", i));
        // Wide enough for the design's 1500 twips and for its start text.
        value->setMinimumWidth(
            std::max(forms::twipsToPixels(1500),
                     value->fontMetrics().horizontalAdvance(QStringLiteral("Logo Not Selected")) + 2));
        // A twip is 1/1440 inch, so at 96 dots per inch 255 twips are 17 pixels and the 1500 above
        // are 100.
        value->setFixedHeight(forms::twipsToPixels(255));
        lPrevInfo[static_cast<size_t>(i)] = value;
        ld->addWidget(title, row, column);
        ld->addWidget(value, row, column + 1);
    }
    auto* animation = named(new QCheckBox(QStringLiteral("Animation"), details), QStringLiteral("cAnimation"));
    animation->setEnabled(false); // shows what the read file holds
    ld->addWidget(animation, 5, 0, 1, 2);
    ld->setRowStretch(6, 1);
    grid->addWidget(details, 0, 1, 2, 1);
    // The temperature and digital clock frames beside the main one, the analog clock frame below it.
    const LogoDetailFrames elements = buildLogoDetailFrames(page);
    grid->addWidget(elements.side, 0, 2, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(elements.analog, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    fRemote = named(new QGroupBox(QStringLiteral("Remote"), page), QStringLiteral("fRemote"));
    auto* lr = new QHBoxLayout(fRemote);
    lServerIP = named(new QLabel(QStringLiteral("Server IP Address"), fRemote), QStringLiteral("lServerIP"));
    lr->addWidget(lServerIP);
    for (int i = 0; i < 4; ++i) {
        // Dots go between the boxes: box 0 has none before it, and box i follows dot i - 1, which
        // gives three dots for four boxes.
        if (i > 0) {
            auto* dot = named(new QLabel(QStringLiteral("."), fRemote), element("lDot", i - 1));
            lDot[static_cast<size_t>(i - 1)] = dot;
            lr->addWidget(dot);
        }
        auto* box = named(new QLineEdit(fRemote), element("tIP", i));
        box->setMaxLength(3);
        box->setFixedWidth(44);
        tIP[static_cast<size_t>(i)] = box;
        lr->addWidget(box);
    }
    lr->addStretch(1);
    fRemote->hide();
    grid->addWidget(fRemote, 1, 0);
    auto* ip = named(new QGroupBox(QStringLiteral("Local IP Info"), page), QStringLiteral("fLocalIP"));
    fLocalIP = ip;
    auto* li = new QGridLayout(ip);
    // --- network panel: the adapter list ListView1 and Update (frmStart_Network.cpp) ---
    txtNetworkStatus = named(new QLabel(ip), QStringLiteral("txtNetworkStatus"));
    // By default a label guesses whether its text is rich text, and a text with angle brackets
    // could be taken for markup. Plain text shows it character for character; the Label13 lines
    // below are set the same way.
    txtNetworkStatus->setTextFormat(Qt::PlainText);
    imgNetwork = named(new QLabel(ip), QStringLiteral("imgNetwork"));
    li->addWidget(txtNetworkStatus, 4, 0, 1, 2);
    li->addWidget(imgNetwork, 5, 0, 1, 2);
    grid->addWidget(ip, 2, 0);
    auto* comm = named(new QGroupBox(QStringLiteral("Comm Info"), page), QStringLiteral("fComm"));
    auto* lc = new QVBoxLayout(comm);
    lPCSerial = named(new QLabel(QStringLiteral("Elapsed Time = 00:00:00"), comm), QStringLiteral("lPCSerial"));
    lDPSerial = named(new QLabel(QStringLiteral("0"), comm), QStringLiteral("lDPSerial"));
    lc->addWidget(lPCSerial);
    lc->addWidget(lDPSerial);
    for (int i = 0; i < 3; ++i) {
        Label13[static_cast<size_t>(i)] = named(new QLabel(comm), element("Label13", i));
        Label13[static_cast<size_t>(i)]->setTextFormat(Qt::PlainText);
        lc->addWidget(Label13[static_cast<size_t>(i)]);
    }
    grid->addWidget(comm, 3, 0, Qt::AlignTop);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);
}

// ---------------------------------------------------------------------------
// Geometry helpers.

bool frmStart::isMinimizedState() const
{
    // The window state is a set of flags, so a window can be minimized and maximized at once;
    // testing the one bit still reports it as minimized.
    return windowState() & Qt::WindowMinimized;
}

int frmStart::interiorWidth() const
{
    return interior_->width();
}

int frmStart::interiorHeight() const
{
    return interior_->height();
}

// Gives the outer rectangle of the window in twips. Before the window is shown its real frame
// cannot be measured, so a placement that was asked for and is still waiting is returned instead,
// and a caller reads back exactly what it set.
QRect frmStart::placementTwips() const
{
    if (pendingPlacement_ && !isVisible())
        return *pendingPlacement_;
    return forms::pixelsToTwips(forms::frameNow(*this));
}

// Takes the outer rectangle, while resize wants the inner size, so the frame's margins are
// subtracted. An outer size of 800 by 600 pixels with margins of 8 left, 8 right, 31 top and 8
// bottom gives 784 by 561. Called before the window is visible, it applies what it can and leaves
// showEvent or moveEvent to repeat it.
void frmStart::setPlacementTwips(const QRect& twips)
{
    const QRect outer = forms::twipsToPixels(twips);
    // The frame's own size: what the outer size has beyond the inner one. Until the
    // window is shown with its frame that is not known; the placement is kept and
    // applied again then.
    const QMargins m = forms::frameMargins(*this, nullptr);
    const QSize frame(m.left() + m.right(), m.top() + m.bottom());
    // Three cases: while the window is not visible the placement is stored; once it is visible
    // with margins known, the stored one is dropped as done; visible with margins still zero, a
    // stored one stays for a later move event.
    if (!isVisible())
        pendingPlacement_ = twips;
    else if (!frame.isNull())
        pendingPlacement_.reset();
    // At least one pixel each way, in case the frame is larger than the size asked for.
    const QSize inner(std::max(1, outer.width() - frame.width()), std::max(1, outer.height() - frame.height()));
    resize(inner);
    forms::moveFrameTo(*this, outer.topLeft(), nullptr);
}

// First chance to repeat a waiting placement. A maximized or minimized window is skipped, since
// resizing it to its normal rectangle would work against that state, and the placement goes on
// waiting.
void frmStart::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (pendingPlacement_ && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        // Copied first, because setPlacementTwips takes a reference and may clear the very value
        // it would refer to.
        const QRect pending = *pendingPlacement_;
        setPlacementTwips(pending);
    }
}

// Second chance to repeat a waiting placement, for a frame whose margins were still zero at the
// show event. setPlacementTwips drops the stored placement before it moves the window, so the move
// event this causes finds nothing waiting and the chain ends there.
void frmStart::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // The frame becomes known once the window system has placed the window. Taking the
    // margins may itself bring a move, which applies the placement first.
    if (pendingPlacement_ && isVisible() && !forms::frameMargins(*this, nullptr).isNull() && pendingPlacement_) {
        const QRect pending = *pendingPlacement_;
        setPlacementTwips(pending);
    }
}

QRect frmStart::workAreaTwips()
{
    return forms::workAreaTwips();
}

// ---------------------------------------------------------------------------
// Qt events.

void frmStart::resizeEvent(QResizeEvent* event)
{
    // No layout is started here: the central widget's own resize reaches eventFilter, which calls
    // Form_Resize with the interior's new size already in force.
    QMainWindow::resizeEvent(event);
}

// Offers events of the watched widgets to the handlers in a fixed order. The first that returns
// true ends it there, and the widget itself then does not get the event. The resize and release
// cases at the top only react and let the event go on. The tests of areas_ hold their handlers
// back until it is set, as events can arrive while the window is being built; pageEvent has no
// such test and must cope with that.
bool frmStart::eventFilter(QObject* watched, QEvent* event)
{
    // The interior's size is the window's scale size: every change of it is a resize.
    if (watched == interior_ && event->type() == QEvent::Resize)
        guardedHandler(studio::kAppTitle, [&] { Form_Resize(); });
    if (watched == interior_ && event->type() == QEvent::MouseButtonRelease)
        Form_MouseUp();
    if (watched == fdisplay[3] && event->type() == QEvent::Resize && areas_)
        guardedHandler(studio::kAppTitle, [&] { fitWorkView(); });
    if (pageEvent(watched, event))
        return true;
    if (areas_ && slatePanelEvent(watched, event))
        return true;
    if (areas_ && watched != interior_ && textElementEvent(watched, event))
        return true;
    if (areas_ && slateEditEvent(watched, event))
        return true;
    if (areas_ && watched != interior_) {
        // Starts as false, so if the guarded call ends before the assignment, the event goes on as
        // usual.
        bool handled = false;
        guardedHandler(studio::kAppTitle, [&] { handled = pointerEvent(watched, event); });
        if (handled)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Minimizing, maximizing and restoring run the resize handler directly, without relying on a
// change of the interior's size. ActivationChange is reported for losing activation as well as for
// gaining it, and isActiveWindow picks out the gain.
void frmStart::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        guardedHandler(studio::kAppTitle, [&] { Form_Resize(); });
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmStart::mouseReleaseEvent(QMouseEvent* event)
{
    QMainWindow::mouseReleaseEvent(event);
    Form_MouseUp();
}

// If deferCloseForKeys returns true, the event is refused and the window stays open, so the close
// has to be requested again. Otherwise the query handler and then the unload handler run, unless
// unloaded_ is already set, and the event is accepted.
void frmStart::closeEvent(QCloseEvent* event)
{
    // --- keying (frmStart_Keys.cpp) ---
    if (deferCloseForKeys()) {
        event->ignore();
        return;
    }
    // --- end keying ---
    if (!unloaded_) {
        Form_QueryUnload();
        Form_Unload();
    }
    event->accept();
}

// Closes and forgets the window kept under a name; an unknown name does nothing. The entry is
// erased even when its pointer is null, so a window that no longer exists leaves no entry behind.
void frmStart::unloadWindow(const QString& name)
{
    auto it = windows.find(name);
    if (it == windows.end())
        return;
    if (QWidget* w = it->second.data())
        w->close();
    windows.erase(it);
}

// Looks beside the program first, then in the shared data folders under a folder named after the
// application title. The copy beside the program wins when both exist. When neither does, the
// result is an empty string, which callers have to test for.
QString frmStart::helpFilePath()
{
    const QString name = QStringLiteral("TessalineHelp.HLP");
    QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (QFileInfo(beside).isFile())
        return beside;
    QString installed =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, studio::kAppTitle + QLatin1Char('/') + name);
    return installed;
}
