// The main window as host of the animation builder: the animation page's
// buttons, preview panel and frame lists.
#include "library/SettingsAccess.h"
#include "studio/shell/frmStart.h"

#include "common/HandlerGuard.h"
#include "library/clsOrvansRegistry.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/MsgBox.h"
#include "platform/gdi/PictureSurface.h"
#include "platform/gdi/Raster.h"
#include "platform/vb/Vb.h"
#include "studio/animation/frmMultiAnimation.h"
#include "studio/logofile/frmEffects.h"
#include "studio/model/StudioLogging.h"
#include "studio/shell/AppInfo.h"
#include "studio/shell/frmStart_Areas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <initializer_list>

// Answers the calls that the animation logic makes on its window, and passes the page's clicks and
// edits to that logic. Each call builds a short-lived AnimationController from the shared
// StudioState and this window, so whatever must outlast one event is kept in the state or in the
// widgets, while the AnimationPreview is created once and kept. The page is set up in a fixed
// order: fields and buttons first, then the preview panel, then the signal connections, which use
// the widgets made before them. Much of the traffic runs both ways, because setting a list index
// or spin value from code can raise the same signal as the user's own action.
void frmStart::addInvertSegmentButton()
{
    // The button is made once, so a further call does nothing. It also needs the first auto-load
    // button and the frame delete button, which serve as its anchors.
    if (cmdAutoLoad[1] || !cmdAutoLoad[0] || !bDelFra)
        return;
    auto* b = new QPushButton(QStringLiteral("Invert Segment"), fdisplay[1]);
    b->setObjectName(QStringLiteral("cmdAutoLoad(1)"));
    // On the row of the frame delete button, in the first free cell after it.
    QWidget* table = bDelFra->parentWidget();
    // Once buildAnimationFields has run, the parent is the small insert and remove table, with the
    // delete button at row 2, column 2. The search starts on that occupied cell, finds column 3
    // empty, and the new button goes to (2, 3).
    auto* grid = table ? qobject_cast<QGridLayout*>(table->layout()) : nullptr;
    if (grid && grid->indexOf(bDelFra) >= 0) {
        int row = 0, column = 0, span = 0;
        grid->getItemPosition(grid->indexOf(bDelFra), &row, &column, &span, &span);
        while (grid->itemAtPosition(row, column))
            ++column;
        grid->addWidget(b, row, column);
    } else {
        // No layout sizes or places the button here, so it takes its own preferred size, the x of
        // the first auto-load button and the y of the delete button converted to page coordinates.
        // The conversion needs fdisplay[1] to be an ancestor of the delete button.
        b->adjustSize();
        b->move(cmdAutoLoad[0]->x(), bDelFra->mapTo(fdisplay[1], QPoint(0, 0)).y());
    }
    // A child added to a parent that is already on screen stays hidden until it is shown.
    b->show();
    cmdAutoLoad[1] = b;
    connect(b, &QPushButton::clicked, this, [this] { cmdAutoLoad_Click(1); });
}

void frmStart::setAnimationPreviewVisible(bool visible)
{
    for (QWidget* c : std::initializer_list<QWidget*>{fSpeed, fSimCon, pAnniLogo[0], lAnniLogo[0]})
        if (c)
            c->setVisible(visible);
}

// Anything other than Fill selects the key list. The box is returned unchecked and the list
// methods below use it directly, so both boxes must exist before any of them is called.
QComboBox* frmStart::animationList(AnimationList list) const
{
    return list == AnimationList::Fill ? cLogoList : cKeyList;
}

int frmStart::animationListCount(AnimationList list) const
{
    return animationList(list)->count();
}

// Removing the selected entry makes the box choose another, or none, and that change runs the
// list's click handler.
void frmStart::removeAnimationListItem(AnimationList list, int index)
{
    animationList(list)->removeItem(index);
}

// The click handler runs only if the index really changes. Setting the index that is already
// current does nothing.
void frmStart::setAnimationListIndex(AnimationList list, int index)
{
    animationList(list)->setCurrentIndex(index);
}

int frmStart::animationListIndex(AnimationList list) const
{
    return animationList(list)->currentIndex();
}

// The first entry added to an empty box becomes the current one, so this call can run the list's
// click handler too.
void frmStart::addAnimationListItem(AnimationList list, const QString& text)
{
    animationList(list)->addItem(text);
}

