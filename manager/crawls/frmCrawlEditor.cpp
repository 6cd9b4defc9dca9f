/*
 * Runs the crawl editor: typed text is mirrored into a preview box, which a timer moves across a
 * container, while the controls around it are restored from stored options. LoadWindow fills the
 * controls in a fixed order, because several handlers also react to changes made by code and need
 * what earlier steps set. A text change recolours and measures the preview and starts the timer;
 * each tick copies the current settings into motion_, which works out the next position for
 * placePreview to apply. Motion and stored placement are in twips, widgets in pixels, so values
 * are converted where the two meet.
 */
#include "manager/crawls/frmCrawlEditor.h"

#include "library/SettingsAccess.h"
#include "manager/units/clsCheckedTree.h"

#include "common/HandlerGuard.h"
#include "library/clsOrvansRegistry.h"
#include "manager/model/ManagerLogging.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/vb/Vb.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace crawleditor;

namespace {

const QString kCrawl = QStringLiteral("Crawl");
const QString kDefaultFont = QStringLiteral("Default Font");
// The tick of the preview timer, about a hundred steps a second; StoreRate puts it into use.
constexpr int kPreviewIntervalMs = 10;
// The preview box's height follows its scroll range; the range settles within a few rounds.
constexpr int kFitRounds = 16;
// The least height of the preview area, in pixels.
constexpr int kPreviewLeast = 48;

// The leading number of a text, 0 when it has none.
double leadingNumber(const QString& text)
{
    // Text that makes Val raise is treated like text without a number, so a half-typed field
    // cannot interrupt a handler.
    try {
        return vb::Val(text);
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "leadingNumber: vb::Val failed:" << e.what();
        return 0;
    }
}

// Red sits in the lowest byte and blue in the third, so 0x0000FF is pure red and 0xFF0000 pure
// blue. Reading the number in the usual RRGGBB order would swap the two.
QColor toQColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The result is an int, so
// dividing it by another int afterwards drops the fraction.
int roundHalfEven(double value)
{
    return int(vb::RoundHalfEven(value));
}

QToolBar* toolBar(QWidget* parent, const QString& name)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(name);
    bar->setIconSize(QSize(16, 16));
    return bar;
}

// A tool bar button: key, tool tip and icon.
QAction* button(QToolBar* bar, const QString& key, const QString& tip, const QIcon& icon)
{
    QAction* action = bar->addAction(icon, key);
    action->setObjectName(key);
    action->setToolTip(tip);
    return action;
}

QIcon colorIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // Four squares of 7 pixels in two rows: i = 3 gives column 1 and row 1, which starts at pixel
    // 8, 8.
    for (int i = 0; i < 4; ++i)
        p.fillRect((i % 2) * 7 + 1, (i / 2) * 7 + 1, 7, 7, colours[i]);
    return QIcon(pm);
}

// "LTR", "RTL", "TTB", "BTT" as arrows.
QIcon directionIcon(const QStyle* st, const QString& key)
{
    if (key == QLatin1String("LTR"))
        return st->standardIcon(QStyle::SP_ArrowLeft);
    if (key == QLatin1String("RTL"))
        return st->standardIcon(QStyle::SP_ArrowRight);
    if (key == QLatin1String("TTB"))
        return st->standardIcon(QStyle::SP_ArrowUp);
    return st->standardIcon(QStyle::SP_ArrowDown);
}

// The parent owns the slider and its labels; the row only arranges them in the order they are
// added.
QSlider* opacitySlider(QWidget* parent, QHBoxLayout* row)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    slider->setFixedWidth(90);
    row->addWidget(new QLabel(QStringLiteral("Opacity"), parent));
    row->addWidget(new QLabel(QStringLiteral("0%"), parent));
    row->addWidget(slider);
    row->addWidget(new QLabel(QStringLiteral("100%"), parent));
    return slider;
}

// The top band's groups side by side, wrapping onto a further row where the window is too
// narrow for them, as the bands of a band container do.
class BandLayout : public QLayout {
public:
    explicit BandLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(2, 2, 2, 2); }
    ~BandLayout() override
    {
        // A layout owns its items and QLayout does not delete those of a subclass. takeAt returns
        // null once the list is empty, which ends the loop.
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // QList::value gives null for an index out of range, which is how Qt recognises the end of a
    // layout's items.
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same placing code without moving anything, so the height reported for a width
    // agrees with what setGeometry later does at that width.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    // The preferred size puts all groups on one row: the widths added up, with a gap after each,
    // and the height of the tallest.
    QSize sizeHint() const override
    {
        int w = 0, h = 0;
        for (const QLayoutItem* item : items_) {
            w += item->sizeHint().width() + spacing();
            h = std::max(h, item->sizeHint().height());
        }
        const QMargins m = contentsMargins();
        return {w + m.left() + m.right(), h + m.top() + m.bottom()};
    }
    // The widest and the tallest single item set the minimum, since each item can stand on a row
    // of its own.
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem* item : items_)
            size = size.expandedTo(item->minimumSize());
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    // Places the items row by row; gives the height used.
    int arrange(const QRect& rect, bool place) const
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        // spacing() can be -1 when the style names no single value; that would pull the items over
        // each other.
        const int gap = std::max(0, spacing());
        int x = area.x(), y = area.y(), rowHeight = 0;
        for (QLayoutItem* item : items_) {
            const QSize hint = item->sizeHint();
            // An item that starts a row stays there even if it is too wide, otherwise it would
            // wrap without gaining room. QRect::right() is one less than the true edge, hence the
            // + 1. With a width of 300, margins of 2 and a gap of 6, two items of 150 start at 2
            // and 158; the second would end at 308, beyond 298, and wraps.
            if (x > area.x() && x + hint.width() > area.right() + 1) {
                x = area.x();
                y += rowHeight + gap;
                rowHeight = 0;
            }
            if (place)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + gap;
            rowHeight = std::max(rowHeight, hint.height());
        }
        // The top margin is already contained in y, because the area starts below it; only the
        // bottom one has to be added.
        return y + rowHeight - rect.y() + contentsMargins().bottom();
    }

    QList<QLayoutItem*> items_;
};

// The text and the background group: caption, colour button and fields on the first row,
// opacity and pattern on the second.
struct ColourGroupNames {
    QString caption, colourBar, colourKey, colourTip, patternCaption, patternBar;
};

