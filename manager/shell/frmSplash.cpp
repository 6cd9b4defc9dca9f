/*
 * Shows a frameless start-up window over a picture drawn in code. The constructor lays out the
 * labels, centres the window and starts the timer. The last tick, a key and a click all end in
 * unload, which closes the window and thereby deletes it. Ticks need a running event loop, so slow
 * start-up work delays them.
 */
#include "manager/shell/frmSplash.h"

#include "manager/shell/AppInfo.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The splash picture: a dark blue field with the maker's stripes.
QPixmap splashPicture(const QSize& size)
{
    QPixmap picture(size);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(12, 34, 84));
    sky.setColorAt(1, QColor(4, 10, 30));
    p.fillRect(picture.rect(), sky);
    p.setPen(Qt::NoPen);
    // Five stripes, 3 pixels high and 6 apart, fade towards the bottom: at height 280 the first
    // lies at y 240 with alpha 90, the last at 264 with alpha 30.
    for (int i = 0; i < 5; ++i) {
        p.setBrush(QColor(255, 140 + 20 * i, 0, 90 - 15 * i));
        p.drawRect(0, size.height() - 40 + 6 * i, size.width(), 3);
    }
    return picture;
}

} // namespace

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Closing deletes the object, so it must be created with new, and a holder needs a pointer
    // that notices the deletion, such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(480, 280);

    // Load.
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(rect());
    Picture1->setPixmap(splashPicture(size()));

    // Created after Picture1 so that it stacks above it. It ends at y 210, clear of the stripes.
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(30, 40, 420, 170);
    auto* column = new QVBoxLayout(Frame1);
    auto label = [this](const QString& name, int points) {
        auto* l = new QLabel(Frame1);
        l->setObjectName(name);
        // White on the picture, through the palette: a style sheet would build a style of its own.
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(palette);
        QFont f = l->font();
        f.setPointSize(points);
        l->setFont(f);
        return l;
    };
    lblProductName = label(QStringLiteral("lblProductName"), 22);
    lblProductName->setText(manager::kAppTitle);
    lblVersion = label(QStringLiteral("lblVersion"), 11);
    lblVersion->setText(QStringLiteral("Release ") + manager::versionText());
    lblCompany = label(QStringLiteral("lblCompany"), 9);
    lblCompany->setText(QStringLiteral("Orvane Broadcast Systems"));
    column->addWidget(lblProductName);
    column->addWidget(lblVersion);
    column->addStretch();
    column->addWidget(lblCompany);

    // With an available area of 1920 by 1040 at the origin, the centres are (959, 519) and (239,
    // 139), so the window goes to (720, 380).
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    tmrSplash = new QTimer(this);
    tmrSplash->setInterval(200);
    connect(tmrSplash, &QTimer::timeout, this, &frmSplash::tmrSplash_Timer);
    ticks_ = 0;
    tmrSplash->start();
}

void frmSplash::tmrSplash_Timer()
{
    // Ticks one and two raise the count to 2; the third finds 2 and closes, after about 600 ms.
    if (ticks_ >= 2) {
        tmrSplash->stop();
        unload();
        return;
    }
    ++ticks_;
}

void frmSplash::unload()
{
    // Deletion on close is deferred, so the timer is stopped first to keep another tick from
    // arriving in between.
    tmrSplash->stop();
    close();
}

void frmSplash::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    unload();
}

void frmSplash::mousePressEvent(QMouseEvent* event)
{
    // The picture and the frame fill the window: any click lands on one of them.
    event->accept();
    unload();
}

void frmSplash::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Guards against a resize that arrives before the label exists.
    if (Picture1) {
        Picture1->setGeometry(rect());
        // Drawn anew rather than scaled, which keeps the stripes at their height and distance from
        // the bottom.
        Picture1->setPixmap(splashPicture(size()));
    }
}
