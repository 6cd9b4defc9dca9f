// The local files pane: its first placement and saved settings, the splitter, the file
// view and its thumbnails, the edits of its menu and the schedule tool.
#include "manager/explorer/ExplorerListView.h"
#include "manager/explorer/ThumbManager.h"
#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/frmLocal.h"

#include "tests/common/logofile/SampleLogo.h"
#include "tests/manager/model/JournalCases.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/TestSupport.h"

#include "library/clsEntries.h"
#include "library/clsOrvansRegistry.h"
#include "platform/forms/Twips.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"
#include "tests/support/platform/shell/ProgramRunnerDouble.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <sys/stat.h>

using manager::frmLocal;
using manager::LocalFileView;

namespace {

// Plays the window around the pane: it answers with a fixed client size in twips and records each
// change of the list's check mark, so tests can verify both the values and their order.
struct RecordingPaneHost : manager::LocalPaneHost {
    // The sizes divide evenly: half of 12150 is 6075, a third of it is 4050, and a third of 14040
    // is 4680, so the expected placements are whole numbers.
    QSize client{14040, 12150};
    std::vector<bool> checks;
    QSize mainClientSizeTwips() const override { return client; }
    void setLocalListChecked(bool checked) override { checks.push_back(checked); }
};

// Replaces an existing file. A short write counts as failure too, and the file is closed on
// return, before the pane looks at it.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

class LocalPane : public ::testing::Test {
protected:
    // The counter gives each fixture its own application name, so settings saved by one test are
    // not found by the next one in the same process. Members are built before this body runs, so
    // the settings object already exists.
    LocalPane()
    {
        static int run = 0;
        settings->setAppName(QStringLiteral("LocalPaneTest%1").arg(++run));
    }
    // The pane gets the host by address and shares the settings object, so a test can read what
    // the pane saved and prepare what it will load. On a first start without saved settings the
    // data folder is the one shown.
    frmLocal::Setup setup(bool debug = false)
    {
        frmLocal::Setup s;
        s.host = &host;
        s.settings = settings;
        s.appDataFolder = data.path();
        s.programFolder = program.path();
        s.debugMode = debug;
        return s;
    }
    // The returned reference lasts until the pane is reset or opened again. Tests that reopen
    // reset the pane first, because the assignment here would otherwise build the new pane while
    // the old one still exists.
    frmLocal& open(bool debug = false)
    {
        pane = std::make_unique<frmLocal>(setup(debug));
        pane->Form_Load();
        pane->show();
        return *pane;
    }
    // Waits until the file view has read its folder.
    bool loaded(const QString& folder)
    {
        bool done = false;
        // Only while this call waits: the slot refers to this frame.
        const QMetaObject::Connection watch =
            QObject::connect(pane->filevLocal, &LocalFileView::directoryLoaded, pane.get(),
                             [&](const QString& path) { done = done || path == folder; });
        // A view already on the folder is left alone and may have sent its signal earlier, so the
        // wait below cannot depend on the signal alone.
        if (pane->filevLocal->Path() != folder)
            pane->filevLocal->setPath(folder);
        // System entries are included so that pipes and broken links count as well; hidden files
        // are not counted.
        const qsizetype want = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
        QFileSystemModel* model = pane->filevLocal->model();
        // With three entries the wait ends once the model has three rows. With none, 0 >= 0 holds
        // at once and proves nothing, so an empty folder also needs the loaded signal.
        const bool ok =
            testpeers::waitUntil([&] { return model->rowCount(model->index(folder)) >= want && (done || want > 0); });
        QObject::disconnect(watch);
        return ok;
    }
    // The default text tells a key that was not saved from one saved as empty.
    QString setting(const QString& section, const QString& key)
    {
        return settings->GetSetting(section, key, QStringLiteral("<none>"));
    }

    QTemporaryDir data;
    QTemporaryDir program;
    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    RecordingPaneHost host;
    forms::FakeMessageBox box;
    // Comes after the box, so it goes before the box does.
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{box};
    // Declared last and so destroyed first, while the host, the settings and the message box it
    // may still use are alive.
    std::unique_ptr<frmLocal> pane;
};

} // namespace