void frmStart::setAnimationListItems(AnimationList list, const QStringList& texts)
{
    QComboBox* box = animationList(list);
    const QSignalBlocker quiet(box); // a refill chooses nothing
    box->clear();
    box->addItems(texts);
    // Filling an empty box selects its first entry, so the selection is taken away again while the
    // signals are still blocked. Afterwards the current index is -1 and no click handler has run.
    box->setCurrentIndex(-1);
}

// The path travels through the shared file dialog object, since CheckFileType is given only the
// kind. Failure is reported through FrameAccepted and not by an exception; without an exception
// the flag stays as the check left it.
void frmStart::importFramePicture(const QString& path, const QString& kind)
{
    CD1.setFileName(path);
    try {
        CheckFileType(kind);
    } catch (const std::exception& e) {
        qCDebug(lcStudioShell) << "frmStart::importFramePicture: CheckFileType failed:" << e.what();
        state().FrameAccepted = false;
    }
}

// Returns false both when the loader refuses the file and when loading or resizing throws, so a
// caller has one result to test.
bool frmStart::loadFramePreview(const QString& path)
{
    try {
        const bool loaded = !importer().LoadPreviewByExtension(path, importHost().pAnniLogo(0));
        // The container keeps the picture whole, as an import sizes it.
        const gdi::PictureSurface& preview = importHost().pAnniLogo(0);
        // The container is 8 larger than the picture in each direction, so a 120 by 48 picture
        // gives 128 by 56. With the preview switched off the container keeps its size.
        if (loaded && state().ImagePreviewOn)
            sizeAnniContain(int(preview.width()) + 8, int(preview.height()) + 8);
        return loaded;
    } catch (const std::exception& e) {
        qCDebug(lcStudioShell) << "frmStart::loadFramePreview: LoadPreviewByExtension failed:" << e.what();
        return false;
    }
}

// Negative sizes are raised to 0. An unchanged size returns early, which spares the page a new
// layout for each picture of the same size.
void frmStart::sizeAnniContain(int width, int height)
{
    const QSize size(std::max(0, width), std::max(0, height));
    if (!pAnniContain || pAnniContain->size() == size)
        return;
    pAnniContain->setFixedSize(size);
    // A layout normally recalculates later, from the event loop. Activating it here brings the
    // page's geometry up to date before FrameLayoutRule runs.
    if (QLayout* layout = fdisplay[1]->layout())
        layout->activate();
    FrameLayoutRule();
}

void frmStart::clearFramePreview()
{
    importHost().pAnniLogo(0).cls();
    importHost().pAnniLogo(0).refresh();
}

// Each label shows its channel's value, written in that channel's colour alone. For 255, 0, 64 the
// inks are (255, 0, 0), black and (0, 0, 64), and the swatch shows the full mix. Values belong in
// 0 to 255, outside which QColor is invalid.
void frmStart::showFrameMask(int red, int green, int blue)
{
    const std::array<QLabel*, 3> labels{lKeyR, lKeyG, lKeyB};
    const std::array<QString, 3> names{QStringLiteral("Red = "), QStringLiteral("Green = "), QStringLiteral("Blue = ")};
    const std::array<QColor, 3> inks{QColor(red, 0, 0), QColor(0, green, 0), QColor(0, 0, blue)};
    const std::array<int, 3> values{red, green, blue};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!labels[i])
            continue;
        labels[i]->setText(names[i] + vb::Str(values[i]));
        QPalette p = labels[i]->palette();
        p.setColor(QPalette::WindowText, inks[i]);
        labels[i]->setPalette(p);
    }
    if (sAnniKey) {
        QPalette p = sAnniKey->palette();
        p.setColor(QPalette::Window, QColor(red, green, blue));
        sAnniKey->setPalette(p);
    }
}