// Pointers to the controls the window needs later. The box owns them, so this struct can be copied
// and dropped freely.
struct ColourGroup {
    QGroupBox* box = nullptr;
    QToolBar* colour = nullptr;
    QSlider* opacity = nullptr;
    QLineEdit* pattern = nullptr;
    QToolBar* patternBar = nullptr;
};

ColourGroup colourGroup(QWidget* parent, const ColourGroupNames& names,
                        std::initializer_list<std::pair<QString, QWidget*>> fields)
{
    ColourGroup g;
    g.box = new QGroupBox(parent);
    auto* rows = new QVBoxLayout(g.box);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(names.caption, g.box));
    g.colour = toolBar(g.box, names.colourBar);
    button(g.colour, names.colourKey, names.colourTip, colorIcon());
    top->addWidget(g.colour);
    for (const auto& [label, field] : fields) {
        top->addWidget(new QLabel(label, g.box));
        top->addWidget(field);
    }
    // The fields may arrive without a parent. Attaching their row to the layout of the box makes
    // them its children, which settles who deletes them.
    rows->addLayout(top);
    auto* bottom = new QHBoxLayout;
    g.opacity = opacitySlider(g.box, bottom);
    g.pattern = new QLineEdit(g.box);
    g.pattern->setFixedWidth(96);
    g.patternBar = toolBar(g.box, names.patternBar);
    bottom->addWidget(new QLabel(names.patternCaption, g.box));
    bottom->addWidget(g.pattern);
    bottom->addWidget(g.patternBar);
    rows->addLayout(bottom);
    return g;
}

QComboBox* editableList(QWidget* parent, QValidator* validator)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // Typed values are used as they stand; without this, pressing Enter would add them to the list
    // as new entries.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setValidator(validator);
    box->setFixedWidth(64);
    return box;
}

// A QPointer turns null by itself when the window is destroyed, so no code has to clear it.
QPointer<frmCrawlEditor> loadedEditor; // the window's one instance while it is loaded

} // namespace

// Returns the window already loaded, in which case area and setup are ignored. Otherwise the
// outermost window, the MDI frame or the editor itself, is told to delete itself on close, and the
// editor goes with its frame.
frmCrawlEditor* frmCrawlEditor::Load(QMdiArea* area, const Setup& setup)
{
    if (frmCrawlEditor* loaded = Instance())
        return loaded;
    auto* window = new frmCrawlEditor(setup);
    loadedEditor = window;
    if (area) {
        QMdiSubWindow* sub = area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    return window;
}

// Takes the same way as the Close button, so the closing steps run and the options are saved.
void frmCrawlEditor::Unload()
{
    if (frmCrawlEditor* loaded = Instance())
        loaded->Command1_Click();
}

frmCrawlEditor* frmCrawlEditor::Instance()
{
    // A closed window can exist a little longer until Qt deletes it. Testing closed_ hides it
    // during that time, so Load makes a new one instead of returning one that has given up its
    // unit tree and fonts.
    return loadedEditor && !loadedEditor->closed_ ? loadedEditor.data() : nullptr;
}

frmCrawlEditor::frmCrawlEditor(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup))
{
    setWindowTitle(QStringLiteral("Crawl Editor"));
    buildControls();
    LoadWindow();
}

frmCrawlEditor::~frmCrawlEditor()
{
    // Reached with closed_ false when the window is destroyed without a close event, for example
    // along with its parent. The timers are stopped, but placement and direction are not saved.
    if (!closed_) {
        Timer1->stop();
        tPause->stop();
    }
}