// Covers a whole round: the default placement, the values written on closing, and a second pane
// that starts from them.
TEST_F(LocalPane, FirstStartSitsInTheLowerHalfAndSavesOnClosing)
{
    frmLocal& p = open();
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Local List"));
    EXPECT_EQ(host.checks, std::vector<bool>{true});
    const QRect g = forms::pixelsToTwips(QRect(p.pos(), p.size()));
    EXPECT_EQ(g.x(), 0);
    // Half of the client height of 12150, and the height below is the other half, so the pane ends
    // at the lower edge.
    EXPECT_EQ(g.y(), 6075);
    EXPECT_EQ(g.width(), 14040);
    EXPECT_EQ(g.height(), 6075);
    // the left column takes a third of the inner width; the file view starts past the gap
    const int combo = forms::pixelsToTwips(p.cmboLocal->width());
    // A third is 4680 twips. The tolerance of 15 twips is one pixel at 96 dpi, which rounding to
    // whole pixels can cost.
    EXPECT_NEAR(combo, 14040 / 3, 15);
    EXPECT_NEAR(forms::pixelsToTwips(p.filevLocal->x()), combo + frmLocal::kGap, 15);
    EXPECT_EQ(p.filevLocal->Path(), data.path());
    EXPECT_EQ(p.LocalList()->ListName(), QStringLiteral("LISTLocal"));
    EXPECT_FALSE(p.InThumbnailsView());

    // A folder other than the data folder, so finding it after the restart shows that the path
    // came from the settings and not from the default.
    QTemporaryDir elsewhere;
    p.filevLocal->setPath(elsewhere.path());
    // At 15 twips a pixel these are exactly 20 and 30 pixels, so converting back gives 300 and 450
    // without a rounding loss.
    p.move(forms::twipsToPixels(300), forms::twipsToPixels(450));
    ASSERT_TRUE(p.Form_QueryUnload());
    EXPECT_EQ(setting(QStringLiteral("Settings"), QStringLiteral("LocalLeft")), QStringLiteral("300"));
    EXPECT_EQ(setting(QStringLiteral("Settings"), QStringLiteral("LocalTop")), QStringLiteral("450"));
    EXPECT_EQ(setting(QStringLiteral("Settings"), QStringLiteral("ComboWidth")), QString::number(combo));
    EXPECT_EQ(setting(QStringLiteral("Data"), QStringLiteral("LocalFilePath")), elsewhere.path());
    // Closing adds one false after the true of loading, so the host's check mark follows the pane.
    EXPECT_EQ(host.checks, (std::vector<bool>{true, false}));

    // the next start takes them up again
    pane.reset();
    // The name p refers to a destroyed pane from here on; what follows must go through the new
    // reference.
    frmLocal& again = open();
    EXPECT_EQ(forms::pixelsToTwips(again.pos().x()), 300);
    EXPECT_EQ(forms::pixelsToTwips(again.pos().y()), 450);
    EXPECT_EQ(again.filevLocal->Path(), elsewhere.path());
}

// A debug pane starts in the middle third of the client height, top and height both 4050, and
// saves its top under a key of its own. The column width is saved under the common key.
TEST_F(LocalPane, DebugRunsKeepTheirOwnPlaceAndMinimisedClosingSavesNothing)
{
    frmLocal& p = open(true);
    const QRect g = forms::pixelsToTwips(QRect(p.pos(), p.size()));
    EXPECT_EQ(g.y(), 12150 / 3);
    EXPECT_EQ(g.height(), 12150 / 3);
    ASSERT_TRUE(p.Form_QueryUnload());
    EXPECT_NE(setting(QStringLiteral("Settings"), QStringLiteral("LocalTopDebug")), QStringLiteral("<none>"));
    EXPECT_EQ(setting(QStringLiteral("Settings"), QStringLiteral("LocalTop")), QStringLiteral("<none>"));
    EXPECT_NE(setting(QStringLiteral("Settings"), QStringLiteral("ComboWidth")), QStringLiteral("<none>"));

    pane.reset();
    // With the key removed, a value found after the minimised close could only have been written
    // by that close.
    settings->DeleteSetting(QStringLiteral("Settings"), QStringLiteral("LocalLeft"));
    frmLocal& q = open();
    q.showMinimized();
    ASSERT_TRUE(q.Form_QueryUnload());
    EXPECT_EQ(setting(QStringLiteral("Settings"), QStringLiteral("LocalLeft")), QStringLiteral("<none>"));
    // Although no position is saved, the host is still told that the list is closed.
    EXPECT_EQ(host.checks.back(), false);
}