// Returns full paths for one or several chosen files, or nothing when the dialog throws. With the
// cancel error switched on, cancelling is one of those cases, so callers must tell an empty
// optional from a list.
std::optional<QStringList> frmStart::chooseFramePictures(const QString& title, const QString& folder,
                                                         const QString& pattern)
{
    CD1.setCancelError(true);
    CD1.setInitDir(folder);
    CD1.setFileName(pattern);
    CD1.setDialogTitle(title);
    CD1.setFlags(forms::cdlOFNHideReadOnly | forms::cdlOFNAllowMultiselect | forms::cdlOFNExplorer);
    try {
        CD1.showOpen();
    } catch (const std::exception& e) {
        qCDebug(lcStudioShell) << "frmStart::chooseFramePictures: showOpen failed:" << e.what();
        return std::nullopt;
    }
    // Several files: the folder, then each name, separated by zero characters.
    const QStringList parts = CD1.fileName().split(QChar(0));
    // A single choice contains no zero character, so it splits into one part and is already a
    // complete path.
    if (parts.size() < 2)
        return QStringList{CD1.fileName()};
    QString dir = parts.front();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    QStringList paths;
    // Part 0 is the folder, so the names start at 1. The parts "/art", "a.bmp", "b.bmp" give
    // "/art/a.bmp" and "/art/b.bmp"; a folder that already ends in a slash gets no second one.
    for (qsizetype i = 1; i < parts.size(); ++i)
        paths << dir + parts[i];
    return paths;
}

void frmStart::animationMessage(const QString& text)
{
    forms::MsgBox(text, forms::vbOKOnly);
}

void frmStart::setAnimationStatus(const QString& text, int image)
{
    SetStatusText(3, text);
    SetStatusImage(image);
    RefreshStatusBar();
}

QString frmStart::animationSetting(const QString& section, const QString& key, const QString& fallback) const
{
    return orvanetalun::readSetting(state().SettingsRegistry.get(), section, key, fallback);
}

void frmStart::saveAnimationSetting(const QString& section, const QString& key, const QString& value)
{
    orvanetalun::writeSetting(state().SettingsRegistry.get(), section, key, value);
}

// An index outside 0 to 6, or a field not yet built, reads as 1.
int frmStart::animationField(int index) const
{
    return index >= 0 && index < 7 && udtNumFr[std::size_t(index)] ? udtNumFr[std::size_t(index)]->value() : 1;
}

// The spin box clamps the value to its range, so a caller may read back something else. A real
// change emits valueChanged and so runs the controller's udtNumFr_Change.
void frmStart::setAnimationField(int index, int value)
{
    if (index >= 0 && index < 7 && udtNumFr[std::size_t(index)])
        udtNumFr[std::size_t(index)]->setValue(value);
}

// Setting text from code does not emit textEdited, so the controller can write here without
// starting its own tNumFr_Change.
void frmStart::setAnimationFieldText(int index, const QString& text)
{
    if (index >= 0 && index < 7 && tNumFr[std::size_t(index)])
        tNumFr[std::size_t(index)]->setText(text);
}

AnimationController frmStart::animation()
{
    return AnimationController(state(), *this);
}

void frmStart::bSelLogo_Click()
{
    animation().bSelLogo_Click();
}

void frmStart::bSelKey_Click()
{
    animation().bSelKey_Click();
}

