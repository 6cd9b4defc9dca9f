// The multi-animation loader over a fake animation page: Done's checks and
// refusals, the key signal box, the view button and the stored placement.
#include "studio/animation/frmMultiAnimation.h"

#include "FakeAnimationHost.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WindowPlacement.h"
#include "studio/model/StudioState.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFileSystemModel>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

// Runs the loader window against a fake page with a real controller behind it, so that Done
// changes the studio state as it would in use. Tests put files in the fill and key lists, directly
// or through the file view, click the window's buttons and then read the segments, the file lists
// and the stored settings. The window takes its folder, view and placement from the settings when
// it is built, so a test that changes them builds a new window afterwards. Message boxes go to a
// fake that records their texts.
class MultiAnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Blank entries take the places of the fixed ones, one for fills and two for keys. The
        // first fill file added therefore gets index 1 and the first key file index 2.
        s.AnimFillFiles = {AnimFileEntry{}};
        s.AnimKeyFiles = {AnimFileEntry{}, AnimFileEntry{}};
        host.drive(controller);
        // Set before the window is built, so that its file view opens on the pictures of this
        // test.
        host.settings["Anim/animfolder"] = dir.path();
        window = new frmMultiAnimation(s, host);
        window->show();
    }
    // The QPointer turns null if the window is deleted elsewhere, and deleting null does nothing,
    // so this works whether or not the test has already got rid of it.
    void TearDown() override { delete window.data(); }

    // n pictures f001.bmp .. in the test folder.
    animation::clsFiles pictures(int n, const QString& stem = QStringLiteral("f"))
    {
        animation::clsFiles files;
        for (int i = 1; i <= n; ++i) {
            const QString name = stem + QStringLiteral("%1.bmp").arg(i, 3, 10, QLatin1Char('0'));
            QImage image(4, 4, QImage::Format_RGB888);
            image.fill(QColor(7, 8, 9));
            image.save(dir.filePath(name), "BMP");
            auto f = std::make_shared<animation::clsFileInfo>();
            f->FileBaseName = name;
            // The folder keeps its trailing slash, while FileName below is the full path.
            f->FilePath = dir.path() + QLatin1Char('/');
            f->FileName = dir.filePath(name);
            f->FileExtension = QStringLiteral("bmp");
            files.Add(f);
        }
        return files;
    }

    QTemporaryDir dir;
    StudioState s;
    FakeAnimationHost host{s};
    AnimationController controller{s, host};
    forms::FakeMessageBox boxes;
    // Declared after boxes because it refers to it: it is destroyed first and so does not outlive
    // the fake.
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{boxes};
    QPointer<frmMultiAnimation> window;
};

} // namespace

TEST_F(MultiAnimationTest, DoneFillsAnEmptySegmentAndAppendsToAFullOne)
{
    const animation::clsFiles fills = pictures(3);
    window->fillList().AddItems(&fills);
    window->Command1->click();
    EXPECT_FALSE(window->isVisible()); // closed
    // The segment began with one blank frame. The three fills take its place, so the size is 3 and
    // not 4.
    ASSERT_EQ(s.AnimSegments[0].size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.AnimSegments[0][std::size_t(i)].FillIndex, i + 1);

    // A segment that has frames gets the new ones after its last.
    window = new frmMultiAnimation(s, host);
    const animation::clsFiles more = pictures(2, QStringLiteral("g"));
    const animation::clsFiles keys = pictures(2, QStringLiteral("k"));
    window->fillList().AddItems(&more);
    window->keyList().AddItems(&keys);
    window->Command1->click();
    ASSERT_EQ(s.AnimSegments[0].size(), 5u);
    // The first batch took fill indexes 1 to 3, so g001 gets 4.
    EXPECT_EQ(s.AnimSegments[0][3].FillIndex, 4);
    // k001 follows the two fixed entries as index 2, and k002, on the last frame, is 3.
    EXPECT_EQ(s.AnimSegments[0][4].KeyIndex, 3);
}