// Positions are in twips from the pane's left edge. The gap runs from the end of the left column
// to the start of the file view, and a press exactly on either end must not start a drag.
TEST_F(LocalPane, SplitterStartsOnlyInsideTheGap)
{
    frmLocal& p = open();
    const int edge = forms::pixelsToTwips(p.cmboLocal->x() + p.cmboLocal->width());
    const int fileLeft = edge + frmLocal::kGap;
    p.Form_MouseDown(Qt::LeftButton, edge);
    EXPECT_FALSE(p.Resizing());
    p.Form_MouseDown(Qt::LeftButton, fileLeft);
    EXPECT_FALSE(p.Resizing());
    // One pixel into the gap at 15 twips a pixel, the smallest step that counts as inside.
    p.Form_MouseDown(Qt::LeftButton, edge + 15);
    EXPECT_TRUE(p.Resizing());
    // The column's width becomes the pointer's position, 3000, and not 3000 less the 15 by which
    // the press lay past the edge. The combo box and the folder tree change together.
    p.Form_MouseMove(3000);
    EXPECT_EQ(forms::pixelsToTwips(p.cmboLocal->width()), 3000);
    EXPECT_EQ(forms::pixelsToTwips(p.foldervLocal->width()), 3000);
    EXPECT_NEAR(forms::pixelsToTwips(p.filevLocal->x()), 3000 + frmLocal::kGap, 15);
    p.Form_MouseUp();
    EXPECT_FALSE(p.Resizing());
    // a resize keeps the dragged column
    p.resize(p.width() + 40, p.height());
    EXPECT_EQ(forms::pixelsToTwips(p.cmboLocal->width()), 3000);
    EXPECT_EQ(p.cmboLocal->count() > 0, true) << "the mounted volumes";
}

TEST_F(LocalPane, ViewStylesAndSelectionAsTheExplorerReadsIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("A.OVL")), "a"));
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("B.OVL")), "bb"));
    frmLocal& p = open();
    ASSERT_TRUE(loaded(folder.path()));
    // The numbers are the values View() gives for each caption. They are compared as plain
    // numbers, so a reordering of the styles would show here.
    for (const auto& [caption, style] :
         std::vector<std::pair<QString, int>>{{"Large Icons", 0}, {"Details", 1}, {"Small Icons", 2}, {"List", 3}}) {
        p.RunFileViewCommand(caption, QString());
        EXPECT_EQ(p.filevLocal->View(), style) << caption.toStdString();
    }
    p.filevLocal->select({folder.filePath(QStringLiteral("B.OVL"))});
    const auto items = p.SelectedItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, folder.filePath(QStringLiteral("B.OVL")));
    EXPECT_EQ(items[0].text, QStringLiteral("B.OVL"));
    // The folder comes from the view's path and not from the selected file.
    EXPECT_EQ(p.LocalFolder(), folder.path());
    // a refresh reads a new file
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("C.OVL")), "c"));
    // The view already shows this folder, so loaded() does not set the path again and waits until
    // the model has three rows.
    p.RefreshFileView();
    ASSERT_TRUE(loaded(folder.path()));
    EXPECT_EQ(p.filevLocal->Items().size(), 3);
}

// Grows and shrinks the pane in turn, so a layout that follows in one direction only is noticed.
TEST_F(LocalPane, TheFileViewFillsItsPlaceAtEveryResize)
{
    frmLocal& p = open();
    for (const QSize size : {QSize(1280, 450), QSize(700, 300), QSize(1900, 500)}) {
        p.resize(size);
        const QRect files = p.filevLocal->geometry();
        // Both rectangles are in the pane's coordinates, so equal right edges mean that no strip
        // is left beside the file view.
        EXPECT_EQ(files.right(), p.rect().right()) << size.width();
        EXPECT_EQ(files.height(), size.height());
        // Checks the details and the icon view together, though one style is shown at a time: the
        // hidden one must follow the resize too, or it would appear in its old size at the next
        // change of style. The casts give the list a common element type.
        for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(p.filevLocal->detailsView()),
                                        static_cast<QAbstractItemView*>(p.filevLocal->iconView())})
            EXPECT_EQ(view->geometry(), p.filevLocal->rect()) << size.width();
    }
}