// The frame delete button and both list boxes are used here without being created, so they must
// exist beforehand. The page's layout may be something other than a grid; the widgets are then
// still made and wired, but not placed on the page.
void frmStart::buildAnimationFields(QGroupBox* page)
{
    auto* grid = qobject_cast<QGridLayout*>(page->layout());
    struct Field {
        int minimum, maximum, initial;
        const char* tip;
    };
    // A row's position is the field index that the accessors use and that wireAnimation hands to
    // the controller, so reordering the rows changes what each index means.
    static constexpr std::array<Field, 7> fields{{
        {1, 32, 1, "Max 32 Min 1"},
        {1, 65535, 1, "Max 65536 Min 1"},
        {1, 32, 1, "Current Segment"},
        {1, 65535, 1, "Current Frame"},
        {0, 65535, 0, "Segment Repeat Count Max 65535"},
        {1, 65535, 1, "Frame Repeat Count"},
        {0, 100, 0, "Segment Trans Level %"},
    }};
    auto* box = new QGroupBox(page);
    box->setObjectName(QStringLiteral("fAnniFields"));
    auto* fl = new QGridLayout(box);
    for (int i = 0; i < 7; ++i) {
        const Field& f = fields[std::size_t(i)];
        auto* text = new QLineEdit(box);
        text->setObjectName(QStringLiteral("tNumFr(%1)").arg(i));
        text->setToolTip(QString::fromLatin1(f.tip));
        text->setText(QString::number(f.initial));
        auto* spin = new QSpinBox(box);
        spin->setObjectName(QStringLiteral("udtNumFr(%1)").arg(i));
        spin->setRange(f.minimum, f.maximum);
        // The handlers are connected only at the end of the build, so these starting values reach
        // no controller code.
        spin->setValue(f.initial);
        spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // Typing 120 reports one change when the edit is finished, instead of 1, 12 and 120 in
        // turn.
        spin->setKeyboardTracking(false);
        // Each pair is captioned by what its field holds, its tool tip's words.
        auto* caption = new QLabel(QString::fromLatin1(f.tip), box);
        caption->setObjectName(QStringLiteral("lNumFr(%1)").arg(i));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->setBuddy(text);
        fl->addWidget(caption, i, 0);
        fl->addWidget(text, i, 1);
        fl->addWidget(spin, i, 2);
        tNumFr[std::size_t(i)] = text;
        udtNumFr[std::size_t(i)] = spin;
    }
    bSelLogo = new QPushButton(QStringLiteral("Logo"), page);
    bSelLogo->setObjectName(QStringLiteral("bSelLogo"));
    bSelLogo->setToolTip(QStringLiteral("Load Fill Resource"));
    bSelKey = new QPushButton(QStringLiteral("Key"), page);
    bSelKey->setObjectName(QStringLiteral("bSelKey"));
    bSelKey->setToolTip(QStringLiteral("Load Key Resource"));
    connect(bSelLogo, &QPushButton::clicked, this, [this] { bSelLogo_Click(); });
    connect(bSelKey, &QPushButton::clicked, this, [this] { bSelKey_Click(); });
    cLogoList->setToolTip(QStringLiteral("Fill Resource List"));
    cKeyList->setToolTip(QStringLiteral("Key Resource List"));

    fAnni = new QGroupBox(QStringLiteral("Key Signal"), page);
    fAnni->setObjectName(QStringLiteral("fAnni"));
    fAnni->setToolTip(QStringLiteral("Current Key Signal for Logo"));
    auto* kl = new QVBoxLayout(fAnni);
    lKeyR = new QLabel(QStringLiteral("Red = 0"), fAnni);
    lKeyR->setObjectName(QStringLiteral("lKeyR"));
    lKeyG = new QLabel(QStringLiteral("Green = 0"), fAnni);
    lKeyG->setObjectName(QStringLiteral("lKeyG"));
    lKeyB = new QLabel(QStringLiteral("Blue = 0"), fAnni);
    lKeyB->setObjectName(QStringLiteral("lKeyB"));
    sAnniKey = new QFrame(fAnni);
    sAnniKey->setObjectName(QStringLiteral("sAnniKey"));
    // Without this the frame would not paint its Window colour, which is how showFrameMask
    // displays the key colour.
    sAnniKey->setAutoFillBackground(true);
    sAnniKey->setFrameShape(QFrame::Box);
    sAnniKey->setFixedSize(40, 16);
    for (QWidget* w : std::initializer_list<QWidget*>{lKeyR, lKeyG, lKeyB, sAnniKey})
        kl->addWidget(w);
    auto button = [page](const char* name, const char* caption, const char* tip) {
        auto* b = new QPushButton(QString::fromLatin1(caption), page);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(tip));
        return b;
    };
    bInsFra = button("bInsFra", "Frame", "Before or After");
    bDelSeg = button("bDelSeg", "Segment", "Single or Range");
    dInsSeg = button("dInsSeg", "Segment", "Before or After");
    btnNewPlay = button("btnNewPlay", "New PlayList", "Clear Workspace");
    btnLoadPlay = button("btnLoadPlay", "Load PlayList", "Load Saved Workspace");
    btnSAnniPL = button("btnSAnniPL", "Save PlayList", "Save Current Workspace");
    bDelFra->setText(QStringLiteral("Frame"));
    bDelFra->setToolTip(QStringLiteral("Single or Range"));
    // The four buttons under their column headings, beside their row captions.
    auto* insDel = new QWidget(page);
    insDel->setObjectName(QStringLiteral("fInsDel"));
    auto* table = new QGridLayout(insDel);
    table->setContentsMargins(0, 0, 0, 0);
    auto caption = [insDel](const char* text, Qt::Alignment alignment) {
        auto* l = new QLabel(QString::fromLatin1(text), insDel);
        l->setAlignment(alignment);
        return l;
    };
    table->addWidget(caption("Insert", Qt::AlignCenter), 0, 1);
    table->addWidget(caption("Remove", Qt::AlignCenter), 0, 2);
    table->addWidget(caption("Segment(s):", Qt::AlignRight | Qt::AlignVCenter), 1, 0);
    table->addWidget(caption("Frame(s):", Qt::AlignRight | Qt::AlignVCenter), 2, 0);
    // The delete button moves from its earlier place into the table. addInvertSegmentButton later
    // finds the table through this parent.
    bDelFra->setParent(insDel);
    table->addWidget(dInsSeg, 1, 1);
    table->addWidget(bDelSeg, 1, 2);
    table->addWidget(bInsFra, 2, 1);
    table->addWidget(bDelFra, 2, 2);
    if (grid) {
        // The table covers rows 5 and 6 and columns 0 and 1, so the playlist buttons start on row
        // 7.
        grid->addWidget(insDel, 5, 0, 2, 2);
        grid->addWidget(btnNewPlay, 7, 0);
        grid->addWidget(btnLoadPlay, 7, 1);
        grid->addWidget(btnSAnniPL, 7, 2);
        grid->addWidget(bSelLogo, 0, 5);
        grid->addWidget(bSelKey, 1, 5);
        grid->addWidget(fAnni, 2, 5, 2, 1);
        grid->addWidget(box, 0, 6, 5, 1);
    }
    // Wiring comes last because it connects to the spin boxes and text fields without checking
    // them, and skips a button that is still null.
    buildAnimationPreview();
    wireAnimation();
}

