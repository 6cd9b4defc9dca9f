/*
 * Builds the insert and delete dialog, keeps its two text boxes in step with their spin boxes and
 * hands the resulting request to the apply callback. open sets the mode controls first and the
 * numbers after them, because the change handlers read the mode back from those controls. Each
 * text box feeds its spin box and is rewritten from it; the loop ends because a spin box signals
 * only a real change. request reads the spin boxes, whatever the text boxes show at that moment.
 */
#include "studio/animation/frmInsDel.h"

#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/vb/Vb.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

namespace {

const QString kSegments = QStringLiteral("Segment(s)");
const QString kFrames = QStringLiteral("Frame(s)");

// Places a control at its designed position, given in twips.
template <class W>
W* place(W* w, const char* name, int left, int top, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    // Fifteen twips make one pixel here, so a width of 975 becomes 65; any remainder is dropped.
    w->setGeometry(left / 15, top / 15, width / 15, height / 15);
    return w;
}

QString plain(int value)
{
    return QString::number(value);
}

} // namespace

frmInsDel::frmInsDel(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmInsDel"));
    setWindowTitle(QStringLiteral("Insert/Delete"));
    setFixedSize(3165 / 15, 2145 / 15);
    lInsDel = place(new QLabel(QStringLiteral("Insert/Delete"), this), "lInsDel", 240, 240, 975, 255);
    tReq = place(new QLineEdit(this), "tReq", 960, 120, 585, 375);
    udReq = place(new QSpinBox(this), "udReq", 1560, 120, 195, 375);
    lSegFrame = place(new QLabel(QStringLiteral("Segment/Frame"), this), "lSegFrame", 1920, 240, 1140, 195);
    oBefore = place(new QRadioButton(QStringLiteral("Before"), this), "oBefore", 240, 720, 1215, 255);
    oAfter = place(new QRadioButton(QStringLiteral("After"), this), "oAfter", 240, 960, 1095, 375);
    cThrough = place(new QCheckBox(QStringLiteral("Through to Frame/Segment"), this), "cThrough", 255, 615, 1230, 825);
    lSegFrameInc = place(new QLabel(QStringLiteral("Segment/Frame"), this), "lSegFrameInc", 1680, 600, 1140, 195);
    tVar = place(new QLineEdit(this), "tVar", 1680, 840, 540, 375);
    upVar = place(new QSpinBox(this), "upVar", 2220, 825, 195, 375);
    btnOK = place(new QPushButton(QStringLiteral("OK"), this), "btnOK", 360, 1560, 1095, 375);
    btnCancel = place(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel", 1800, 1560, 1095, 375);
    for (QSpinBox* s : {udReq, upVar})
        s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setTabOrder(oBefore, oAfter);
    setTabOrder(oAfter, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, tVar);
    setTabOrder(tVar, upVar);
    setTabOrder(upVar, tReq);
    setTabOrder(tReq, udReq);
    setTabOrder(udReq, cThrough);

    connect(tReq, &QLineEdit::textChanged, this, [this] { tReq_Change(); });
    connect(tVar, &QLineEdit::textChanged, this, [this] { tVar_Change(); });
    connect(udReq, &QSpinBox::valueChanged, this, [this] { udReq_Change(); });
    connect(upVar, &QSpinBox::valueChanged, this, [this] { upVar_Change(); });
    // setChecked does not emit clicked, so the reset of cThrough in open does not run updControls.
    connect(cThrough, &QCheckBox::clicked, this, [this] { updControls(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
}

bool frmInsDel::deleteMode() const
{
    // isHidden reports the control's own flag. isVisible would also be false while the whole
    // dialog is hidden, which is the state in which open sets the numbers and the handlers ask for
    // the mode.
    return !cThrough->isHidden();
}

bool frmInsDel::segmentMode() const
{
    return lSegFrame->text() == kSegments;
}

InsDelRequest frmInsDel::request() const
{
    InsDelRequest r;
    r.remove = deleteMode();
    r.segments = segmentMode();
    r.first = udReq->value();
    r.second = upVar->value();
    r.through = cThrough->isChecked();
    r.before = oBefore->isChecked();
    return r;
}

void frmInsDel::open(const InsDelSetup& setup)
{
    hide();
    setWindowTitle(setup.caption);
    // Has to precede the numbers below: udReq_Change and upVar_Change ask deleteMode, which reads
    // this control.
    cThrough->setVisible(setup.remove);
    cThrough->setChecked(false);
    if (setup.remove)
        cThrough->setText(setup.throughCaption);
    lInsDel->setText(setup.verb);
    lSegFrame->setText(setup.object);
    lSegFrameInc->setText(setup.reference);
    oAfter->setVisible(!setup.remove);
    oBefore->setVisible(!setup.remove);
    if (!setup.remove) {
        oAfter->setChecked(true);
        oBefore->setChecked(false);
    }
    tVar->setEnabled(!setup.remove);
    upVar->setEnabled(!setup.remove);
    // Ranges first, so that the values land inside them; the change rules run as the values are set.
    udReq->setRange(setup.reqMinimum, setup.reqMaximum);
    udReq->setValue(setup.reqValue);
    tReq->setText(vb::Str(udReq->value()));
    // Also resets the minimum that udReq_Change may have raised, during an earlier delete or a few
    // lines up.
    upVar->setRange(setup.varMinimum, setup.varMaximum);
    upVar->setValue(setup.varValue);
    tVar->setText(vb::Str(upVar->value()));
    // In the middle of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        forms::centreFrameOn(*this, screen->geometry());
    show();
}

void frmInsDel::updControls()
{
    if (cThrough->isChecked()) {
        tVar->setEnabled(true);
        // A range starts as the first item alone, and the user extends it from there.
        upVar->setValue(udReq->value());
        upVar->setEnabled(true);
    } else {
        tVar->setEnabled(false);
        upVar->setEnabled(false);
    }
}

void frmInsDel::tReq_Change()
{
    double x = vb::Val(tReq->text());
    // Blank text or a number outside 1 to 255 counts as 1, and the rest is cut to the maximum:
    // with a maximum of 40, 100 gives 40 but 300 gives 1.
    if (x < 1 || x > 255)
        x = 1;
    if (x > udReq->maximum())
        x = udReq->maximum();
    // If this changes udReq, udReq_Change corrects the text. If not, the text stays: a box emptied
    // while udReq stands at 1 remains empty.
    udReq->setValue(int(vb::RoundHalfEven(x)));
}

void frmInsDel::tVar_Change()
{
    const double x = vb::Val(tVar->text());
    // Text out of range is ignored and upVar keeps its value. In delete mode the minimum may be
    // above 1, and setValue then lifts a smaller number to it.
    if (x >= 1 && x <= upVar->maximum())
        upVar->setValue(int(vb::RoundHalfEven(x)));
}

void frmInsDel::udReq_Change()
{
    if (deleteMode()) {
        // Keeps the end of the range from falling before its start. With an end of 8, a start of 5
        // makes 5 the minimum; a jump on to 9 pulls the end to 9, if its maximum allows, and
        // leaves the minimum at 5.
        if (upVar->value() < udReq->value())
            upVar->setValue(udReq->value());
        else
            upVar->setMinimum(udReq->value());
        tVar->setText(plain(upVar->value()));
    }
    if (vb::Val(tReq->text()) != udReq->value())
        tReq->setText(plain(udReq->value()));
}

void frmInsDel::upVar_Change()
{
    // Needed because udReq_Change can leave the minimum below the start: in that example, stepping
    // the end from 9 down to 8 puts it back to 9.
    if (deleteMode() && upVar->value() < udReq->value())
        upVar->setValue(udReq->value());
    if (vb::Val(tVar->text()) != upVar->value())
        tVar->setText(plain(upVar->value()));
}

void frmInsDel::btnOK_Click()
{
    const QString object = lSegFrame->text();
    // An object text that is neither of the two closes the dialog without applying anything.
    if (object != kSegments && object != kFrames) {
        close(true);
        return;
    }
    if (apply) {
        if (const std::optional<QString> refusal = apply(request())) {
            if (message)
                message(*refusal);
            else
                forms::MsgBox(*refusal, forms::vbOKOnly);
            return; // the dialog stays for another try
        }
    }
    close(true);
}

void frmInsDel::btnCancel_Click()
{
    close(true);
}

void frmInsDel::close(bool raise)
{
    if (raise && raiseMain)
        raiseMain();
    // Hidden, not destroyed, so the controls and callbacks remain for the next open.
    hide();
}