// Follows the folder both ways: from the tree to the file view and the path box, then from the
// path box to the file view and the tree.
TEST_F(LocalPane, TheFolderTreesCurrentFolderReachesTheFileViewAndThePathBox)
{
    QTemporaryDir folder;
    for (const char* name : {"A", "B"})
        ASSERT_TRUE(QDir(folder.path()).mkdir(QLatin1String(name)));
    const QString a = folder.filePath(QStringLiteral("A"));
    const QString b = folder.filePath(QStringLiteral("B"));
    frmLocal& p = open();
    EXPECT_EQ(p.cmboLocal->currentText(), QDir::toNativeSeparators(p.filevLocal->Path()));
    // A keyboard move changes the current index without a click.
    auto* folders = static_cast<QFileSystemModel*>(p.foldervLocal->model());
    p.foldervLocal->selectionModel()->setCurrentIndex(folders->index(a), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(p.filevLocal->Path(), a);
    EXPECT_EQ(p.cmboLocal->currentText(), QDir::toNativeSeparators(a));
    // A folder typed into the box opens; one that does not exist puts the shown one back.
    p.cmboLocal->setEditText(QDir::toNativeSeparators(b));
    // Setting the text alone opens nothing; the signal of the Enter key is what makes the pane
    // read the box.
    emit p.cmboLocal->lineEdit()->returnPressed();
    EXPECT_EQ(p.filevLocal->Path(), b);
    EXPECT_EQ(p.foldervLocal->currentIndex(), folders->index(b));
    // This folder was not created, so the view must stay on B and the box must drop the typed text
    // again.
    p.cmboLocal->setEditText(folder.filePath(QStringLiteral("missing")));
    emit p.cmboLocal->lineEdit()->returnPressed();
    EXPECT_EQ(p.filevLocal->Path(), b);
    EXPECT_EQ(p.cmboLocal->currentText(), QDir::toNativeSeparators(b));
}

// Fills one folder with a logo, a text file, a pipe, a subfolder and a link, then checks which of
// them become rows and which rows get a picture.
TEST_F(LocalPane, ThumbnailsOfLogoHeadsAnEmptyFolderAndAPipe)
{
    QTemporaryDir folder;
    logofile::LogoFileContents c = sample::everySection(0, 2);
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("LOGO1.OVL")), sample::bytes(c)));
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("NOTES.TXT")), "plain text"));
    // The pipe has a logo's extension, so a choice by name alone would try to read it.
    ASSERT_EQ(mkfifo(folder.filePath(QStringLiteral("x.ovl")).toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("SUB")));
    // The link points to a logo that does have a thumbnail, so its absence from the rows is due to
    // its being a link.
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("LOGO1.OVL")), folder.filePath(QStringLiteral("LINK.OVL"))));
    frmLocal& p = open();
    p.filevLocal->setPath(folder.path());

    QElapsedTimer t;
    t.start();
    p.RunFileViewCommand(QStringLiteral("Thumbnails View"), QString());
    // Opening the pipe would block until a writer comes (none does): a view made at all
    // (within the shared wait for an event) never opened it.
    EXPECT_LT(t.elapsed(), testsupport::kEventWaitMs) << "the pipe is never opened";
    EXPECT_TRUE(p.InThumbnailsView());
    manager::clsFTPList& list = *p.LocalList();
    // The rows are keyed by full path; the names are enough here because the view lists a single
    // folder.
    QStringList keys;
    for (const auto& r : list.FTPListItems())
        keys << QFileInfo(r->Key()).fileName();
    EXPECT_EQ(keys, (QStringList{"LOGO1.OVL", "NOTES.TXT", "x.ovl"})) << "files only, links not followed";
    // A row's picture is named after its file when a thumbnail was read. The text file and the
    // pipe share the name NOTHUMB instead.
    EXPECT_EQ(list.RowPicture(folder.filePath(QStringLiteral("LOGO1.OVL"))), QStringLiteral("LOGO1.OVL"));
    EXPECT_EQ(list.RowPicture(folder.filePath(QStringLiteral("NOTES.TXT"))), QStringLiteral("NOTHUMB"));
    EXPECT_EQ(list.RowPicture(folder.filePath(QStringLiteral("x.ovl"))), QStringLiteral("NOTHUMB"));
    const auto entry = list.FTPListItems().Item(folder.filePath(QStringLiteral("NOTES.TXT")));
    EXPECT_EQ(entry->EntryType(), int32_t(orvanetalun::eEntryType::tLocal));
    // The size is kept as text: "plain text" has 10 characters.
    EXPECT_EQ(entry->Size(), QStringLiteral("10"));

    // a view style of the thumbnails menu goes back to the file view; the edits are not offered there
    p.RunThumbnailCommand(QStringLiteral("Left"), entry);
    EXPECT_TRUE(p.InThumbnailsView());
    EXPECT_TRUE(box.calls().empty());
    p.RunThumbnailCommand(QStringLiteral("List"), entry);
    EXPECT_FALSE(p.InThumbnailsView());
    EXPECT_EQ(p.filevLocal->View(), LocalFileView::ListStyle);

    QTemporaryDir empty;
    p.filevLocal->setPath(empty.path());
    p.RunFileViewCommand(QStringLiteral("Thumbnails View"), QString());
    EXPECT_TRUE(p.InThumbnailsView());
    // The list is the same object as before, so a count of 0 also shows that the rows of the
    // former folder were removed.
    EXPECT_EQ(list.FTPListItems().Count(), 0);
    // a new folder leaves the thumbnails
    p.filevLocal->setPath(folder.path());
    EXPECT_FALSE(p.InThumbnailsView());
}

