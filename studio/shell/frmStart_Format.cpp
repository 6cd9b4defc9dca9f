// The main window as host of the formatting commands: the format button, the
// drop-shadow switch and the animation page's resource buttons, and the
// controls they and the output preview work on.
#include "studio/clocks/TextElements.h"
#include "studio/shell/frmStart_Areas.h"

#include "common/HandlerGuard.h"
#include "studio/logofile/frmEffects.h"
#include "studio/shell/AppInfo.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmCheckList.h"

#include "platform/forms/DoEvents.h"
#include "platform/forms/Twips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kComboButton = 10; // "Combo" of Toolbar1(1)

// A plain widget does not paint its Window colour unless auto-fill is on, so both settings are
// needed. The palette is changed as a copy and then set back, which keeps its other colours.
void setBackground(QWidget* widget, const QColor& colour)
{
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
}

QColor colourOf(gdi::ColorRef c)
{
    return QColor(gdi::redOf(c), gdi::greenOf(c), gdi::blueOf(c));
}

// Every kind other than Key selects the logo list.
QComboBox* resourceList(const frmStart& w, formatting::ResourceKind kind)
{
    return kind == formatting::ResourceKind::Key ? w.cKeyList : w.cLogoList;
}

} // namespace

// --- FormattingHost ---

int frmStartFormattingHost::sGrabHandValue(int index) const
{
    // An index outside the boxes reads as not ticked, so the caller needs no range check.
    if (index < 0 || index >= int(w.sGrabHand.size()))
        return 0;
    return w.sGrabHand[size_t(index)]->isChecked() ? 1 : 0;
}

void frmStartFormattingHost::setStatus(const QString& text, int image)
{
    // The text and the picture go to different panels, 3 and 2, and one refresh after both brings
    // them up together.
    w.sbStatus->setPanelText(3, text);
    w.sbStatus->setPanelPicture(2, image);
    w.sbStatus->Refresh();
}

void frmStartFormattingHost::refreshWindow()
{
    // Only schedules a repaint, which Qt carries out when events are next processed. A command
    // that wants the change seen while it is still running has to let events through.
    w.update();
}
void frmStartFormattingHost::doEvents()
{
    forms::DoEvents();
}

void frmStartFormattingHost::BuildKeyPicture()
{
    // An all-black key of the imported picture's size, shown in the key panes.
    w.pictures().MakeMaskBitmaps(QStringLiteral("Full"), true);
}

void frmStartFormattingHost::CopyToDib()
{
    w.pictures().CopyToDib();
}

void frmStartFormattingHost::markKeyFillView()
{
    // The three view menus are set one by one so that exactly one of them stays ticked, and the
    // matching tool bar button is pressed with them.
    w.mnuKeyFill->setChecked(true);
    w.mnuFillOnly->setChecked(false);
    w.mnuKeyOnly->setChecked(false);
    w.Toolbar1[1]->setValue(kComboButton, true);
}

// At 15 twips to a pixel, a width of 300 becomes 20 pixels. Width and height are held at 0 or
// more, so -30 gives 0 and not -2, while left and top may be negative and move the marker past the
// preview's edge.
void frmStartFormattingHost::setSABitmap(double left, double top, double width, double height)
{
    // Twips of the output preview.
    w.SABitmap->setGeometry(forms::twipsToPixels(left), forms::twipsToPixels(top),
                            std::max(0, forms::twipsToPixels(width)), std::max(0, forms::twipsToPixels(height)));
}

void frmStartFormattingHost::enableFormattedMenus()
{
    for (QAction* a : {w.mnuInvKey, w.mnuFillOnly, w.mnuKeyOnly, w.mnuKeyFill, w.mnuUndoForm})
        a->setEnabled(true);
}

void frmStartFormattingHost::SetKeyFillAsPict()
{
    w.SetKeyFillAsPict();
}
void frmStartFormattingHost::setCheckListItem(int index, int value)
{
    w.checkList().setValue(index, value);
}

