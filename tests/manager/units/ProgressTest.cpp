// The per-unit progress windows, driven from the device manager's transfer
// events as the explorer drives them.
#include "manager/engine/clsDeviceManager.h"
#include "manager/units/clsProgress.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

using namespace manager;

namespace {

// Connects the transfer events to the progress records. The lambdas hold pm by reference and the
// connections have no context object to end them, so dm must not raise these events once pm is
// gone.
void wire(clsDeviceManager& dm, clsProgressManager& pm)
{
    // Builds one handler for each direction. The operation is captured by value because op is gone
    // by the time an event arrives.
    auto progress = [&pm](qint32 op) {
        return [&pm, op](const QString& ip, qint32 done, qint32 total) {
            // A unit's first progress event creates its record and window; later events for the
            // same address find them and only update them.
            if (!pm.Progresses().ItemExists(ip))
                pm.AddNew(ip);
            clsProgressPtr p = pm.Progresses().Item(ip);
            p->setOperation(op);
            p->setFileName(QStringLiteral("A.OVL"));
            // A total of zero would divide by zero, so it counts as 0 percent. Otherwise 91 of 200
            // gives 45.5.
            p->setPercentDone(total > 0 ? float(done) * 100.0f / float(total) : 0.0f);
        };
    };
    // Removing the record is what closes the window. The check lets a second completion for the
    // same unit pass without effect.
    auto complete = [&pm](const QString& ip) {
        if (pm.Progresses().ItemExists(ip))
            pm.Progresses().Remove(ip);
    };
    QObject::connect(&dm, &clsDeviceManager::UploadProgress, progress(ActionUpload));
    QObject::connect(&dm, &clsDeviceManager::DownloadProgress, progress(ActionDownload));
    QObject::connect(&dm, &clsDeviceManager::UploadComplete, complete);
    QObject::connect(&dm, &clsDeviceManager::DownLoadComplete, complete);
}

TEST(Progress, OneWindowPerUnitClosedByItsCompletion)
{
    QTemporaryDir data;
    clsDeviceManager dm(data.path());
    clsProgressManager pm;
    wire(dm, pm);
    const QString a = QStringLiteral("127.0.0.2"), b = QStringLiteral("127.0.0.3");
    dm.ConnectionRaiseEvents(a, net::FtpOpStore, 1, 1, 50, 200, false, 0);
    dm.ConnectionRaiseEvents(b, net::FtpOpRetrieve, 1, 1, 91, 200, false, 0);
    // The second event for the same address must reuse the record, so the count below stays at 2
    // while the percentage goes from 25 to 100.
    dm.ConnectionRaiseEvents(a, net::FtpOpStore, 1, 1, 200, 200, false, 0);
    ASSERT_EQ(pm.Progresses().Count(), 2);
    clsProgressPtr pa = pm.Progresses().Item(a);
    clsProgressPtr pb = pm.Progresses().Item(b);
    // QPointer turns null when its window is deleted, which lets the end of the test tell a
    // deleted window from a hidden one.
    QPointer<frmProgress> wa = pa->window(), wb = pb->window();
    EXPECT_TRUE(wa->isVisible());
    EXPECT_EQ(wa->windowTitle(), QStringLiteral("FTP Progress"));
    EXPECT_EQ(wa->lblOperation->text(), QStringLiteral("Uploading File:"));
    EXPECT_EQ(wa->lblAddressCaption->text(), QStringLiteral("To Address:"));
    EXPECT_EQ(wa->lblIPAddress->text(), a);
    EXPECT_EQ(wa->lblPercent->text(), QStringLiteral("100"));
    EXPECT_EQ(wa->ProgressBar->value(), 100);
    EXPECT_EQ(wb->lblOperation->text(), QStringLiteral("Downloading File:"));
    EXPECT_EQ(wb->lblPercent->text(), QStringLiteral("45.5"));
    // These references would keep the records alive after their removal from the collection, and
    // the windows with them, so they are dropped before the completions arrive.
    pa.reset();
    pb.reset();

    // An event with empty byte counts reports the end of the transfer, and wire() then removes the
    // record. The other unit's record must remain.
    dm.ConnectionRaiseEvents(a, net::FtpOpStore, 1, 1, {}, {}, false, 0);
    EXPECT_EQ(pm.Progresses().Count(), 1);
    // The window is hidden at once but its object still exists here. It is deleted later, when the
    // deferred deletions are run below.
    EXPECT_FALSE(wa->isVisible());
    dm.ConnectionRaiseEvents(b, net::FtpOpRetrieve, 1, 1, {}, {}, false, 0);
    dm.ConnectionRaiseEvents(b, net::FtpOpRetrieve, 1, 1, {}, {}, false, 0); // no record: nothing
    EXPECT_EQ(pm.Progresses().Count(), 0);
    // No event loop runs in this test, so the pending deletions have to be delivered by hand
    // before the pointers can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wa.isNull());
    EXPECT_TRUE(wb.isNull());
}

TEST(Progress, OtherOperationsKeepTheCaptions)
{
    clsProgress p;
    // The label starts with "100.00" and keeps it until a percentage is set. Values formatted by
    // percentText have no padding zeros, as 33.5 shows.
    EXPECT_EQ(p.window()->lblPercent->text(), QStringLiteral("100.00"));
    p.setOperation(ActionUpload);
    // ActionDelete has no caption of its own here: the record stores the new operation while the
    // label keeps the text of the upload.
    p.setOperation(ActionDelete);
    EXPECT_EQ(p.window()->lblOperation->text(), QStringLiteral("Uploading File:"));
    EXPECT_EQ(p.Operation(), ActionDelete);
    EXPECT_EQ(clsProgress::percentText(33.5f), QStringLiteral("33.5"));
}

TEST(Progress, QuickPercentagesShowTheLatestAMomentLater)
{
    clsProgress p;
    p.setPercentDone(10.0f);
    EXPECT_EQ(p.window()->lblPercent->text(), QStringLiteral("10"));
    // These follow the first value too closely to be shown at once. Waiting below lets the label
    // jump from 10 to 30.5, the latest value.
    p.setPercentDone(20.0f);
    p.setPercentDone(30.5f);
    EXPECT_FLOAT_EQ(p.PercentDone(), 30.5f); // the record holds every value
    ASSERT_TRUE(testsupport::pumpUntil([&] { return p.window()->lblPercent->text() == QStringLiteral("30.5"); }));
    // The bar counts in whole numbers, so 30.5 stands at 30 while the label keeps the fraction.
    EXPECT_EQ(p.window()->ProgressBar->value(), 30);
    p.setPercentDone(40.0f);
    p.setPercentDone(100.0f); // the end shows at once
    EXPECT_EQ(p.window()->lblPercent->text(), QStringLiteral("100"));
}

} // namespace