// Takes thumbnail pixels from pictures made by a separate program, so the bytes are not produced
// by the code that reads them. Without that program the test is skipped, not failed.
TEST_F(LocalPane, ThumbnailsShowPicturesMadeByImageMagick)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    QTemporaryDir folder;
    // Two logo heads of the 1080i standard whose thumbnails are ImageMagick's pictures.
    const std::pair<const char*, const char*> logos[] = {{"RED.OVL", "xc:red"}, {"BLUE.OVL", "xc:blue"}};
    for (const auto& [name, picture] : logos) {
        const QString bmp = folder.filePath(QStringLiteral("t.bmp"));
        QProcess make;
        // The bmp3 prefix selects version 3 of the BMP format, whatever the file's extension is.
        make.start(convert, {QStringLiteral("-size"), QStringLiteral("239x134"), QString::fromLatin1(picture),
                             QStringLiteral("bmp3:") + bmp});
        ASSERT_TRUE(make.waitForFinished(testsupport::kEventWaitMs));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
        const QByteArray file = testsupport::readFile(bmp);
        // A file header of 14 bytes and an info header of 40 make 54, so the offset bytes read
        // next do exist.
        ASSERT_GE(file.size(), 54);
        // The start of the pixels is stored low byte first from byte 10. The two low bytes suffice
        // for an offset below 65536, and the casts keep a byte above 127 from turning negative.
        const int offset = int(quint8(file[10])) | int(quint8(file[11])) << 8;
        logofile::LogoFileContents c = sample::everySection(2, 2);
        // A row has 239 * 3 = 717 bytes, padded to 720 because BMP rows end on a multiple of four.
        // mid() returns fewer bytes if the file is shorter, which the next check catches.
        c.thumbnail->pixels = file.mid(offset, 720 * 134);
        ASSERT_EQ(c.thumbnail->pixels.size(), 720 * 134);
        ASSERT_TRUE(writeFile(folder.filePath(QString::fromLatin1(name)), sample::bytes(c)));
        // The picture lies in the folder under test; left there it would be a third row where two
        // are expected.
        QFile::remove(bmp);
    }
    frmLocal& p = open();
    p.filevLocal->setPath(folder.path());
    p.RunFileViewCommand(QStringLiteral("Thumbnails View"), QString());
    ASSERT_EQ(p.LocalList()->FTPListItems().Count(), 2);
    for (const auto& [name, colour] :
         std::vector<std::pair<QString, QRgb>>{{"RED.OVL", qRgb(255, 0, 0)}, {"BLUE.OVL", qRgb(0, 0, 255)}}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(p.LocalList()->RowPicture(folder.filePath(name)), name);
        const forms::ImageList::ListImage* image = p.imgThumbnail.find(name);
        // Stops here on a missing picture, because the next lines dereference the pointer.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->picture.size(), QSize(239, 134));
        // Samples a pixel near the middle and masks out the alpha byte. Using both red and blue
        // reveals swapped colour channels, since each would turn into the other.
        EXPECT_EQ(image->picture.pixel(120, 67) & 0xFFFFFF, colour & 0xFFFFFF);
    }
}