void frmCrawlEditor::buildControls()
{
    const QStyle* st = style();

    // The top band: commands, direction and timing, text, video standard, background.
    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    auto* band = new BandLayout(CoolBar1);

    Toolbar1 = toolBar(CoolBar1, QStringLiteral("Toolbar1"));
    const std::pair<const char*, QStyle::StandardPixmap> commands[] = {{"New", QStyle::SP_FileIcon},
                                                                       {"Open", QStyle::SP_DialogOpenButton},
                                                                       {"Save", QStyle::SP_DialogSaveButton},
                                                                       {"Sp2", QStyle::SP_CustomBase},
                                                                       {"Cut", QStyle::SP_TrashIcon},
                                                                       {"Copy", QStyle::SP_FileDialogContentsView},
                                                                       {"Paste", QStyle::SP_FileDialogDetailedView},
                                                                       {"Sp3", QStyle::SP_CustomBase}};
    for (const auto& [key, icon] : commands) {
        const QString k = QString::fromLatin1(key);
        // SP_CustomBase serves as a marker for "no icon": such entries become separators.
        if (icon == QStyle::SP_CustomBase) {
            Toolbar1->addSeparator()->setObjectName(k);
            continue;
        }
        connect(button(Toolbar1, k, k, st->standardIcon(icon)), &QAction::triggered, this,
                [this, k] { guardedHandler(QCoreApplication::applicationName(), [&] { Toolbar1_ButtonClick(k); }); });
    }
    band->addWidget(Toolbar1);

    auto* timing = new QGroupBox(CoolBar1);
    auto* timingGrid = new QGridLayout(timing);
    Toolbar6 = toolBar(timing, QStringLiteral("Toolbar6"));
    auto* directions = new QActionGroup(Toolbar6);
    // One direction can be checked at a time. The handler below listens to triggered, which
    // setChecked does not emit, so showing the stored direction does not count as a click.
    directions->setExclusive(true);
    for (const auto& [key, tip] : {std::pair{"LTR", "Left to Right"},
                                   {"RTL", "Right to Left"},
                                   {"BTT", "Bottom To Top"},
                                   {"TTB", "Top To Bottom"}}) {
        const QString k = QString::fromLatin1(key);
        QAction* action = button(Toolbar6, k, QString::fromLatin1(tip), directionIcon(st, k));
        action->setCheckable(true);
        directions->addAction(action);
        connect(action, &QAction::triggered, this, [this, k] { Toolbar6_ButtonClick(k); });
    }
    timingGrid->addWidget(Toolbar6, 0, 0, 1, 6);
    cmbRate = editableList(timing, new NumberLimitValidator(kTimingLimit, this));
    cmbRepeat = editableList(timing, new NumberLimitValidator(kTimingLimit, this));
    cmbPause = editableList(timing, new NumberLimitValidator(kTimingLimit, this));
    // Captions and boxes alternate: Rate takes columns 0 and 1, Repeat 2 and 3, Pause 4 and 5. The
    // direction bar above spans the same six columns.
    int column = 0;
    for (const auto& [caption, box] : {std::pair{"Rate", cmbRate}, {"Repeat", cmbRepeat}, {"Pause", cmbPause}}) {
        timingGrid->addWidget(new QLabel(QString::fromLatin1(caption), timing), 1, column++);
        timingGrid->addWidget(box, 1, column++);
    }
    band->addWidget(timing);

    cmbFontName = new QComboBox;
    // Sizes the box for 14 characters whatever the fonts are called, so a long font name cannot
    // widen the whole band.
    cmbFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbFontName->setMinimumContentsLength(14);
    cmbFontSize = editableList(nullptr, new NumberLimitValidator(kFontSizeLimit, this, true));
    const ColourGroup textGroup =
        colourGroup(CoolBar1,
                    {QStringLiteral("Text:"), QStringLiteral("Toolbar2"), QStringLiteral("TextColor"),
                     QStringLiteral("Text Color"), QStringLiteral("Foreground Pattern"), QStringLiteral("Toolbar4")},
                    {{QStringLiteral("Font"), cmbFontName}, {QStringLiteral("Size"), cmbFontSize}});
    Toolbar2 = textGroup.colour;
    sldTextTrans = textGroup.opacity;
    txtForgroundPattern = textGroup.pattern;
    Toolbar4 = textGroup.patternBar;
    // colourGroup puts exactly one button on this bar, so the first action is the colour button.
    connect(Toolbar2->actions().constFirst(), &QAction::triggered, this,
            [this] { Toolbar2_ButtonClick(QStringLiteral("TextColor")); });
    band->addWidget(textGroup.box);

    auto* standards = new QGroupBox(CoolBar1);
    auto* standardsBox = new QGridLayout(standards);
    auto* standardGroup = new QButtonGroup(standards);
    for (int i = 0; i < 5; ++i) {
        optVideoStandard[size_t(i)] = new QRadioButton(kStandardCaptions.at(i), standards);
        standardGroup->addButton(optVideoStandard[size_t(i)], i);
        standardsBox->addWidget(optVideoStandard[size_t(i)], i / 2, i % 2);
        // toggled also fires for the button that goes off, so only the one going on is handled. It
        // fires for setChecked as well, which LoadWindow relies on to set the standard.
        connect(optVideoStandard[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optVideoStandard_Click(i);
        });
    }
    band->addWidget(standards);

    cmbVericalPlacement = new QComboBox;
    txtVericalLine = new QLineEdit(QStringLiteral("160"));
    txtVericalLine->setValidator(new NumberLimitValidator(kLineLimit, this));
    txtVericalLine->setFixedWidth(56);
    const ColourGroup backGroup = colourGroup(
        CoolBar1,
        {QStringLiteral("Background:"), QStringLiteral("Toolbar5"), QStringLiteral("BackgroundColor"),
         QStringLiteral("Background Color"), QStringLiteral("Background Pattern"), QStringLiteral("Toolbar3")},
        {{QStringLiteral("Vertical Placement"), cmbVericalPlacement}, {QStringLiteral("Line#"), txtVericalLine}});
    Toolbar5 = backGroup.colour;
    sldBackTrans = backGroup.opacity;
    txtBackgroundPattern = backGroup.pattern;
    Toolbar3 = backGroup.patternBar;
    connect(Toolbar5->actions().constFirst(), &QAction::triggered, this,
            [this] { Toolbar5_ButtonClick(QStringLiteral("BackgroundColor")); });
    band->addWidget(backGroup.box);

    // The left column: the crawl logo commands and the options.
    CoolBar2 = new QWidget(this);
    CoolBar2->setObjectName(QStringLiteral("CoolBar2"));
    auto* column2 = new QVBoxLayout(CoolBar2);
    column2->setContentsMargins(2, 2, 2, 2);
    auto* logo = new QGroupBox(QStringLiteral("Crawl Logo"), CoolBar2);
    // The two buttons side by side: the column is short on a small screen.
    auto* logoBox = new QHBoxLayout(logo);
    cmdSend = new QPushButton(QStringLiteral("Send"), logo);
    Command1 = new QPushButton(QStringLiteral("Close"), logo);
    logoBox->addWidget(cmdSend);
    logoBox->addWidget(Command1);
    column2->addWidget(logo);
    auto* options = new QGroupBox(QStringLiteral("Options"), CoolBar2);
    auto* optionsBox = new QVBoxLayout(options);
    chkFadeIn = new QCheckBox(QStringLiteral("Fade In"), options);
    chkCreateOvl = new QCheckBox(QStringLiteral("Upload OVL"), options);
    txtFileName = new QLineEdit(QStringLiteral("Crawl01"), options);
    optionsBox->addWidget(chkFadeIn);
    optionsBox->addWidget(chkCreateOvl);
    optionsBox->addWidget(new QLabel(QStringLiteral("File Name"), options));
    optionsBox->addWidget(txtFileName);
    column2->addWidget(options);
    column2->addStretch();

    txtEnterData = new QPlainTextEdit(this);
    txtEnterData->setObjectName(QStringLiteral("txtEnterData"));
    tvUnits = new QTreeWidget(this);
    tvUnits->setObjectName(QStringLiteral("tvUnits"));

    PicContainer = new QWidget(this);
    PicContainer->setObjectName(QStringLiteral("PicContainer"));
    PicContainer->setAutoFillBackground(true);
    RTxt1 = new QTextEdit(PicContainer);
    RTxt1->setObjectName(QStringLiteral("RTxt1"));
    RTxt1->setReadOnly(true);
    RTxt1->setFrameShape(QFrame::NoFrame);
    // Wrapping, scroll bars, focus and mouse are switched off so that the box behaves like a
    // picture of the text. Together with the document margin of 0 this keeps its contents in line
    // with the size SizePreview measures.
    RTxt1->setLineWrapMode(QTextEdit::NoWrap);
    RTxt1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RTxt1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RTxt1->setFocusPolicy(Qt::NoFocus);
    RTxt1->setAttribute(Qt::WA_TransparentForMouseEvents);
    RTxt1->document()->setDocumentMargin(0);
    RTxt1->viewport()->setAutoFillBackground(true);

    stbarCrawl = new QStatusBar(this);
    stbarCrawl->setSizeGripEnabled(false);
    txtTempData = new QTextEdit(this);
    txtTempData->setFont(QFont(QStringLiteral("MS Sans Serif")));
    txtTempData->hide();

    Timer1 = new QTimer(this);
    // Qt's default timer type may shift a tick by several percent; the precise one keeps the
    // movement even.
    Timer1->setTimerType(Qt::PreciseTimer);
    tPause = new QTimer(this);
    // Fires once per pause; step starts it again when the next pause is due.
    tPause->setSingleShot(true);

    connect(Timer1, &QTimer::timeout, this, [this] { step(); });
    connect(tPause, &QTimer::timeout, this, [this] { tPause_Timer(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdSend, &QPushButton::clicked, this,
            [this] { guardedHandler(QCoreApplication::applicationName(), [this] { cmdSend_Click(); }); });
    // clicked comes from the user only, not from setChecked, so restoring the two options while
    // loading does not write them back to the settings.
    connect(chkCreateOvl, &QCheckBox::clicked, this, [this] { chkCreateOvl_Click(); });
    connect(chkFadeIn, &QCheckBox::clicked, this, [this] { chkFadeIn_Click(); });
    // Reacts to typing as well as to a choice from the list, and also to the value filled in while
    // loading.
    connect(cmbRate, &QComboBox::currentTextChanged, this, [this] { cmbRate_Change(); });
    connect(cmbPause, &QComboBox::activated, this, [this] { cmbPause_Click(); });
    connect(cmbVericalPlacement, &QComboBox::currentIndexChanged, this, [this] { cmbVericalPlacement_Click(); });
    connect(cmbFontName, &QComboBox::currentIndexChanged, this, [this] { cmbFontName_Click(); });
    connect(cmbFontSize, &QComboBox::currentTextChanged, this, [this] { cmbFontSize_Click(); });
    connect(txtEnterData, &QPlainTextEdit::textChanged, this, [this] { txtEnterData_Change(); });
}

// Load sequence.
void frmCrawlEditor::LoadWindow()
{
    options_ = CrawlEditorOptions::Load(setup_.settings.get(), setup_.mainWidth, setup_.mainHeight);
    // An empty default tells a missing entry from a stored one. A single stored dimension is
    // enough to treat the size as the user's own, and showEvent then does not enlarge the window.
    sizeStored_ =
        !orvanetalun::readSetting(setup_.settings.get(), kCrawl, QStringLiteral("CrawlWidth"), QString()).isEmpty()
        || !orvanetalun::readSetting(setup_.settings.get(), kCrawl, QStringLiteral("CrawlHeight"), QString()).isEmpty();

    unitTree_ = new manager::clsCheckedTree(this);
    unitTree_->setImageList(manager::imgCheckedTree());
    unitTree_->setTreeView(tvUnits);
    if (setup_.units)
        unitTree_->AddNodes(*setup_.units);

    txtFileName->setText(options_.fileName);
    FillPlacements();
    // Checking the button runs optVideoStandard_Click, which sets crawlStandard_, fills the font
    // sizes and works out the line number. The placements have to be in their list by then, or the
    // line would be left as it was. The font handlers still do nothing, because the font manager
    // is created later.
    optVideoStandard[size_t(options_.videoStandard)]->setChecked(true);
    ResizeCoolBars();
    ResizeControls();
    LoadFontList();
    // These lists come before GatherCrawlParameters, so that the boxes hold the stored timing by
    // then.
    FillCrawlParameterLists();
    ApplyDefaultFontAndColors();
    PreparePreview();
    GatherCrawlParameters();
    SizePreview();
    RestoreLogoOptions();

    direction_ = options_.direction;
    // Checks the matching button and applies the direction to both text boxes; the options alone
    // change neither.
    ShowDirection();
    winQrv_.setBuffer(int16_t(options_.qrvBuffer));
}

// Inside an MDI area the position, size and minimised state belong to the surrounding subwindow,
// so the placement code asks here which widget to use.
QWidget* frmCrawlEditor::frame()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

void frmCrawlEditor::saveSetting(const QString& key, const QString& value) const
{
    orvanetalun::writeSetting(setup_.settings.get(), kCrawl, key, value);
}

QString frmCrawlEditor::statusText() const
{
    return stbarCrawl->currentMessage();
}

void frmCrawlEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The stored placement is applied at the first show and not in the constructor, because only
    // after Load has added the window to the area does the frame exist. Later shows, such as after
    // hiding, leave the user's placement alone.
    if (!placed_) {
        // The stored placement, inside the main window's client area.
        placed_ = true;
        frame()->setGeometry(forms::twipsToPixels(options_.left), forms::twipsToPixels(options_.top),
                             std::max(1, forms::twipsToPixels(options_.width)),
                             std::max(1, forms::twipsToPixels(options_.height)));
        // A size of its own is the user's; the default one grows until the controls fit.
        if (!sizeStored_)
            growToFit();
    }
    if (!focusGiven_) {
        txtEnterData->setFocus();
        focusGiven_ = true;
    }
}

void frmCrawlEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bars come first: ResizeControls reads the height of the band and the width of the column
    // that this call sets.
    ResizeCoolBars();
    ResizeControls();
}