TEST_F(MultiAnimationTest, DoneRefusals)
{
    // Unequal lists: the message, both lists emptied, the window stays.
    const animation::clsFiles fills = pictures(5);
    const animation::clsFiles keys = pictures(3, QStringLiteral("k"));
    window->fillList().AddItems(&fills);
    window->keyList().AddItems(&keys);
    window->Command1->click();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(boxes.texts(), QStringList{"The number of loaded fill and key images must be the same"});
    EXPECT_EQ(window->lstFill->count(), 0);
    EXPECT_EQ(window->lstKey->count(), 0);
    EXPECT_EQ(s.AnimSegments[0].size(), 1u);

    // A segment that cannot take the frames: the limit message, the window
    // open with its lists, the model as it was.
    s.AnimSegments[0][0] = AnimFrame{0, 0, 65534};
    // The frame above uses 65534 of the 65535 allowed, which leaves room for one; five do not fit.
    window->fillList().AddItems(&fills);
    window->Command1->click();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].startsWith("Only 65535 Frames per Segment"));
    EXPECT_EQ(window->lstFill->count(), 5);
    EXPECT_EQ(s.AnimSegments[0].size(), 1u);
    // The fill list still has just its first entry: a refused batch must leave none of its
    // pictures behind.
    EXPECT_EQ(s.AnimFillFiles.size(), 1u);
    EXPECT_EQ(host.fills.size(), 1);

    // An empty fill list closes and changes nothing, key files or not.
    window->fillList().ClearAll();
    // No fills against three keys is unequal as well, but an empty fill list means there is
    // nothing to do, so the window closes.
    window->keyList().AddItems(&keys);
    window->Command1->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(s.AnimSegments[0].size(), 1u);
}

TEST_F(MultiAnimationTest, KeySignalBoxAndViewButton)
{
    window->chkKeySignal->click();
    EXPECT_FALSE(window->lstKey->isEnabled());
    EXPECT_FALSE(window->Command5->isEnabled());
    const animation::clsFiles fills = pictures(2);
    const animation::clsFiles keys = pictures(2, QStringLiteral("k"));
    window->fillList().AddItems(&fills);
    // The disabled list still takes files from code. Done has to ignore them while the box is
    // ticked, which the unchanged count of two key entries shows.
    window->keyList().AddItems(&keys);
    window->Command1->click();
    ASSERT_EQ(s.AnimSegments[0].size(), 2u);
    EXPECT_EQ(s.AnimSegments[0][0].KeyIndex, 1); // the key the fill carries
    EXPECT_EQ(s.AnimSegments[0][1].KeyIndex, 1);
    EXPECT_EQ(s.AnimKeyFiles.size(), 2u);

    // The view button steps small icons, list, details, large icons, from any restored view.
    host.settings["Anim/animview"] = "1";
    window = new frmMultiAnimation(s, host);
    EXPECT_EQ(window->viewMode(), 1);
    std::vector<int> modes;
    for (int i = 0; i < 4; ++i) {
        window->Toolbar_ButtonClick(7, QStringLiteral("View"));
        modes.push_back(window->viewMode());
    }
    // Modes are 0 large icons, 1 details, 2 list and 3 small icons. The restored view was 1, yet
    // the first click gives 3 and not 0, so the cycle does not start from the restored view.
    EXPECT_EQ(modes, (std::vector<int>{3, 2, 1, 0}));
    window->Toolbar7_ButtonMenuClick(QStringLiteral("Details"));
    EXPECT_EQ(window->viewMode(), 1);
    window->close();
    EXPECT_EQ(host.settings.value("Anim/animview"), "1");
    // The folder was set without a trailing slash and is stored with one.
    EXPECT_EQ(host.settings.value("Anim/animfolder"), dir.path() + "/");
}

TEST_F(MultiAnimationTest, AddSelectedFilesTakesOnlyPlainFiles)
{
    pictures(3);
    // A folder with a picture's name: selectAll picks it too, and it must not reach the lists.
    QDir(dir.path()).mkdir(QStringLiteral("sub.bmp"));
    QFileSystemModel* model = window->fileModel();
    // QFileSystemModel reads a folder in the background, so the rows are missing until events have
    // run for a while.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return model->rowCount(model->index(dir.path())) >= 3; }));
    QAbstractItemView* view = window->fileView();
    view->selectAll();
    window->Command3->click();
    EXPECT_EQ(window->lstFill->count(), 3);
    window->Command5->click();
    EXPECT_EQ(window->lstKey->count(), 3);
    view->clearSelection();
    window->Command3->click(); // nothing selected: nothing added
    EXPECT_EQ(window->lstFill->count(), 3);
}