// Checks the start of the schedule tool twice: first with a recording runner that starts nothing,
// then with a real script that writes down its arguments.
TEST_F(LocalPane, ScheduleToolGetsThePathAsOneArgument)
{
    QTemporaryDir folder;
    // A shell would split this name at its blanks and its semicolon, so it arrives as one argument
    // only if no shell parses it.
    const QString logo = folder.filePath(QStringLiteral("my logo; rm -rf x.ovl"));
    ASSERT_TRUE(writeFile(logo, "x"));
    frmLocal& p = open();
    ASSERT_TRUE(loaded(folder.path()));
    p.filevLocal->select({logo});
    {
        // Lives in this block so that the guard takes the recorder away again before the real
        // start below.
        shell::RecordingProgramRunner runner;
        forms::ServiceGuard guard(runner);
        p.RunThumbnailCommand(QStringLiteral("Set Schedule"), nullptr); // not from the thumbnails menu
        EXPECT_TRUE(runner.starts().empty());
        p.RunFileViewCommand(QStringLiteral("Set Schedule"), logo);
        ASSERT_EQ(runner.starts().size(), 1u);
        EXPECT_EQ(runner.starts()[0].program, QDir(program.path()).filePath(QStringLiteral("Pendry/pendry")));
        EXPECT_EQ(runner.starts()[0].arguments, QStringList{logo});
        // a tool that does not start is not reported
        runner.setAnswer(false);
        p.RunFileViewCommand(QStringLiteral("Set Schedule"), logo);
        EXPECT_TRUE(box.calls().empty());
    }
    // the real tool: a stub that records its arguments
    ASSERT_TRUE(QDir(program.path()).mkdir(QStringLiteral("Pendry")));
    const QString stub = QDir(program.path()).filePath(QStringLiteral("Pendry/pendry"));
    const QString out = folder.filePath(QStringLiteral("argv.txt"));
    // The script prints a bar after each argument, so a split path would show extra bars. It
    // writes to a temporary name and then renames it, so the file the test waits for is complete
    // as soon as it exists.
    ASSERT_TRUE(writeFile(stub, QByteArray("#!/bin/sh\nprintf '%s|' \"$@\" > '") + out.toUtf8() + ".tmp'\nmv '"
                                    + out.toUtf8() + ".tmp' '" + out.toUtf8() + "'\n"));
    // Without the execute permission the script could not be started.
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    p.RunFileViewCommand(QStringLiteral("Set Schedule"), logo);
    // The command returns without waiting for the tool, so the test has to wait for its output.
    ASSERT_TRUE(testpeers::waitUntil([&] { return QFile::exists(out); }));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One bar at the very end means exactly one argument, equal to the full path.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), logo + u'|');
}

TEST_F(LocalPane, ContextRequestsRunTheChosenCaption)
{
    forms::FakeMenu menu;
    forms::ServiceGuard menuGuard(menu);
    frmLocal& p = open();
    // The answers are used in order: the first request picks a caption, the second gets an empty
    // one, which stands for a dismissed menu.
    menu.script({QStringLiteral("Small Icons"), QString()});
    p.filevLocal_ItemContextRequest(QString());
    EXPECT_EQ(p.filevLocal->View(), LocalFileView::SmallIcons);
    ASSERT_EQ(menu.calls().size(), 1u);
    p.filevLocal_ItemContextRequest(QString()); // dismissed: nothing changes
    EXPECT_EQ(p.filevLocal->View(), LocalFileView::SmallIcons);
}

TEST_F(LocalPane, EditsActOnTheFirstSelectedFile)
{
    QTemporaryDir folder;
    const QString bad = folder.filePath(QStringLiteral("BAD.OVL"));
    ASSERT_TRUE(writeFile(bad, "not a logo"));
    frmLocal& p = open();
    ASSERT_TRUE(loaded(folder.path()));
    // nothing selected: nothing happens
    p.RunFileViewCommand(QStringLiteral("Left"), bad);
    EXPECT_TRUE(box.calls().empty());
    p.filevLocal->select({bad});
    p.RunFileViewCommand(QStringLiteral("hh:MM AM"), bad);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text,
              QStringLiteral("Logo was not converted successfully.\nThe file is not a Logo File."));
    p.RunFileViewCommand(QStringLiteral("Trim SD Logo"), bad);
    EXPECT_EQ(box.calls().size(), 2u);
    // "not a logo" is 10 bytes long, so neither the conversion nor the trim changed the length.
    EXPECT_EQ(QFileInfo(bad).size(), 10) << "a failed edit keeps the file";
}

