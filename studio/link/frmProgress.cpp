/*
 * Shows how far a long job has come, in a fixed-size dialog that other code drives through setter
 * calls. Maximum and value are stored as doubles, and a change to either redraws the bar from
 * their ratio, so they may arrive in either order. The texts are set separately and are not
 * derived from the bar. Each show event centres the window again and places the ticks, and a click
 * on Cancel goes to the handler the driver supplied.
 */
#include "studio/link/frmProgress.h"

#include "platform/forms/WindowPlacement.h"

#include <algorithm>

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace unitlink {

namespace {
constexpr int BarSteps = 1000;
}

frmProgress::frmProgress(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Progress (Please Wait)"));
    setModal(false);
    setFixedSize(360, 150);

    pLabel = new QLabel(QStringLiteral("Loading"), this);
    pLabel->setObjectName(QStringLiteral("pLabel"));
    pLabel->setGeometry(16, 10, 328, 20);

    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setRange(0, BarSteps);
    pBar->setValue(0);
    pBar->setTextVisible(false);
    pBar->setGeometry(16, 36, 328, 20);

    for (size_t i = 0; i < Line1.size(); ++i) {
        Line1[i] = new QFrame(this);
        Line1[i]->setObjectName(QStringLiteral("Line1_%1").arg(i));
        Line1[i]->setFrameShape(QFrame::VLine);
        Line1[i]->setFrameShadow(QFrame::Plain);
    }

    pLabel2 = new QLabel(QStringLiteral("%"), this);
    pLabel2->setObjectName(QStringLiteral("pLabel2"));
    pLabel2->setGeometry(16, 84, 80, 20);

    pLabel3 = new QLabel(QStringLiteral("of"), this);
    pLabel3->setObjectName(QStringLiteral("pLabel3"));
    pLabel3->setGeometry(120, 84, 120, 20);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(264, 112, 80, 26);
    connect(btnCancel, &QPushButton::clicked, this, &frmProgress::btnCancel_Click);

    placeTicks();
}

// Works from the bar's geometry, so the bar must exist first. With the bar at left 16 and width
// 328, the first tick lands at 16 + 32 = 48 and the ninth at 16 + 295 = 311, just below the bar.
void frmProgress::placeTicks()
{
    const QRect bar = pBar->geometry();
    for (int i = 0; i < 9; ++i) {
        const int x = bar.left() + bar.width() * (i + 1) * 10 / 100;
        Line1[size_t(i)]->setGeometry(x, bar.top() + bar.height(), 1, bar.height());
    }
}

void frmProgress::Form_Activate()
{
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        forms::centreFrameOn(*this, screen->geometry());
    placeTicks();
}

void frmProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmProgress::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeTicks();
}

void frmProgress::btnCancel_Click()
{
    // An empty std::function throws when called, so without a handler the click does nothing. The
    // window stays open either way.
    if (cancel_)
        cancel_();
}

void frmProgress::setMaximum(double maximum)
{
    // The stored value is kept: at value 50, raising the maximum from 100 to 200 moves the bar
    // from 500 back to 250.
    maximum_ = maximum;
    showBar();
}

void frmProgress::setValue(double value)
{
    value_ = value;
    showBar();
}

void frmProgress::showBar()
{
    // A zero or negative maximum gives an empty bar instead of a division by zero. Value 1 of 3
    // gives step 333, as the cast truncates.
    const double ratio = maximum_ > 0 ? std::clamp(value_ / maximum_, 0.0, 1.0) : 0.0;
    pBar->setValue(static_cast<int>(ratio * BarSteps));
}

void frmProgress::SetBarMaximum(int maximum)
{
    setMaximum(maximum);
}
void frmProgress::SetBarValue(int value)
{
    setValue(value);
}
void frmProgress::SetActivityText(const QString& text)
{
    pLabel->setText(text);
}

void frmProgress::SetPercentText(const QString& text)
{
    pLabel2->setText(text);
    pLabel2->show();
}

void frmProgress::SetPackText(const QString& text)
{
    pLabel3->setText(text);
    pLabel3->show();
}

void frmProgress::SetCancelVisible(bool visible)
{
    btnCancel->setVisible(visible);
}

void frmProgress::ShowProgress()
{
    show();
    raise();
    // Paints at once, without waiting for the event loop, which a busy caller may not reach soon.
    repaint();
}

void frmProgress::HideProgress()
{
    hide();
}

} // namespace unitlink