// Closing steps: the preview stops; unless minimised, placement, direction and buffer are kept.
void frmCrawlEditor::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (closed_)
        return;
    // Set before the rest, so that Instance() no longer returns this window while it is being
    // taken down and a second close event returns early.
    closed_ = true;
    Timer1->stop();
    tPause->stop();
    delete unitTree_;
    // AddCrawlUnits tests this pointer, so a late request to tick units does nothing.
    unitTree_ = nullptr;
    // Without a font manager the font handlers return at once, should a signal still arrive after
    // closing.
    crawlFontManager_.reset();
    QWidget* f = frame();
    // The geometry of a minimised frame is not the placement to come back to, so the values stored
    // before are kept.
    if (!f->isMinimized()) {
        options_.left = forms::pixelsToTwips(f->x());
        options_.top = forms::pixelsToTwips(f->y());
        options_.width = forms::pixelsToTwips(f->width());
        options_.height = forms::pixelsToTwips(f->height());
        options_.direction = direction_;
        options_.qrvBuffer = winQrv_.Buffer();
        options_.SaveAtClose(setup_.settings.get());
    }
}

// Layout, in twips: the top band, the options column (a fifth of the width), the text box
// (three fifths) and the unit tree beside each other, the preview area below them.
double frmCrawlEditor::rowHeightTwips(double band) const
{
    const double h = forms::pixelsToTwips(height());
    const double status = forms::pixelsToTwips(stbarCrawl->sizeHint().height());
    const double share = roundHalfEven((h - band) * 3 / 4) - status;
    const double needed = forms::pixelsToTwips(CoolBar2->minimumSizeHint().height());
    const double room = h - band - status - forms::pixelsToTwips(kPreviewLeast);
    // The row gets its three quarters, or more if the options column needs it, but the extra may
    // not eat into the least preview height. With a share of 5325 and room of 6480, a need of 6000
    // gives 6000 and a need of 7000 gives 6480. Where room is smaller than the share, the share
    // wins.
    return std::max(0.0, std::min(std::max(share, needed), std::max(share, room)));
}