// With an owner, each unit's window is a tool window of the owner's window (kept in front of
// it), opens over it inside the work area, and a further unit's window a step aside.
TEST(Progress, WindowsOpenOverTheirOwnerInsideTheWorkArea)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The three places are the top left corner, one near the bottom right where most of a 640 by
    // 480 owner lies outside the work area, and one further in. The second forces the progress
    // windows to be moved back inside.
    for (const QPoint ownerAt : {QPoint(0, 0), QPoint(work.right() - 200, work.bottom() - 150), QPoint(300, 200)}) {
        SCOPED_TRACE(ownerAt.x());
        QWidget owner;
        owner.setGeometry(QRect(ownerAt, QSize(640, 480)));
        owner.show();
        // Declared after the owner, so in each round the manager and its records go before the
        // window they belong to.
        clsProgressManager pm(&owner);
        const QStringList units{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")};
        for (const QString& ip : units)
            pm.AddNew(ip);
        // Lets the windows be shown and placed before their frames and native handles are
        // examined.
        QApplication::processEvents();
        QRect first;
        for (const QString& ip : units) {
            frmProgress* w = pm.Progresses().Item(ip)->window();
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->parentWidget(), &owner);
            // Having a parent would normally embed a widget; the progress window must stay a
            // window of its own.
            EXPECT_TRUE(w->isWindow());
            EXPECT_EQ(w->windowType(), Qt::Tool);
            ASSERT_NE(w->windowHandle(), nullptr);
            EXPECT_EQ(w->windowHandle()->transientParent(), owner.windowHandle());
            EXPECT_TRUE(work.contains(w->frameGeometry())) << w->frameGeometry().x() << "," << w->frameGeometry().y();
            EXPECT_TRUE(owner.frameGeometry().intersects(w->frameGeometry()));
            // The first unit's frame is remembered, and the second unit's must have another top
            // left corner.
            if (first.isNull())
                first = w->frameGeometry();
            else
                EXPECT_NE(w->frameGeometry().topLeft(), first.topLeft()) << "a second window does not hide the first";
        }
    }
}

// The owner's window going first takes the progress windows with it; the records outlive them.
TEST(Progress, ARecordOutlivesItsOwnersWindow)
{
    // Held by pointer so the test can destroy the owner while the manager and a record still
    // exist.
    auto owner = std::make_unique<QWidget>();
    owner->show();
    clsProgressManager pm(owner.get());
    pm.AddNew(QStringLiteral("127.0.0.2"));
    clsProgressPtr p = pm.Progresses().Item(QStringLiteral("127.0.0.2"));
    owner.reset();
    // Deleting the owner deletes its child windows too. The record must notice this and return
    // null, not a pointer to a deleted window.
    EXPECT_EQ(p->window(), nullptr);
    // Each setter must cope with the missing window, since transfer events may go on after the
    // owner has closed.
    p->setOperation(ActionDownload);
    p->setPercentDone(50);
    p->setFileName(QStringLiteral("A.OVL"));
    // With the local reference gone, removing the record below drops the last one shown here, so
    // its destruction is also tried without a window.
    p.reset();
    pm.Progresses().Remove(QStringLiteral("127.0.0.2"));
}