namespace {

// Presses on a widget handed to a handler: button (1 left, 2 right, 4 middle) and position.
class PressFilter : public QObject {
public:
    // The parent owns the filter, so a filter given the watched widget as parent is destroyed
    // along with it. The handler is stored by value and must not refer to locals of the code that
    // installs it.
    PressFilter(QObject* parent, std::function<void(int, float, float)> handler)
        : QObject(parent), handler_(std::move(handler))
    {}

protected:
    // The filter only observes: the base class returns false, so the widget still receives the
    // press as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            // Every button other than left and right is reported as 4, extra side buttons
            // included. The position is in the watched widget's own coordinates.
            const int button = press->button() == Qt::LeftButton ? 1 : press->button() == Qt::RightButton ? 2 : 4;
            handler_(button, float(press->position().x()), float(press->position().y()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int, float, float)> handler_;
};

} // namespace

// The preview object is created before any connection is made, because the handlers use it without
// a null check. fSpeed, fSimCon, the first preview picture, the menu action and the first
// auto-load button must already exist.
void frmStart::buildAnimationPreview()
{
    preview_ = std::make_unique<AnimationPreview>(state(), *this);
    auto* speed = new QGridLayout(fSpeed);
    sAnniS = new QSlider(Qt::Horizontal, fSpeed);
    sAnniS->setObjectName(QStringLiteral("sAnniS"));
    sAnniS->setToolTip(QStringLiteral("Simulator Play Speed"));
    sAnniS->setRange(15, 500);
    sAnniS->setSingleStep(15);
    sAnniS->setPageStep(15);
    sAnniS->setTickInterval(50);
    sAnniS->setTickPosition(QSlider::TicksBelow);
    // The slider starts at the bottom of its range, before its signal is connected, so setSSlider
    // does not run and the speed label is given its first text directly.
    sAnniS->setValue(15);
    lSpeed = new QLabel(QStringLiteral("Fast 37.5fps"), fSpeed);
    lSpeed->setObjectName(QStringLiteral("lSpeed"));
    cLoopAnni = new QCheckBox(QStringLiteral("Loop Segment"), fSpeed);
    cLoopAnni->setObjectName(QStringLiteral("cLoopAnni"));
    auto position = [this](const char* name, const char* tip) {
        auto* box = new QLineEdit(QStringLiteral("1"), fSpeed);
        box->setObjectName(QString::fromLatin1(name));
        box->setToolTip(QString::fromLatin1(tip));
        box->setMaximumWidth(60);
        return box;
    };
    tPS = position("tPS", "Curent Segment");
    tPF = position("tPF", "Current Frame");
    speed->addWidget(sAnniS, 0, 0, 1, 4);
    speed->addWidget(lSpeed, 1, 0, 1, 2);
    speed->addWidget(cLoopAnni, 1, 2, 1, 2);
    speed->addWidget(new QLabel(QStringLiteral("Seg:"), fSpeed), 2, 0);
    speed->addWidget(tPS, 2, 1);
    speed->addWidget(new QLabel(QStringLiteral("Fra:"), fSpeed), 2, 2);
    speed->addWidget(tPF, 2, 3);

    auto* simulator = new QVBoxLayout(fSimCon);
    auto button = [this, simulator](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), fSimCon);
        b->setObjectName(QString::fromLatin1(name));
        simulator->addWidget(b);
        return b;
    };
    btnAnniPrev = button("btnAnniPrev", "Fade In");
    btnFadeOut = button("btnFadeOut", "Fade Out");
    btnPlaySeg = button("btnPlaySeg", "Play Segment");

    // The connections copy this helper, since the local is gone by the time a signal arrives. The
    // button and menu slots connected below carry their own guard and do not need it.
    auto guarded = [this](auto&& f) { guardedHandler(studio::kAppTitle, f); };
    connect(sAnniS, &QSlider::valueChanged, this, [this, guarded] { guarded([&] { preview_->setSSlider(); }); });
    connect(btnAnniPrev, &QPushButton::clicked, this, [this] { btnAnniPrev_Click(); });
    connect(btnFadeOut, &QPushButton::clicked, this, [this] { btnFadeOut_Click(); });
    connect(btnPlaySeg, &QPushButton::clicked, this, [this] { btnPlaySeg_Click(); });
    connect(mnuImagePreview, &QAction::triggered, this, [this] { mnuImagePreview_Click(); });
    connect(cmdAutoLoad[0], &QPushButton::clicked, this, [this] { cmdAutoLoad_Click(0); });
    pAnniLogo[0]->installEventFilter(new PressFilter(pAnniLogo[0], [this, guarded](int b, float x, float y) {
        guarded([&] { preview_->pAnniLogo_MouseDown(b, x, y); });
    }));
}