// A fifth of the width, or what the options need, but extra need is met only up to half the
// window. For 12000 twips the share is 2400; a need of 3000 gives 3000, a need of 7000 gives 6000.
double frmCrawlEditor::columnWidthTwips() const
{
    const double w = forms::pixelsToTwips(width());
    const double share = roundHalfEven(2 * w) / 10;
    const double needed = forms::pixelsToTwips(CoolBar2->minimumSizeHint().width());
    return std::min(std::max(share, needed), std::max(share, w / 2));
}

// In pixels, for a given inner width: the wrapped band, the options column, the status bar and the
// least preview, plus 2 spare. A greater width can lower the result, because the band then wraps
// onto fewer rows.
int frmCrawlEditor::neededHeight(int w) const
{
    return CoolBar1->layout()->heightForWidth(w) + CoolBar2->minimumSizeHint().height()
           + stbarCrawl->sizeHint().height() + kPreviewLeast + 2;
}

void frmCrawlEditor::growToFit()
{
    QWidget* f = frame();
    const QWidget* parent = f->parentWidget();
    const QRect area = parent ? parent->rect() : QRect();
    // Without a parent, or with one that has no size yet, there is nothing to fit into, and the
    // window keeps its default size.
    if (area.isEmpty())
        return;
    // What the frame's border and title take up. neededHeight works on the inner width, so the
    // width is reduced by this and the resulting height increased by it.
    const QSize margins = f->size() - size();
    const auto needed = [&](int outerWidth) { return neededHeight(outerWidth - margins.width()) + margins.height(); };
    QRect place = f->geometry();
    // Taller as far as the area goes; then wider, where the top band wraps onto fewer rows.
    place.setHeight(std::max(place.height(), std::min(area.height(), needed(place.width()))));
    // Widens by an eighth of the area at a time and stops as soon as the contents fit. Eight steps
    // cover the full width, so the loop ends even if they do not fit.
    for (int step = 0; step < 8 && needed(place.width()) > place.height() && place.width() < area.width(); ++step)
        place.setWidth(std::min(area.width(), place.width() + area.width() / 8));
    place = forms::clampedInto(place, area);
    if (place != f->geometry())
        f->setGeometry(place);
}

void frmCrawlEditor::ResizeCoolBars()
{
    if (frame()->isMinimized())
        return;
    // The height follows from how the groups wrap at the present width, so it has to be worked out
    // again at each resize.
    const double band = forms::pixelsToTwips(CoolBar1->layout()->heightForWidth(width()));
    CoolBar1->setGeometry(0, 0, width(), forms::twipsToPixels(band));
    CoolBar2->setGeometry(0, forms::twipsToPixels(band), forms::twipsToPixels(columnWidthTwips()),
                          forms::twipsToPixels(rowHeightTwips(band)));
}

void frmCrawlEditor::ResizeControls()
{
    if (frame()->isMinimized())
        return;
    const double w = forms::pixelsToTwips(width());
    const double h = forms::pixelsToTwips(height());
    const double band = forms::pixelsToTwips(CoolBar1->height());
    const double status = forms::pixelsToTwips(stbarCrawl->sizeHint().height());
    const double left = forms::pixelsToTwips(CoolBar2->width());
    // A column wider than its fifth takes from the text box; the tree keeps its share.
    const double tree = w - roundHalfEven(2 * w) / 10 - roundHalfEven(6 * w) / 10;
    // For a width of 12000 the tree keeps 2400. A column of 2400 leaves the text box its full
    // 7200; a column of 3000 leaves 12000 - 3000 - 2400 = 6600. The lower bound of 0 guards a very
    // narrow window.
    const double textWidth = std::max(0.0, std::min(roundHalfEven(6 * w) / 10.0, w - left - tree));
    const double textHeight = rowHeightTwips(band);
    txtEnterData->setGeometry(forms::twipsToPixels(left), forms::twipsToPixels(band), forms::twipsToPixels(textWidth),
                              forms::twipsToPixels(textHeight));
    const double previewTop = band + textHeight + 2;
    const double previewHeight = std::max(0.0, h - textHeight - band - status);
    PicContainer->setGeometry(0, forms::twipsToPixels(previewTop), width(), forms::twipsToPixels(previewHeight));
    if (RTxt1->isHidden())
        motion_.left = containerWidth();
    // Centres the preview again at each resize, also when it is in the middle of a vertical crawl.
    motion_.top = roundHalfEven(containerHeight() / 2 - motion_.height / 2);
    placePreview();
    tvUnits->setGeometry(forms::twipsToPixels(left + textWidth), forms::twipsToPixels(band),
                         std::max(0, forms::twipsToPixels(w - left - textWidth)), forms::twipsToPixels(textHeight));
    stbarCrawl->setGeometry(0, height() - stbarCrawl->sizeHint().height(), width(), stbarCrawl->sizeHint().height());
}

double frmCrawlEditor::containerWidth() const
{
    return forms::pixelsToTwips(double(PicContainer->width()));
}

double frmCrawlEditor::containerHeight() const
{
    return forms::pixelsToTwips(double(PicContainer->height()));
}

void frmCrawlEditor::placePreview()
{
    motion_.containerWidth = containerWidth();
    motion_.containerHeight = containerHeight();
    // Positions are rounded down and sizes up, so a fraction of a pixel does not clip the text. A
    // size of at least 1 keeps the box valid before anything has been measured.
    RTxt1->setGeometry(int(std::floor(forms::twipsToPixelsF(motion_.left))),
                       int(std::floor(forms::twipsToPixelsF(motion_.top))),
                       std::max(1, int(std::ceil(forms::twipsToPixelsF(motion_.width)))),
                       std::max(1, int(std::ceil(forms::twipsToPixelsF(motion_.height)))));
}

// Keeps the wanted state apart from the real timer: enabled with an interval of 0 is remembered
// but does not run, since a QTimer at 0 would fire without pause. A later call with a positive
// interval then starts it.
void frmCrawlEditor::setTimer1(bool enabled, int interval)
{
    timer1Enabled_ = enabled;
    timer1Interval_ = interval;
    if (enabled && interval > 0)
        Timer1->start(interval);
    else
        Timer1->stop();
}

// Simple option handlers.