TEST_F(MultiAnimationTest, ClickedFilesGoToTheListsInEveryViewStyle)
{
    pictures(3);
    QFileSystemModel* model = window->fileModel();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return model->rowCount(model->index(dir.path())) >= 3; }));
    const struct {
        int mode;
        const char* name;
    } views[] = {{0, "large icons"}, {1, "details"}, {2, "list"}, {3, "small icons"}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        // The four passes share one window; without this the counts would grow from pass to pass.
        window->ClearFrameLists();
        window->setViewMode(v.mode);
        // Asked for again after the switch, since the view of the previous mode need not be the
        // one now shown.
        QAbstractItemView* view = window->fileView();
        QApplication::processEvents();
        // A click on one file and a Ctrl+click on another, as a user picks them.
        const QModelIndex first = model->index(dir.filePath(QStringLiteral("f001.bmp")));
        const QModelIndex third = model->index(dir.filePath(QStringLiteral("f003.bmp")));
        // The click goes to the centre of the item's rectangle, which has to lie inside the
        // viewport.
        view->scrollTo(first);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
        view->scrollTo(third);
        // Ctrl adds to the selection; a plain click would replace it and leave one file.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, view->visualRect(third).center());
        window->Command3->click();
        window->Command5->click();
        // Stops here if the count is wrong, because item() returns null for a missing row and the
        // checks below would use it.
        ASSERT_EQ(window->lstFill->count(), 2);
        EXPECT_EQ(window->lstKey->count(), 2);
        EXPECT_TRUE(window->lstFill->item(0)->text().contains(QStringLiteral("f001")));
        EXPECT_TRUE(window->lstFill->item(1)->text().contains(QStringLiteral("f003")));
    }
}

TEST_F(MultiAnimationTest, StoredPlacementOffEveryScreenOpensInTheWorkArea)
{
    // The window from SetUp was built before these settings existed, so a new one has to read
    // them.
    delete window.data();
    host.settings["Anim/frmmultianimleft"] = "-900000";
    host.settings["Anim/frmmultianimtop"] = "900000";
    window = new frmMultiAnimation(s, host);
    const QRect work = forms::workAreaTwips();
    ASSERT_FALSE(work.isEmpty());
    EXPECT_EQ(forms::pixelsToTwips(window->pos().x()), work.left());
    EXPECT_EQ(forms::pixelsToTwips(window->pos().y()), work.top());

    // A placement on the screen stays; closing stores it again.
    delete window.data();
    // At 96 dpi a pixel is 15 twips, so there offsets of 1500 and 750 are whole pixels, 100 and
    // 50.
    host.settings["Anim/frmmultianimleft"] = QString::number(work.left() + 1500);
    host.settings["Anim/frmmultianimtop"] = QString::number(work.top() + 750);
    window = new frmMultiAnimation(s, host);
    EXPECT_EQ(window->pos(), QPoint(forms::twipsToPixels(work.left() + 1500), forms::twipsToPixels(work.top() + 750)));
    window->show();
    window->close();
    EXPECT_FALSE(host.settings.value("Anim/frmmultianimleft").isEmpty());
}

TEST_F(MultiAnimationTest, FirstPlaceKeepsTheTitleBarOnTheScreen)
{
    // Centred on a screen lower than the window: its top edge stays on the work area.
    delete window.data();
    window = new frmMultiAnimation(s, host);
    window->show();
    QApplication::processEvents();
    const QRect work = window->screen()->availableGeometry();
    // frameGeometry includes the title bar, which geometry would leave out.
    EXPECT_GE(window->frameGeometry().top(), work.top());
    EXPECT_GE(window->frameGeometry().left(), work.left());
}

TEST(WindowPlacement, KeepOnScreen)
{
    const QRect work = forms::workAreaTwips();
    ASSERT_FALSE(work.isEmpty());
    const QRect on(work.left() + 150, work.top() + 150, 3000, 2000);
    EXPECT_EQ(forms::keepOnScreenTwips(on), on);
    const QRect off(work.right() + 100000, work.bottom() + 100000, 3000, 2000);
    // A rectangle off the screen moves to the corner of the work area but keeps its size.
    EXPECT_EQ(forms::keepOnScreenTwips(off), QRect(work.topLeft(), off.size()));
}
