/*
 * Shows the progress of a unit's transfers in a small window that is repainted at a limited rate.
 * clsProgressManager creates a record, the record creates and shows its own window, and the
 * setters store each value before passing it on. The window can be destroyed before its record, so
 * the record checks for it before touching it or the timer it owns, and goes on storing values
 * without it.
 */
#include "manager/units/clsProgress.h"

#include "manager/engine/Actions.h"
#include "platform/forms/WindowPlacement.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace manager {

frmProgress::frmProgress(QWidget* owner) : QWidget(owner ? owner->window() : nullptr, owner ? Qt::Tool : Qt::Window)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("FTP Progress"));
    // Closing the window only hides it, so the record can still write to its labels afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    lblOperation = new QLabel(QStringLiteral("Downloading File:"), this);
    lblFileName = new QLabel(this);
    lblAddressCaption = new QLabel(QStringLiteral("From Address:"), this);
    lblIPAddress = new QLabel(this);
    lblPercent = new QLabel(QStringLiteral("100.00"), this);
    lblDone = new QLabel(QStringLiteral("%  Done"), this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblOperation, 0, 0);
    grid->addWidget(lblFileName, 0, 1);
    grid->addWidget(lblAddressCaption, 1, 0);
    grid->addWidget(lblIPAddress, 1, 1);
    auto* pct = new QHBoxLayout;
    pct->addWidget(lblPercent);
    pct->addWidget(lblDone);
    pct->addStretch();
    grid->addLayout(pct, 2, 0, 1, 2);
    grid->addWidget(ProgressBar, 3, 0, 1, 2);
    setMinimumWidth(320);
}

namespace {

// Each further window a step down and to the right of the last, as far as the area has room.
constexpr int kCascadeStep = 24;
// The offset starts again after eight windows: place 7 is shifted by 168 pixels, place 8 by 0 and
// place 9 by 24.
constexpr int kCascadeSteps = 8;

} // namespace

// The timer is a child of the window and is destroyed with it, so refresh_ may be used only while
// window_ is set.
clsProgress::clsProgress(QWidget* owner, int place) : window_(new frmProgress(owner)), refresh_(new QTimer(window_))
{
    refresh_->setSingleShot(true);
    refresh_->setInterval(kRefreshMs);
    QObject::connect(refresh_, &QTimer::timeout, window_, [this] { showPercent(); });
    if (owner) {
        forms::centreOnOwner(*window_, *owner->window());
        // Down and to the right where the area has room, else up and to the left.
        const int step = (place % kCascadeSteps) * kCascadeStep;
        const QPoint centred = window_->pos();
        window_->move(centred + QPoint(step, step));
        forms::keepInsideWorkArea(*window_);
        // A position other than the one asked for means the work area had no room there, so the
        // step is taken the other way from the centred place. Step 0 has no other way to go.
        if (step > 0 && window_->pos() != centred + QPoint(step, step)) {
            window_->move(centred - QPoint(step, step));
            forms::keepInsideWorkArea(*window_);
        }
    }
    window_->show();
    window_->ProgressBar->setMinimum(0);
    window_->ProgressBar->setMaximum(100);
    window_->ProgressBar->setValue(0);
}

clsProgress::~clsProgress()
{
    if (!window_)
        return;
    // The timer's handler holds this record, while the window and timer live on until the event
    // loop deletes them; stopping and disconnecting first keeps the handler from running on a
    // destroyed record.
    refresh_->stop();
    QObject::disconnect(refresh_, nullptr, window_, nullptr);
    window_->close();
    // Never inside the window's own handler: the event loop deletes it.
    window_->deleteLater();
}

void clsProgress::setOperation(qint32 operation)
{
    operation_ = operation;
    if (!window_)
        return;
    if (operation == ActionUpload) {
        window_->lblOperation->setText(QStringLiteral("Uploading File:"));
        window_->lblAddressCaption->setText(QStringLiteral("To Address:"));
    } else if (operation == ActionDownload) {
        window_->lblOperation->setText(QStringLiteral("Downloading File:"));
        window_->lblAddressCaption->setText(QStringLiteral("From Address:"));
    }
}

// At most seven significant digits and no trailing zeros: 50 gives "50", and a third of 100 gives
// "33.33333".
QString clsProgress::percentText(float percent)
{
    return QString::number(double(percent), 'g', 7);
}

void clsProgress::setPercentDone(float percent)
{
    percentDone_ = percent;
    if (!window_)
        return;
    // The first value, one arriving 100 ms or more after the last repaint, and 100 or above are
    // shown at once. Others wait for the timer, which is not restarted while running, so a steady
    // stream cannot put the repaint off. With values at 0, 30 and 60 ms, the first shows at once
    // and the third at about 130 ms.
    if (!shown_.isValid() || shown_.elapsed() >= kRefreshMs || percent >= 100.0f)
        showPercent();
    else if (!refresh_->isActive())
        refresh_->start();
}

void clsProgress::showPercent()
{
    if (!window_)
        return;
    refresh_->stop();
    shown_.start();
    // The bar takes whole numbers within its range, while the label keeps the value as given: 99.9
    // sets the bar to 99 and the label to "99.9".
    window_->ProgressBar->setValue(qBound(0, int(percentDone_), 100));
    window_->lblPercent->setText(percentText(percentDone_));
}

void clsProgress::setFileName(const QString& name)
{
    fileName_ = name;
    if (window_)
        window_->lblFileName->setText(name);
}

void clsProgress::setIPAddress(const QString& address)
{
    ipAddress_ = address;
    if (window_)
        window_->lblIPAddress->setText(address);
}

clsProgressPtr clsProgresses::Add(clsProgressPtr& record, const QString& key)
{
    return vb::addTaking(items_, record, key);
}

void clsProgressManager::AddNew(const QString& key)
{
    // The count is taken before the record is added, so the first window gets place 0 and opens
    // centred on its owner.
    auto p = std::make_shared<clsProgress>(owner_.data(), Progresses().Count());
    p->setIPAddress(key);
    Progresses().Add(p, key);
}

// Created on first use, also after setProgresses was given null, so callers get a usable
// collection.
clsProgresses& clsProgressManager::Progresses()
{
    if (!progresses_)
        progresses_ = std::make_shared<clsProgresses>();
    return *progresses_;
}

} // namespace manager