// With several files selected, an edit acts on the first one only and its report
// says so; the other files are left byte for byte as they were.
TEST_F(LocalPane, EditsOfSeveralSelectedFilesActOnTheFirstAndSaySo)
{
    QTemporaryDir folder;
    logofile::LogoFileContents logo = sample::plainStill(20, 48);
    const QByteArray bytes = sample::bytes(logo);
    QStringList paths;
    for (const char* name : {"A.OVL", "B.OVL", "C.OVL"}) {
        paths << folder.filePath(QLatin1String(name));
        ASSERT_TRUE(writeFile(paths.last(), bytes));
    }
    frmLocal& p = open();
    ASSERT_TRUE(loaded(folder.path()));
    p.filevLocal->select(paths);
    // The order is taken from the view and not from the list passed to select(), so the file that
    // counts as first is the view's first.
    const QStringList selected = p.filevLocal->SelectedItems();
    ASSERT_EQ(selected.size(), 3);
    const QString& first = selected[0];
    const QString name = QFileInfo(first).fileName();
    const QString note = QStringLiteral("Only %1, the first of the 3 selected files, was edited; the others were left "
                                        "as they were.")
                             .arg(name);
    // The logo's left position is a two-byte number at byte 10 of the placement block, high byte
    // first.
    const qsizetype hdLeft = logofile::walkLogoFile(bytes).placementOffset + 10;
    // The edits build on each other in this order. Right puts the left position at 720 - 48 = 672,
    // stored as 0x02 0xA0, and the trim sets it to 0, so the check after the loop depends on the
    // trim coming later.
    const std::pair<const char*, QString> edits[] = {
        {"Right", QStringLiteral("Logo %1 was Right aligned successfully.").arg(name)},
        {"Trim SD Logo", QStringLiteral("Logo %1 was trimmed successfully.").arg(name)},
        {"hh:MM AM", QStringLiteral("Logo %1 has no digital clock to convert.").arg(name)},
    };
    for (const auto& [caption, report] : edits) {
        SCOPED_TRACE(caption);
        box.clear();
        p.RunFileViewCommand(QString::fromLatin1(caption), first);
        ASSERT_EQ(box.calls().size(), 1u);
        EXPECT_EQ(box.last().request.text, report + QLatin1Char('\n') + note);
        // Repeated after every edit, so a change to another file is tied to the caption that
        // caused it.
        for (const QString& other : selected.mid(1))
            EXPECT_EQ(testsupport::readFile(other), bytes) << other.toStdString();
    }
    // "Right" moved the first logo to 720 - 48; the trim took it back to the left.
    const QByteArray edited = testsupport::readFile(first);
    EXPECT_EQ(std::uint8_t(edited[hdLeft]) * 256 + std::uint8_t(edited[hdLeft + 1]), 0);
    EXPECT_EQ(edited.size(), bytes.size());
    EXPECT_NE(edited, bytes);

    // One file selected: the reports have no such line.
    p.filevLocal->select({paths[1]});
    box.clear();
    p.RunFileViewCommand(QStringLiteral("Left"), paths[1]);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo B.OVL was Left aligned successfully."));
}