// Valid only after buildAnimationPreview; before that there is no object to refer to.
AnimationPreview& frmStart::animationPreview()
{
    return *preview_;
}

// Without a slider the answer is 15, the value the slider itself starts with.
int frmStart::previewSpeed() const
{
    return sAnniS ? sAnniS->value() : 15;
}

// Values outside 15 to 500 are clamped by the slider. A changed value runs the preview's
// setSSlider just as dragging does.
void frmStart::setPreviewSpeed(int value)
{
    if (sAnniS)
        sAnniS->setValue(value);
}

void frmStart::setPreviewSpeedCaption(const QString& caption)
{
    if (lSpeed)
        lSpeed->setText(caption);
}

bool frmStart::loopSegmentChecked() const
{
    return cLoopAnni && cLoopAnni->isChecked();
}

// repaint draws at once, where a normal update waits for the event loop. The numbers therefore
// keep up even while a caller is stepping through frames without returning to it.
void frmStart::showPreviewPosition(const QString& segment, const QString& frame)
{
    tPS->setText(segment);
    tPF->setText(frame);
    tPS->repaint();
    tPF->repaint();
}

// Swaps in a new bitmap of the same size and depth instead of wiping the current one, so a picture
// obtained earlier from framePreviewPicture keeps its pixels.
void frmStart::freshFramePreview()
{
    gdi::PictureSurface& preview = pAnniLogo[0]->surface();
    const gdi::DibPtr& held = preview.hdc().bitmap();
    preview.hdc().selectBitmap(std::make_shared<gdi::Dib>(held->width(), held->height(), held->bitCount()));
    preview.cls();
}

// Hands out the bitmap in use, not a copy. Later drawing on the preview shows up in it until
// another bitmap is selected.
gdi::DibPtr frmStart::framePreviewPicture()
{
    return pAnniLogo[0]->surface().hdc().bitmap();
}

// The picture must not be null. It becomes the preview's own bitmap, shared with the caller, and
// the surface takes its size; absHeight is used because a DIB's height can carry a sign for its
// row order.
void frmStart::showFramePreviewPicture(const gdi::DibPtr& picture)
{
    gdi::PictureSurface& preview = pAnniLogo[0]->surface();
    preview.setWidth(picture->width());
    preview.setHeight(picture->absHeight());
    preview.hdc().selectBitmap(picture);
    preview.refresh();
}

// Both menus are disabled while the optional popUpSpecs hook runs, and are enabled afterwards
// whatever their state was before.
void frmStart::popUpLogoControl()
{
    mnuFormat->setEnabled(false);
    mnuSave->setEnabled(false);
    if (popUpSpecs)
        popUpSpecs();
    mnuFormat->setEnabled(true);
    mnuSave->setEnabled(true);
}