void frmCrawlEditor::Command1_Click()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void frmCrawlEditor::chkCreateOvl_Click()
{
    saveSetting(QStringLiteral("CheckCreateOVL"),
                chkCreateOvl->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmCrawlEditor::chkFadeIn_Click()
{
    saveSetting(QStringLiteral("CheckFadeIn"), chkFadeIn->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmCrawlEditor::optVideoStandard_Click(int index)
{
    // Button indexes run from 0 to 4 and standard codes from 1 to 5. The setting keeps the index,
    // while FontSizes and PlacementLine get the code: button 2 is stored as "2" and used as 3.
    crawlStandard_ = index + 1;
    saveSetting(QStringLiteral("VideoStandard"), QString::number(index));
    FillFontSizes(crawlStandard_);
    // Has to follow the font sizes, because the line number is worked out from the size now shown
    // in the box.
    cmbVericalPlacement_Click();
}

void frmCrawlEditor::cmbRate_Change()
{
    StoreRate();
}

void frmCrawlEditor::cmbPause_Click()
{
    // Two bytes with the high one fixed at 0, so a pause is limited to 255: "300" is held as {0,
    // 255}. step reads the low byte as seconds.
    pauseBytes_ = {0, uint8_t(std::clamp(roundHalfEven(leadingNumber(cmbPause->currentText())), 0, 255))};
}

void frmCrawlEditor::Toolbar1_ButtonClick(const QString& key)
{
    if (key == QLatin1String("New"))
        txtEnterData->clear();
    else if (key == QLatin1String("Open"))
        OpenCrawlFile();
    else if (key == QLatin1String("Save"))
        SaveCrawlFile();
    else if (key == QLatin1String("Copy"))
        CopyText();
    else if (key == QLatin1String("Cut"))
        CutText();
    else if (key == QLatin1String("Paste"))
        PasteText();
}

void frmCrawlEditor::AddCrawlUnits(const orvanetalun::clsEntries* units)
{
    if (units && unitTree_)
        unitTree_->CheckNodes(*units);
}

// Vertical placement and font sizes.

void frmCrawlEditor::FillPlacements()
{
    cmbVericalPlacement->addItems(PlacementItems());
    cmbVericalPlacement->setCurrentIndex(options_.verticalLine);
}

void frmCrawlEditor::FillFontSizes(int code)
{
    // Clearing and refilling runs cmbFontSize_Click with passing values. An empty box counts as
    // size 0, which applyPreviewFont ignores, and the default set last decides the final size.
    cmbFontSize->clear();
    cmbFontSize->addItems(FontSizes(code));
    cmbFontSize->setCurrentText(DefaultFontSize(code));
}

void frmCrawlEditor::cmbVericalPlacement_Click()
{
    UpdateVerticalLine();
}

void frmCrawlEditor::UpdateVerticalLine()
{
    const QString placement = cmbVericalPlacement->currentText();
    if (placement.isEmpty())
        return;
    // The last character of the item is cut off before the rest is read as a number. When no line
    // comes back, the box keeps the one it shows, which may be the user's own entry.
    const std::optional<int> line =
        PlacementLine(crawlStandard_, leadingNumber(cmbFontSize->currentText()), leadingNumber(placement.chopped(1)));
    if (line)
        txtVericalLine->setText(QString::number(*line));
}

// Fonts and colours.

void frmCrawlEditor::LoadFontList()
{
    crawlFontManager_ = std::make_unique<orvanetalun::clsFontManager>();
    crawlFontManager_->setFontFolders(setup_.fontFolders);
    // Enhanced fonts are on unless the setting says otherwise: a missing entry reads as "1", while
    // "0" or text without a number turns them off.
    const QString enhanced =
        orvanetalun::readSetting(setup_.settings.get(), kCrawl, QStringLiteral("UseEnhancedFont"), QStringLiteral("1"));
    try {
        crawlFontManager_->RetrieveFontInfo(leadingNumber(enhanced) != 0
                                                ? orvanetalun::eEnhancedFonts::tEnhancedFontsOn
                                                : orvanetalun::eEnhancedFonts::tEnhancedFontsOff);
    } catch (const vb::VbError& e) {
        // A failure is shown but does not end the load: the list is still built and holds at least
        // the default font.
        stbarCrawl->showMessage(e.description());
    }
    {
        // Filling the list would otherwise run cmbFontName_Click while it is incomplete. Index -1
        // is set while signals are blocked, so that the change to 0 afterwards is a real one and
        // gives exactly one signal.
        const QSignalBlocker block(cmbFontName);
        cmbFontName->clear();
        for (const auto& font : *crawlFontManager_->Fonts())
            cmbFontName->addItem(font->FullName(), int(font->SerialNumber()));
        cmbFontName->insertItem(0, kDefaultFont, 0);
        cmbFontName->setCurrentIndex(-1);
    }
    cmbFontName->setCurrentIndex(0);
}

QFont frmCrawlEditor::previewFont(const QString& name, double size) const
{
    const bool defaultFont = name == kDefaultFont;
    // A full name such as "DejaVu Sans Bold" names its face; fontconfig finds its family.
    const fonts::FaceFile face =
        fonts::matchFace(defaultFont ? QStringLiteral("Arial") : name, defaultFont ? 700 : 400, false);
    // If no family is found, the name itself is handed to Qt, which picks a substitute. A size of
    // 0 or less leaves the font's own size, as SizePreview uses it before setting one.
    QFont font(face.family.isEmpty() ? name : face.family);
    font.setWeight(defaultFont ? QFont::Bold : QFont::Weight(std::clamp(face.weight, 1, 1000)));
    font.setItalic(!defaultFont && face.italic);
    if (size > 0)
        font.setPointSizeF(std::min(size, 1000.0));
    return font;
}

// An empty name changes only the size, and a missing size changes only the face, so the two font
// handlers can share this without undoing each other's part.
void frmCrawlEditor::applyPreviewFont(const QString& name, std::optional<double> size)
{
    QFont font = RTxt1->font();
    if (!name.isEmpty()) {
        const QFont named = previewFont(name, font.pointSizeF());
        font.setFamily(named.family());
        font.setWeight(named.weight());
        font.setItalic(named.italic());
    }
    if (size && *size > 0)
        font.setPointSizeF(std::min(*size, 1000.0));
    // The font goes to three places: the widget, the document's default for text set later, and
    // the characters already there, whose own format would otherwise win over the default.
    RTxt1->setFont(font);
    RTxt1->document()->setDefaultFont(font);
    QTextCursor all(RTxt1->document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(font);
    all.mergeCharFormat(format);
}

void frmCrawlEditor::cmbFontName_Click()
{
    if (!crawlFontManager_ || cmbFontName->currentIndex() < 0)
        return;
    // The colour is noted and applied again after the font, since formatting the characters anew
    // must not cost the preview its text colour. Passing true keeps the colour dialog closed.
    const uint32_t c = crawlTextColor_;
    applyPreviewFont(cmbFontName->currentText(), std::nullopt);
    SetCrawlColor(1, c, true);
    SizePreview();
}

void frmCrawlEditor::cmbFontSize_Click()
{
    if (!crawlFontManager_)
        return;
    const uint32_t c = crawlTextColor_;
    applyPreviewFont(QString(), leadingNumber(cmbFontSize->currentText()));
    SetCrawlColor(1, c, true);
    SizePreview();
}

// Colour 1 is the text and 2 the background. With noDialog the given colour takes the same path as
// a chosen one, which is how the other methods restore it.
void frmCrawlEditor::SetCrawlColor(int which, uint32_t color, bool noDialog)
{
    CD1.setFlags(forms::cdlCCRGBInit);
    CD1.setColor(qint32(color));
    if (!noDialog)
        CD1.showColor(); // a cancel leaves the colour it started with
    // Keeps the three colour bytes and drops whatever stands above them.
    const uint32_t chosen = uint32_t(CD1.color()) & 0xFFFFFF;
    if (which == 2) {
        QPalette palette = RTxt1->palette();
        palette.setColor(QPalette::Base, toQColor(chosen));
        palette.setColor(QPalette::Window, toQColor(chosen));
        RTxt1->setPalette(palette);
        crawlBackColor_ = chosen;
        saveSetting(QStringLiteral("BackColor"), QString::number(chosen));
    } else if (which == 1) {
        crawlTextColor_ = chosen;
        QPalette palette = RTxt1->palette();
        palette.setColor(QPalette::Text, toQColor(chosen));
        RTxt1->setPalette(palette);
        QTextCursor all(RTxt1->document());
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setForeground(toQColor(chosen));
        all.mergeCharFormat(format);
        RTxt1->setTextColor(toQColor(chosen));
        // The text colour is saved only after the dialog. Without it this method runs at each
        // keystroke, merely to restore a colour that is already known.
        if (!noDialog)
            saveSetting(QStringLiteral("TextColor"), QString::number(chosen));
    }
}

void frmCrawlEditor::Toolbar2_ButtonClick(const QString& key)
{
    if (key == QLatin1String("TextColor"))
        SetCrawlColor(1, crawlTextColor_);
}

void frmCrawlEditor::Toolbar5_ButtonClick(const QString& key)
{
    if (key == QLatin1String("BackgroundColor"))
        SetCrawlColor(2, crawlBackColor_);
}

// The timing lists and sliders from the settings.
void frmCrawlEditor::FillCrawlParameterLists()
{
    // The lists are suggestions: the boxes are editable, so a stored rate of 40 still appears
    // although the list ends at 15.
    for (int i = 1; i <= 15; ++i)
        cmbRate->addItem(QString::number(i));
    cmbRate->setCurrentText(QString::number(options_.rate));
    for (int i = 0; i <= 30; ++i)
        cmbRepeat->addItem(QString::number(i));
    cmbRepeat->setCurrentText(QString::number(options_.repeat));
    for (int i = 0; i <= 30; ++i)
        cmbPause->addItem(QString::number(i));
    cmbPause->setCurrentText(QString::number(options_.pause));
    sldTextTrans->setValue(options_.textTransparency);
    sldBackTrans->setValue(options_.backTransparency);
}

void frmCrawlEditor::ApplyDefaultFontAndColors()
{
    cmbFontName->setCurrentIndex(0);
    applyPreviewFont(cmbFontName->currentText(), leadingNumber(cmbFontSize->currentText()));
    SetCrawlColor(2, options_.backColor, true);
    SetCrawlColor(1, options_.textColor, true);
}

void frmCrawlEditor::RestoreLogoOptions()
{
    chkCreateOvl->setChecked(options_.createOvl);
    chkFadeIn->setChecked(options_.fadeIn);
}

// Preview.

void frmCrawlEditor::PreparePreview()
{
    twipsPerPixel_ = forms::kTwipsPerPixel;
    previewScale_ = 1;
    previewHeight_ = 0;
    // The box grows to its scroll range; the range of a box that keeps overflowing ends the
    // fitting after a few rounds.
    for (int round = 0; round < kFitRounds; ++round) {
        const int maximum = RTxt1->horizontalScrollBar()->maximum();
        if (maximum == 0)
            break;
        previewHeight_ = maximum * twipsPerPixel_;
        motion_.height = previewHeight_;
        placePreview();
    }
    // Applies when the text did not overflow: the height measured so far is used, or that of the
    // box itself if nothing has been measured yet.
    if (previewHeight_ == 0)
        previewHeight_ = int(motion_.height != 0 ? motion_.height : forms::pixelsToTwips(RTxt1->height()));
    // Until there is text the box waits hidden beyond the right edge, wherever that moves.
    RTxt1->setVisible(!txtEnterData->toPlainText().trimmed().isEmpty());
    // The container's full width as left edge puts the box just outside on the right.
    motion_.left = containerWidth();
    placePreview();
}

// Measures the shown text and sets the size of the moving box. Without text the word "Hello" is
// measured, so the box has a usable size before anything is typed.
void frmCrawlEditor::SizePreview()
{
    QString sample = RTxt1->toPlainText();
    if (sample.isEmpty())
        sample = QStringLiteral("Hello");
    const QString name = cmbFontName->currentText();
    if (!name.isEmpty())
        measureFont_ = previewFont(name, 0);
    // A size box without a number leaves the box's font as it was; measure with that.
    const double size = leadingNumber(cmbFontSize->currentText());
    measureFont_.setPointSizeF(size > 0 ? std::min(size, 1000.0) : RTxt1->font().pointSizeF());
    PicContainer->setFont(measureFont_);

    // Lines as the text box shows them; a last line break adds no line.
    QStringList lines = sample.split(QLatin1Char('\n'));
    // "A", a break, "B" and a last break split into three parts with the last one empty; dropping
    // it leaves the two lines the box shows.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    const QFontMetricsF metrics(measureFont_);
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The widest line sets the width, with 16 twips of slack against clipping. The height is the
    // line spacing times the number of lines: three lines of 20 pixels give 60, converted to
    // twips.
    motion_.width = forms::pixelsToTwips(widest) + 16;
    motion_.height = forms::pixelsToTwips(metrics.lineSpacing() * double(lines.size()));
    motion_.top = roundHalfEven(containerHeight() / 2 - motion_.height / 2);
    placePreview();
}

void frmCrawlEditor::StoreRate()
{
    const double r = std::clamp(vb::RoundHalfEven(leadingNumber(cmbRate->currentText())), 0.0, 65535.0);
    // High byte first: a rate of 300 becomes {1, 44}, since 300 = 1 * 256 + 44. The clamp to 65535
    // keeps both parts within a byte.
    rateBytes_ = {uint8_t(int(r) / 256), uint8_t(int(r) % 256)};
    // Sets the tick length but passes on the present on or off state, so changing the rate does
    // not start a stopped preview.
    if (!txtEnterData->document()->isEmpty())
        setTimer1(timer1Enabled_, kPreviewIntervalMs);
}

void frmCrawlEditor::step()
{
    // Timer1 keeps running during a pause; its ticks are simply skipped, so the movement resumes
    // without restarting it.
    if (tPause->isActive())
        return;
    int rate = 0;
    try {
        // When CInt raises, as VB's does above 32767, the tick goes on with a rate of 0.
        rate = vb::CInt(leadingNumber(cmbRate->currentText()));
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerCrawls) << "frmCrawlEditor::step: vb::CInt failed:" << e.what();
    }
    // Everything the movement depends on is copied at each tick, so a change of direction,
    // standard, rate or container size takes effect at the next step.
    motion_.direction = direction_;
    motion_.standard = crawlStandard_;
    motion_.rate = rate;
    motion_.pauseSeconds = pauseBytes_[1];
    motion_.intervalMs = timer1Interval_;
    motion_.previewScale = previewScale_;
    motion_.containerWidth = containerWidth();
    motion_.containerHeight = containerHeight();
    // A true result means that a pause is due. tPause then runs for that time, and tPause_Timer
    // tells motion_ that it is over.
    if (motion_.step())
        tPause->start(motion_.PauseMs());
    placePreview();
}

void frmCrawlEditor::tPause_Timer()
{
    tPause->stop();
    motion_.EndPause();
}

// Text entry.

QString frmCrawlEditor::EntryText() const
{
    // The box separates lines with a single line feed, while the text handed out uses carriage
    // return and line feed. setEntryText turns the pairs back, so a text survives the round trip.
    QString text = txtEnterData->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void frmCrawlEditor::setEntryText(const QString& text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtEnterData->setPlainText(plain);
}

void frmCrawlEditor::txtEnterData_Change()
{
    // Replacing the preview text can lose its character formatting, so the colour is noted first
    // and applied to the new text, which is then measured.
    const uint32_t c = crawlTextColor_;
    RTxt1->setPlainText(PreviewText(txtEnterData->toPlainText(), direction_));
    SetCrawlColor(1, c, true);
    SizePreview();
    // Comes before the timer is switched on, because it puts the tick length into timer1Interval_
    // that the call below passes on.
    StoreRate();
    // Text made only of spaces or breaks counts as none: the preview is hidden, moved back beyond
    // the right edge and its timer stopped, so the next text enters from outside.
    if (!txtEnterData->toPlainText().trimmed().isEmpty()) {
        RTxt1->show();
        setTimer1(true, timer1Interval_);
    } else {
        RTxt1->hide();
        motion_.left = containerWidth();
        placePreview();
        setTimer1(false, timer1Interval_);
    }
}

void frmCrawlEditor::Toolbar6_ButtonClick(const QString& key)
{
    // Compared in capitals. An unknown key leaves the direction as it was and merely applies it
    // again.
    const QString k = key.toUpper();
    if (k == QLatin1String("LTR"))
        direction_ = 1;
    else if (k == QLatin1String("RTL"))
        direction_ = 2;
    else if (k == QLatin1String("TTB"))
        direction_ = 3;
    else if (k == QLatin1String("BTT"))
        direction_ = 4;
    ApplyDirection();
}

void frmCrawlEditor::ShowDirection()
{
    // The order matches the direction codes 1 to 4, so code 3 finds "TTB" at index 2. The toolbar
    // buttons carry these strings as object names.
    static const char* const keys[] = {"LTR", "RTL", "TTB", "BTT"};
    if (direction_ >= 1 && direction_ <= 4) {
        if (auto* action = Toolbar6->findChild<QAction*>(QString::fromLatin1(keys[direction_ - 1])))
            action->setChecked(true);
    }
    // Needed here because checking the button by code does not run Toolbar6_ButtonClick.
    ApplyDirection();
}

void frmCrawlEditor::ApplyDirection()
{
    if (direction_ < 1 || direction_ > 4)
        return;
    // Only direction 2 mirrors the text boxes; the two vertical directions are laid out like left
    // to right.
    const bool rtl = direction_ == 2;
    // The text option is a copy, so it has to be set on the document again to take effect. The
    // entry box gets both reading direction and alignment, the preview only the alignment.
    QTextOption entry = txtEnterData->document()->defaultTextOption();
    entry.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    entry.setAlignment(rtl ? Qt::AlignRight : Qt::AlignLeft);
    txtEnterData->document()->setDefaultTextOption(entry);
    txtEnterData->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    QTextOption preview = RTxt1->document()->defaultTextOption();
    preview.setAlignment(rtl ? Qt::AlignRight : Qt::AlignLeft);
    RTxt1->document()->setDefaultTextOption(preview);
}

// Clipboard commands: the user's own copy and paste. Paste replaces the whole text.

void frmCrawlEditor::CopyText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Qt marks line breaks in selected text with a paragraph separator character, which other
    // programs may not show as a break. With nothing selected the clipboard ends up with empty
    // text.
    clipboard->setText(txtEnterData->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

void frmCrawlEditor::CutText()
{
    QTextCursor cursor = txtEnterData->textCursor();
    QGuiApplication::clipboard()->setText(cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    // The cursor is a copy, but removing its selection edits the document itself and can be
    // undone. Setting it back moves the visible cursor to where the text was.
    cursor.removeSelectedText();
    txtEnterData->setTextCursor(cursor);
}

void frmCrawlEditor::PasteText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Clipboard content without text, such as a picture, leaves the entry as it is. Replacing the
    // text fires textChanged, so the preview follows by itself.
    if (data && data->hasText())
        txtEnterData->setPlainText(data->text());
}