void frmStartFormattingHost::PlaceFormattedTextElements()
{
    // The TextElements object lasts for this one call; it works on the window's StudioState and
    // draws through the window as its host.
    TextElements(w.state(), w).RenderFormattedText();
}

void frmStartFormattingHost::setSoftKeyMenusEnabled(bool enabled)
{
    w.mnuSoftKey->setEnabled(enabled);
    w.mnuKeyAndColor->setEnabled(enabled);
}

QString frmStartFormattingHost::CD1FileName() const
{
    return w.CD1.fileName();
}

formatting::EffectSliders frmStartFormattingHost::effectSliders()
{
    const EffectSliderPositions p = frmEffects::instance(w.windows, &w).positions();
    // The values are matched by position, so their order here must follow the order of the fields
    // in EffectSliders.
    return {p.FadeIn, p.FadeOut, p.Hold, p.MaxIntens};
}

std::array<bool, 4> frmStartFormattingHost::gpiTicks() const
{
    // All ticks start as false, and a menu entry that was not created keeps that value and is not
    // dereferenced.
    std::array<bool, 4> ticks{};
    for (size_t i = 0; i < ticks.size(); ++i)
        ticks[i] = w.mnuGPIA[i] && w.mnuGPIA[i]->isChecked();
    return ticks;
}

std::array<bool, 10> frmStartFormattingHost::quickSelectTicks() const
{
    std::array<bool, 10> ticks{};
    for (size_t i = 0; i < ticks.size(); ++i)
        ticks[i] = w.mnuQS[i] && w.mnuQS[i]->isChecked();
    return ticks;
}

int frmStartFormattingHost::cDropShadValue() const
{
    return w.cDropShad->isChecked() ? 1 : 0;
}

void frmStartFormattingHost::applyDropShadow(const formatting::DropShadowState& state)
{
    // The labels stand in the order red, green, blue and are paired by index with state.labels, so
    // both sides must keep that order.
    const std::array<QLabel*, 3> labels{w.lDSR, w.lDSG, w.lDSB};
    for (size_t i = 0; i < labels.size(); ++i) {
        const formatting::DropShadowLabel& l = state.labels[i];
        labels[i]->setEnabled(l.enabled);
        // Colour and caption are optional. Where one is absent, the label keeps what it shows now,
        // while its enabled state is always updated.
        if (l.foreColor) {
            QPalette p = labels[i]->palette();
            p.setColor(QPalette::WindowText, colourOf(*l.foreColor));
            labels[i]->setPalette(p);
        }
        if (l.caption)
            labels[i]->setText(*l.caption);
    }
    w.cGrad->setEnabled(state.gradientEnabled);
    setBackground(w.Shape2, colourOf(state.swatch));
    w.mnuSetDrop->setEnabled(state.menuEnabled);
}

int frmStartFormattingHost::listIndex(formatting::ResourceKind kind) const
{
    // Qt gives -1 when the list has no current entry, for example when it is empty.
    return resourceList(w, kind)->currentIndex();
}

void frmStartFormattingHost::removeListItem(formatting::ResourceKind kind, int index)
{
    // Qt ignores an index outside the list. Removing the current entry makes the box pick another
    // one, so a particular selection has to be set afterwards through setListIndex.
    resourceList(w, kind)->removeItem(index);
}

void frmStartFormattingHost::setListIndex(formatting::ResourceKind kind, int index)
{
    resourceList(w, kind)->setCurrentIndex(index);
}

// --- the window's side ---

formatting::FormattingHost& frmStart::formattingHost()
{
    // Host and commands exist from the first line of wireFormatting onwards; neither accessor may
    // be used before that.
    return format_->host;
}
formatting::FormatCommands& frmStart::formatCommands()
{
    return format_->commands;
}

void frmStart::cbTrim_Click()
{
    format_->commands.cbTrim_Click();
}
void frmStart::cDropShad_Click()
{
    format_->commands.cDropShad_Click();
}
void frmStart::bDelKey_Click()
{
    format_->commands.bDelKey_Click();
}
void frmStart::bDelLogo_Click()
{
    format_->commands.bDelLogo_Click();
}