// A file name holding "%1", "%2" or "%L1" is named as it stands in the note on the other files.
TEST_F(LocalPane, TheNoteOnSeveralSelectedFilesQuotesTheNameAsItStands)
{
    QTemporaryDir folder;
    const QByteArray bytes = sample::bytes(sample::plainStill(20, 48));
    QStringList paths;
    // Both names hold place markers, so the test works whichever one the view lists first. With
    // chained arg() calls the name "%1.OVL" would be inserted first and then have its own %1
    // replaced by the count, giving "2.OVL".
    for (const char* name : {"%2 %1 %L1.OVL", "%1.OVL"}) {
        paths << folder.filePath(QLatin1String(name));
        ASSERT_TRUE(writeFile(paths.last(), bytes));
    }
    frmLocal& p = open();
    ASSERT_TRUE(loaded(folder.path()));
    p.filevLocal->select(paths);
    const QStringList selected = p.filevLocal->SelectedItems();
    ASSERT_EQ(selected.size(), 2);
    const QString name = QFileInfo(selected[0]).fileName();
    box.clear();
    p.RunFileViewCommand(QStringLiteral("Left"), selected[0]);
    ASSERT_EQ(box.calls().size(), 1u);
    // The expected text is joined with plus signs, so the name does not pass through arg() here
    // either.
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo ") + name
                                           + QStringLiteral(" was Left aligned successfully.\nOnly ") + name
                                           + QStringLiteral(", the first of the 2 selected files, was edited; the "
                                                            "others were left as they were."));
}

// Holds the child's side of a paused edit. PausedEdit is given this test's name as
// "JournalPause.Child" further down, so a rename must be made in both places.
TEST(JournalPause, Child)
{
    journalcases::pausedEditChild();
}

// The pane's start on its folder plays back only a logo's own journal: every case of the
// journal as it stands when the program starts, with each said once in the log at most.
TEST_F(LocalPane, ItsStartPutsBackOnlyAFilesOwnJournal)
{
    using namespace journalcases;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        // Each case sets up its logo and journal in a fresh folder and says what must be true
        // after the start: the logo's bytes, whether the journal stays, and whether it is the
        // logo's own.
        const Prepared p = c.make(QDir(folder.path()));
        // Created before the pane, so that it sees the lines logged while the pane starts.
        const LogWatch log;
        pane.reset();
        // The saved path and the data folder below both name the case's folder, so the pane starts
        // there by either route.
        settings->SaveSetting(QStringLiteral("Data"), QStringLiteral("LocalFilePath"), folder.path());
        frmLocal::Setup s = setup();
        s.appDataFolder = folder.path();
        pane = std::make_unique<frmLocal>(s);
        pane->Form_Load();
        pane->show();
        EXPECT_EQ(get(p.logo), p.expected);
        struct stat st {};
        // lstat looks at the directory entry itself, so a journal that is a link with a missing
        // target still counts as present; QFile::exists would follow the link and say no.
        EXPECT_EQ(::lstat(QFile::encodeName(logoJournalPath(p.logo)).constData(), &st) == 0, p.journalStays);
        // The logo's own journal is handled without a log line, while any other is named exactly
        // once.
        EXPECT_EQ(log.naming(logoJournalPath(p.logo)), p.ours ? 0 : 1) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(box.calls().empty());
    }
}

// A second program's edit held half way while the pane starts on its folder: the journal is
// left to the edit, which then ends whole.
TEST_F(LocalPane, ItsStartLeavesAnEditOfAnotherProgramToIt)
{
    using namespace journalcases;
    // Repeats the start for each point at which the other program's edit can be held.
    for (int at : kPauses) {
        SCOPED_TRACE(at);
        QTemporaryDir folder;
        const QString logo = QDir(folder.path()).filePath(QStringLiteral("A.OVL"));
        ASSERT_TRUE(put(logo, pausedLogo()));
        PausedEdit edit(logo, at, QStringLiteral("JournalPause.Child"));
        // Everything below needs the edit to be standing still with its journal on disk, so the
        // case ends here if it is not held.
        ASSERT_TRUE(edit.held());
        // The bytes of the half-done edit. The pane's start must leave exactly these, neither
        // putting the old logo back nor completing the new one.
        const QByteArray meanwhile = get(logo);
        pane.reset();
        settings->SaveSetting(QStringLiteral("Data"), QStringLiteral("LocalFilePath"), folder.path());
        frmLocal::Setup s = setup();
        s.appDataFolder = folder.path();
        pane = std::make_unique<frmLocal>(s);
        pane->Form_Load();
        EXPECT_EQ(get(logo), meanwhile);
        EXPECT_TRUE(QFile::exists(logoJournalPath(logo)));
        // Comes before the last two checks, because the edited logo and the removal of the journal
        // are expected only once the other program has finished.
        EXPECT_TRUE(edit.finished());
        EXPECT_EQ(get(logo), pausedLogoEdited());
        EXPECT_FALSE(QFile::exists(logoJournalPath(logo)));
    }
}