void frmStart::btnAnniPrev_Click()
{
    guardedHandler(studio::kAppTitle, [&] { preview_->btnAnniPrev_Click(); });
}

void frmStart::btnPlaySeg_Click()
{
    guardedHandler(studio::kAppTitle, [&] { preview_->btnPlaySeg_Click(); });
}

void frmStart::btnFadeOut_Click()
{
    guardedHandler(studio::kAppTitle, [&] { preview_->btnFadeOut_Click(); });
}

void frmStart::mnuImagePreview_Click()
{
    guardedHandler(studio::kAppTitle, [&] {
        StudioState& s = state();
        mnuImagePreview->setChecked(!mnuImagePreview->isChecked());
        s.ImagePreviewOn = mnuImagePreview->isChecked();
        AnimationController c = animation();
        if (s.ImagePreviewOn)
            c.ShowAnimationPreview();
        else
            c.HideAnimationPreview();
        // The choice is stored as "1" or "0", and only once showing or hiding the preview has
        // finished without an exception.
        saveAnimationSetting(QStringLiteral("Settings"), QStringLiteral("ImagePreview"),
                             s.ImagePreviewOn ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

// Index 0 opens the multi-animation window and any other index goes to the controller. The window
// is created on first use and kept, so later clicks bring the same one to the front.
void frmStart::cmdAutoLoad_Click(int index)
{
    guardedHandler(studio::kAppTitle, [&] {
        if (index != 0) {
            animation().cmdAutoLoad_Click(index);
            return;
        }
        if (!multiAnimation)
            multiAnimation = new frmMultiAnimation(state(), *this, this);
        multiAnimation->show();
        multiAnimation->raise();
        multiAnimation->activateWindow();
    });
}

// Gives the text as typed, which can be empty or not a number, unlike animationField with its
// ranged value. A bad index or a missing field gives an empty string.
QString frmStart::animationFieldText(int index) const
{
    return index >= 0 && index < 7 && tNumFr[std::size_t(index)] ? tNumFr[std::size_t(index)]->text() : QString();
}

// Created on first use with its callbacks set once. The apply callback builds a new controller for
// each request, so the dialog can outlive any controller.
frmInsDel& frmStart::insertDeleteDialog()
{
    if (!insDel) {
        insDel = new frmInsDel(this);
        insDel->apply = [this](const InsDelRequest& r) { return animation().applyInsertDelete(r); };
        insDel->raiseMain = [this] {
            raise();
            activateWindow();
        };
    }
    return *insDel;
}

// The boxes are numbered from 0 but the choice from 1, leaving 0 for none: box 2 checked gives 3.
// If several are checked, the lowest wins.
int frmStart::gpiChoice() const
{
    for (int i = 0; i < 4; ++i)
        if (IsGpiChecked(i))
            return i + 1;
    return 0;
}

// Exactly one box is checked for 1 to 4, while 0 or any other number clears all four.
void frmStart::setGpiChoice(int choice)
{
    for (int i = 0; i < 4; ++i)
        SetGpiChecked(i, choice == i + 1);
}

int frmStart::quickSelectChoice() const
{
    for (int n = 1; n <= 10; ++n)
        if (IsQuickSelectChecked(n))
            return n;
    return 0;
}

// These boxes are numbered from 1 already, so no shift is needed. A choice outside 1 to 10 clears
// them all.
void frmStart::setQuickSelectChoice(int choice)
{
    for (int n = 1; n <= 10; ++n)
        SetQuickSelectChecked(n, choice == n);
}

// The order is fade in, fade out, hold, maximum intensity. setEffectSliderValues unpacks the same
// positions, so the two must change together.
std::array<int, 4> frmStart::effectSliderValues()
{
    const EffectSliderPositions p = frmEffects::instance(windows, this).positions();
    return {p.FadeIn, p.FadeOut, p.Hold, p.MaxIntens};
}

void frmStart::setEffectSliderValues(const std::array<int, 4>& values)
{
    EffectSliderPositions p;
    p.FadeIn = values[0];
    p.FadeOut = values[1];
    p.Hold = values[2];
    p.MaxIntens = values[3];
    frmEffects::instance(windows, this).setPositions(p);
}

// Only a current logo of exactly 1 selects the second picture; any other value selects the first.
// logoLeft and setLogoPosition follow the same rule.
double frmStart::logoTop() const
{
    return Picture5[state().CurrentLogo == 1 ? 1 : 0]->surface().top();
}

double frmStart::logoLeft() const
{
    return Picture5[state().CurrentLogo == 1 ? 1 : 0]->surface().left();
}

void frmStart::setLogoPosition(double top, double left)
{
    // The surface takes left before top, the reverse of this method's own parameters.
    Picture5[state().CurrentLogo == 1 ? 1 : 0]->surface().move(left, top);
}

void frmStart::setFramePreviewSize(int width, int height)
{
    gdi::PictureSurface& preview = importHost().pAnniLogo(0);
    preview.setWidth(width);
    preview.setHeight(height);
}

// Returns the chosen path, or nothing when the dialog throws, which includes a cancel. The caller
// does the actual reading or writing.
std::optional<QString> frmStart::choosePlaylistFile(bool save, const QString& proposed, const QString& folder)
{
    CD1.setCancelError(true);
    CD1.setFilter(QStringLiteral("Orvane Tessaline Animation File|*.ova"));
    CD1.setFilterIndex(1);
    CD1.setFlags(forms::cdlOFNHideReadOnly);
    CD1.setFileName(proposed);
    CD1.setInitDir(folder);
    CD1.setDialogTitle(save ? QStringLiteral("Save Animation Playlist") : QStringLiteral("Load Animation Playlist"));
    // A name given without an extension becomes a playlist file.
    CD1.setDefaultExt(save ? QStringLiteral("ova") : QString());
    try {
        if (save)
            CD1.showSave();
        else
            CD1.showOpen();
    } catch (const std::exception& e) {
        // The dialog object is shared with the picture chooser, so the default extension is
        // cleared on this exit as well as on success. Left in place, it would carry over into the
        // next dialog.
        CD1.setDefaultExt(QString());
        qCDebug(lcStudioShell) << "frmStart::choosePlaylistFile failed:" << e.what();
        return std::nullopt;
    }
    CD1.setDefaultExt(QString());
    return CD1.fileName();
}

void frmStart::rememberLoadFolder()
{
    pictures().RememberLoadFolder(1);
}

void frmStart::setBusyPointer(bool busy)
{
    forms::setScreenMousePointer(busy ? forms::vbHourglass : forms::vbDefault);
}

// Call this once, since a second call would connect each handler again and run it twice per event.
void frmStart::wireAnimation()
{
    auto guarded = [this](auto&& f) { guardedHandler(studio::kAppTitle, f); };
    for (int i = 0; i < 7; ++i) {
        // valueChanged also fires for changes made from code, textEdited only for typing. When
        // tNumFr_Change sets the spin box, udtNumFr_Change follows, but text written back by
        // setAnimationFieldText does not start the circle again.
        connect(udtNumFr[std::size_t(i)], &QSpinBox::valueChanged, this,
                [this, i, guarded] { guarded([&] { animation().udtNumFr_Change(i); }); });
        connect(tNumFr[std::size_t(i)], &QLineEdit::textEdited, this,
                [this, i, guarded] { guarded([&] { animation().tNumFr_Change(i); }); });
    }
    // The signal also reports changes made from code, and an index of -1 when the selection is
    // lost, so the handler cannot assume that an entry is selected.
    connect(cLogoList, &QComboBox::currentIndexChanged, this,
            [this, guarded] { guarded([&] { animation().cLogoList_Click(); }); });
    connect(cKeyList, &QComboBox::currentIndexChanged, this,
            [this, guarded] { guarded([&] { animation().cKeyList_Click(); }); });
    const std::array<std::pair<QPushButton*, void (AnimationController::*)()>, 7> buttons{{
        {bInsFra, &AnimationController::bInsFra_Click},
        {bDelFra, &AnimationController::bDelFra_Click},
        {bDelSeg, &AnimationController::bDelSeg_Click},
        {dInsSeg, &AnimationController::dInsSeg_Click},
        {btnNewPlay, &AnimationController::btnNewPlay_Click},
        {btnLoadPlay, &AnimationController::btnLoadPlay_Click},
        {btnSAnniPL, &AnimationController::btnSAnniPL_Click},
    }};
    // The member pointer is copied into the lambda because the table is a local that ends with
    // this method. The controller is built when the click arrives, not when the connection is
    // made.
    for (const auto& [button, click] : buttons)
        if (button)
            connect(button, &QPushButton::clicked, this, [this, guarded, handler = click] {
                guarded([&] {
                    AnimationController c = animation();
                    (c.*handler)();
                });
            });
}