// Expects the pages, the key frame, the picture area and the controls it connects to exist
// already. It is meant to run once per window, as a second run would add another set of widgets
// and connect the buttons twice.
void frmStart::wireFormatting()
{
    // Comes before the connections at the end, because the click handlers go straight through
    // format_ without checking it.
    format_ = std::make_unique<FormatArea>(*this);

    // The drop-shadow group beside the mask colour labels of the key frame:
    // hidden and disabled as designed, the swatch grey.
    {
        const char* names[] = {"lDSR", "lDSG", "lDSB"};
        const char* captions[] = {"Red = 0", "Green = 0", "Blue = 0"};
        std::array<QLabel*, 3> labels{};
        for (size_t i = 0; i < labels.size(); ++i) {
            labels[i] = new QLabel(QLatin1String(captions[i]), fKey);
            labels[i]->setObjectName(QLatin1String(names[i]));
        }
        lDSR = labels[0];
        lDSG = labels[1];
        lDSB = labels[2];
        Shape2 = new QFrame(fKey);
        Shape2->setObjectName(QStringLiteral("Shape2"));
        Shape2->setFrameShape(QFrame::Box);
        Shape2->setFixedSize(20, 20);
        // The labels take rows 2 to 4 of column 2 and the swatch takes row 1 above them. If the
        // frame has no grid layout, the widgets still exist as its children but are not arranged.
        if (auto* grid = qobject_cast<QGridLayout*>(fKey->layout())) {
            for (size_t i = 0; i < labels.size(); ++i)
                grid->addWidget(labels[i], 2 + int(i), 2);
            grid->addWidget(Shape2, 1, 2);
        }
    }
    // The list type is spelled out because the pointers are of different widget classes and could
    // not be deduced as one type.
    for (QWidget* c : std::initializer_list<QWidget*>{cDropShad, cGrad, lDSR, lDSG, lDSB}) {
        c->setEnabled(false);
        c->hide();
    }
    Shape2->hide();
    setBackground(Shape2, QColor(191, 191, 191));
    mnuSetDrop->setEnabled(false);

    // The animation page's resource buttons, under the two lists.
    bDelLogo = new QPushButton(QStringLiteral("Logo"), fdisplay[1]);
    bDelLogo->setObjectName(QStringLiteral("bDelLogo"));
    bDelLogo->setToolTip(QStringLiteral("Unload Fill Resource"));
    bDelKey = new QPushButton(QStringLiteral("Key"), fdisplay[1]);
    bDelKey->setObjectName(QStringLiteral("bDelKey"));
    bDelKey->setToolTip(QStringLiteral("Unload Key Resource"));
    if (auto* grid = qobject_cast<QGridLayout*>(fdisplay[1]->layout())) {
        auto* row = new QHBoxLayout;
        row->addWidget(bDelLogo);
        row->addWidget(bDelKey);
        grid->addLayout(row, 2, 1);
    }

    // The output preview of the File Utilities page: the frame of a standard
    // in Picture6 with its six segment lines, the logo rectangle pLogo and the
    // formatted logo's marker. Sizes are the design's twips at 15 to a pixel.
    auto* positioning = fdisplay[0]->findChild<QGroupBox*>(QStringLiteral("fPositioning"));
    QLayout* positioningLayout = positioning ? positioning->layout() : nullptr;
    // If the group box is not found, the preview becomes a child of the page itself, so the
    // pointers set below are valid either way.
    Picture6 = new QFrame(positioning ? static_cast<QWidget*>(positioning) : fdisplay[0]);
    Picture6->setObjectName(QStringLiteral("Picture6"));
    // 3870 by 2220 twips give 258 by 148 pixels. The preview inside is 256 by 146, which leaves
    // two pixels over in each direction.
    Picture6->setFixedSize(forms::twipsToPixels(3870), forms::twipsToPixels(2220));
    pPreview = new QLabel(Picture6);
    pPreview->setObjectName(QStringLiteral("pPreview"));
    pPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackground(pPreview, QColor(64, 64, 64));
    pPreview->setGeometry(0, 0, forms::twipsToPixels(3840), forms::twipsToPixels(2190));
    // The logo rectangle must leave the layout before it gets fixed coordinates inside the
    // preview, since a layout would go on moving it. The frame takes its place there.
    if (positioningLayout) {
        positioningLayout->removeWidget(pLogo);
        positioningLayout->addWidget(Picture6);
    }
    // Qt hides a widget when it gets a new parent, so the wanted state is read beforehand and
    // applied again at the end. isVisibleTo answers correctly even while the window itself is not
    // on screen yet.
    const bool logoShown = pLogo->isVisibleTo(pLogo->parentWidget());
    pLogo->setParent(pPreview);
    pLogo->setMinimumSize(0, 0);
    pLogo->setFrameShape(QFrame::NoFrame);
    setBackground(pLogo, QColor(255, 0, 0));
    pLogo->setGeometry(forms::twipsToPixels(270), forms::twipsToPixels(120), forms::twipsToPixels(1335),
                       forms::twipsToPixels(780));
    pLogo->setVisible(logoShown);
    // Positions are in twips. The middle column at 1920 falls on pixel 128 of 256 and the outer
    // two lie 1024 to either side; the rows divide a height of 2160 into quarters.
    const double columns[] = {896, 1920, 2944};
    const double rows[] = {540, 1080, 1620};
    for (size_t i = 0; i < vpLine.size(); ++i) {
        auto* line = new QFrame(pPreview);
        line->setObjectName(QStringLiteral("vpLine%1").arg(i));
        setBackground(line, QColor(160, 160, 160));
        if (i < 3)
            line->setGeometry(forms::twipsToPixels(columns[i]), 0, 1, forms::twipsToPixels(2160));
        else
            line->setGeometry(0, forms::twipsToPixels(rows[i - 3]), forms::twipsToPixels(3840), 1);
        vpLine[i] = line;
    }
    // Created after the logo rectangle and the lines, so it is stacked above them. Mouse events
    // pass through it to whatever lies beneath.
    SABitmap = new QFrame(pPreview);
    SABitmap->setObjectName(QStringLiteral("SABitmap"));
    SABitmap->setFrameShape(QFrame::Box);
    SABitmap->setAttribute(Qt::WA_TransparentForMouseEvents);
    {
        QPalette p = SABitmap->palette();
        // A box frame is drawn in the WindowText colour, so this makes the outline yellow. The
        // inside stays clear because no background fill is switched on.
        p.setColor(QPalette::WindowText, QColor(255, 255, 0));
        SABitmap->setPalette(p);
    }
    // Has no size, and so shows nothing, until setSABitmap gives it one.
    SABitmap->setGeometry(0, 0, 0, 0);

    // The filters' progress line over the work view, hidden until a filter runs.
    pScanLine = new forms::PictureBox(Picture1);
    pScanLine->setObjectName(QStringLiteral("pScanLine"));
    // The filters reach this surface through pScanLine() of the pane hosts and are the ones to
    // show it.
    pScanLine->surface().setVisible(false);
    pScanLine->surface().setBackColor(gdi::rgb(255, 0, 0));
    pScanLine->surface().setWidth(1);
    pScanLine->surface().setHeight(1);

    // Qt does not support exceptions that leave a slot, so the commands run inside guardedHandler.
    connect(cbTrim, &QPushButton::clicked, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { cbTrim_Click(); }); });
    // Uses toggled and not clicked, so the handler also runs when code changes the tick, not just
    // when the user does.
    connect(cDropShad, &QCheckBox::toggled, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { cDropShad_Click(); }); });
    connect(bDelKey, &QPushButton::clicked, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { bDelKey_Click(); }); });
    connect(bDelLogo, &QPushButton::clicked, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { bDelLogo_Click(); }); });
}
