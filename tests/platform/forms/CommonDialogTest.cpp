#include "platform/forms/CommonDialog.h"
#include "platform/vb/VbError.h"
#include "tests/platform/forms/ModalHelper.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeView>

using namespace forms;

namespace {

const QString kPictures =
    QStringLiteral("TIFF Bitmap(TIF)|*.tif|Windows Bitmap(BMP)|*.bmp|Supported Formats|*.tif;*.bmp");

} // namespace

TEST(CommonDialog, OpenHandsTheControlsPropertiesAndKeepsTheChoice)
{
    FakeCommonDialogs dialogs;
    dialogs.answerFile(QStringLiteral("/logos/new.bmp"), 2);
    ServiceGuard guard(dialogs);

    CommonDialog cd;
    cd.setCancelError(true);
    cd.setFilter(kPictures);
    cd.setFilterIndex(3);
    cd.setFlags(cdlOFNHideReadOnly);
    cd.setDialogTitle(QStringLiteral("Get Logo"));
    cd.setInitDir(QStringLiteral("/logos"));
    cd.setFileName(QStringLiteral("C:\\old\\*.ovl"));
    cd.showOpen();

    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    const FileDialogRequest& r = dialogs.fileRequests().front();
    EXPECT_EQ(r.kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(r.title, QStringLiteral("Get Logo"));
    EXPECT_EQ(r.filter, kPictures);
    EXPECT_EQ(r.filterIndex, 3);
    EXPECT_EQ(r.flags, 4);
    EXPECT_EQ(r.initDir, QStringLiteral("/logos"));
    EXPECT_EQ(r.fileName, QStringLiteral("C:\\old\\*.ovl"));
    EXPECT_EQ(cd.fileName(), QStringLiteral("/logos/new.bmp"));
    EXPECT_EQ(cd.fileTitle(), QStringLiteral("new.bmp"));
    EXPECT_EQ(cd.filterIndex(), 2);
}

TEST(CommonDialog, CancelRaisesOnlyWhenAskedAndChangesNothing)
{
    FakeCommonDialogs dialogs; // unscripted: every dialog is cancelled
    ServiceGuard guard(dialogs);
    CommonDialog cd;
    cd.setFileName(QStringLiteral("/logos/kept.ovl"));
    cd.setFilterIndex(5);
    cd.setColor(0x123456);

    EXPECT_NO_THROW(cd.showSave());
    EXPECT_NO_THROW(cd.showColor());

    cd.setCancelError(true);
    try {
        cd.showOpen();
        FAIL() << "no cancel error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), 32755);
        EXPECT_EQ(e.description(), QStringLiteral("Cancel was selected."));
    }
    EXPECT_THROW(cd.showColor(), vb::VbError);
    EXPECT_EQ(cd.fileName(), QStringLiteral("/logos/kept.ovl"));
    EXPECT_EQ(cd.filterIndex(), 5);
    EXPECT_EQ(cd.color(), 0x123456);
    EXPECT_EQ(dialogs.fileRequests().size(), 2u);
    EXPECT_EQ(dialogs.fileRequests()[0].kind, FileDialogRequest::Kind::Save);
}

TEST(CommonDialog, SeveralFilesComeAsFolderAndNamesSeparatedByZeros)
{
    FakeCommonDialogs dialogs;
    dialogs.answerFiles({QStringLiteral("/frames/f001.bmp"), QStringLiteral("/frames/f002.bmp")});
    dialogs.answerFiles({QStringLiteral("/frames/f003.bmp")});
    ServiceGuard guard(dialogs);
    CommonDialog cd;
    cd.setFlags(0x80204);
    cd.showOpen();
    EXPECT_EQ(cd.fileName(), QStringLiteral("/frames") + QChar(0) + QStringLiteral("f001.bmp") + QChar(0)
                                 + QStringLiteral("f002.bmp"));
    cd.showOpen();
    EXPECT_EQ(cd.fileName(), QStringLiteral("/frames/f003.bmp")); // one file is one full path
}

TEST(CommonDialog, ASavedNameWithoutExtensionTakesTheFiltersOrTheDefault)
{
    const QString crawl = QStringLiteral("Crawl Logo (*.ovl)|*.ovl|Rich Text (*.rtf)|*.rtf|Any File|*.*");
    struct Case {
        const char* name;
        QString filter;
        int filterIndex;
        QString defaultExt;
        QString answered;
        int answeredIndex;
        QString expected;
    };
    const Case cases[] = {
        {"the one filter",
         QStringLiteral("OVL Files (*.ovl)|*.ovl"),
         1,
         {},
         QStringLiteral("/d/teaser1"),
         0,
         QStringLiteral("/d/teaser1.ovl")},
        {"an extension of its own stays",
         QStringLiteral("OVL Files (*.ovl)|*.ovl"),
         1,
         {},
         QStringLiteral("/d/teaser1.txt"),
         0,
         QStringLiteral("/d/teaser1.txt")},
        {"the filter left selected", crawl, 1, {}, QStringLiteral("/d/news"), 2, QStringLiteral("/d/news.rtf")},
        {"an index out of range is the first filter",
         crawl,
         9,
         {},
         QStringLiteral("/d/news"),
         0,
         QStringLiteral("/d/news.ovl")},
        {"any file adds nothing", crawl, 3, {}, QStringLiteral("/d/news"), 0, QStringLiteral("/d/news")},
        // A default extension is the dialog's to add (the studio's saves refuse a name without it).
        {"with a default, as the dialog gave it", crawl, 2, QStringLiteral("ova"), QStringLiteral("/d/anim"), 0,
         QStringLiteral("/d/anim")},
        {"no filter", {}, 0, {}, QStringLiteral("/d/list"), 0, QStringLiteral("/d/list")},
        {"a dotted folder",
         QStringLiteral("Units (*.xml)|*.xml"),
         1,
         {},
         QStringLiteral("/d.v2/Units"),
         0,
         QStringLiteral("/d.v2/Units.xml")},
        {"the first of several patterns",
         QStringLiteral("Firmware|*.bin;*.x_bin"),
         1,
         {},
         QStringLiteral("C:\\fw\\app"),
         0,
         QStringLiteral("C:\\fw\\app.bin")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCommonDialogs dialogs;
        dialogs.answerFile(c.answered, c.answeredIndex);
        ServiceGuard guard(dialogs);
        CommonDialog cd;
        cd.setFilter(c.filter);
        cd.setFilterIndex(c.filterIndex);
        cd.setDefaultExt(c.defaultExt);
        cd.showSave();
        EXPECT_EQ(cd.fileName(), c.expected);
    }
    // An opened name is taken as it is.
    FakeCommonDialogs dialogs;
    dialogs.answerFile(QStringLiteral("/d/README"));
    ServiceGuard guard(dialogs);
    CommonDialog cd;
    cd.setFilter(crawl);
    cd.showOpen();
    EXPECT_EQ(cd.fileName(), QStringLiteral("/d/README"));
}

TEST(CommonDialog, QtSaveDialogCompletesATypedNameWithTheSelectedFilter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CommonDialog cd;
    cd.setFilter(QStringLiteral("Crawl Logo (*.ovl)|*.ovl|Rich Text (*.rtf)|*.rtf"));
    cd.setFilterIndex(1);
    cd.setInitDir(dir.path());
    onNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        const QString rtf = qtNameFilters(cd.filter()).at(1);
        dialog->selectNameFilter(rtf);
        emit dialog->filterSelected(rtf); // as the user's choice in the list
        dialog->selectFile(QStringLiteral("news"));
        static_cast<QDialog*>(dialog)->accept();
    });
    cd.showSave();
    EXPECT_EQ(cd.fileName(), dir.filePath(QStringLiteral("news.rtf")));
}

TEST(CommonDialog, ColourAndFolder)
{
    FakeCommonDialogs dialogs;
    dialogs.answerColor(0x0000FF);
    dialogs.answerFolder(QStringLiteral("/data/temp"));
    ServiceGuard guard(dialogs);
    CommonDialog cd;
    cd.setFlags(cdlCCRGBInit);
    cd.setColor(0x00FF00);
    cd.showColor();
    EXPECT_EQ(cd.color(), 0x0000FF);
    ASSERT_EQ(dialogs.colorRequests().size(), 1u);
    EXPECT_EQ(dialogs.colorRequests()[0].color, 0x00FF00);
    EXPECT_EQ(dialogs.colorRequests()[0].flags, 1);

    EXPECT_EQ(browseForFolder(QStringLiteral("Temporary files"), QStringLiteral("/data")),
              QStringLiteral("/data/temp"));
    EXPECT_EQ(browseForFolder(QStringLiteral("Again"), QString()), QString());
    ASSERT_EQ(dialogs.folderRequests().size(), 2u);
    EXPECT_EQ(dialogs.folderRequests()[0].title, QStringLiteral("Temporary files"));
    EXPECT_EQ(dialogs.folderRequests()[0].startFolder, QStringLiteral("/data"));
}

TEST(CommonDialog, FiltersInQtFormMatchAnyCase)
{
    EXPECT_EQ(qtNameFilters(kPictures),
              (QStringList{QStringLiteral("TIFF Bitmap(TIF) (*.[tT][iI][fF])"),
                           QStringLiteral("Windows Bitmap(BMP) (*.[bB][mM][pP])"),
                           QStringLiteral("Supported Formats (*.[tT][iI][fF] *.[bB][mM][pP])")}));
    EXPECT_EQ(qtNameFilters(QStringLiteral("All Files|*.*")), QStringList{QStringLiteral("All Files (*)")});
    EXPECT_EQ(qtNameFilters(QStringLiteral("Orvane Logo(OVL)|*.ovl|dangling")),
              QStringList{QStringLiteral("Orvane Logo(OVL) (*.[oO][vV][lL])")});
    EXPECT_TRUE(qtNameFilters(QString()).isEmpty());
}

TEST(CommonDialog, QtOpenDialogStartsWhereAskedAndReportsTheFilter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("LOGO.BMP")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    CommonDialog cd;
    cd.setFilter(kPictures);
    cd.setFilterIndex(2);
    cd.setDialogTitle(QStringLiteral("Get Key"));
    cd.setInitDir(QStringLiteral("/nonexistent"));
    cd.setFileName(QString(dir.path()).replace(QLatin1Char('/'), QLatin1Char('\\')) + QStringLiteral("\\*.bmp"));
    QString startFolder, startFilter, title;
    onNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        startFolder = dialog->directory().absolutePath();
        startFilter = dialog->selectedNameFilter();
        dialog->selectNameFilter(qtNameFilters(kPictures).at(2));
        dialog->selectFile(QStringLiteral("LOGO.BMP"));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as the Open button
    });
    cd.showOpen();
    EXPECT_EQ(title, QStringLiteral("Get Key"));
    EXPECT_EQ(startFolder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(startFilter, QStringLiteral("Windows Bitmap(BMP)")); // shown without its patterns
    EXPECT_EQ(cd.fileName(), dir.filePath(QStringLiteral("LOGO.BMP")));
    EXPECT_EQ(cd.filterIndex(), 3);

    onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    cd.setCancelError(true);
    EXPECT_THROW(cd.showSave(), vb::VbError);
}

TEST(CommonDialog, QtColourDialogUsesTheLowByteAsRed)
{
    CommonDialog cd;
    cd.setFlags(cdlCCRGBInit);
    cd.setColor(0x0080FF); // orange: red FF, green 80
    QColor initial;
    onNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        initial = dialog->currentColor();
        dialog->setCurrentColor(QColor(0x10, 0x20, 0x30));
        dialog->accept();
    });
    cd.showColor();
    EXPECT_EQ(initial, QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(cd.color(), 0x302010);
}

TEST(CommonDialog, QtFileDialogShowsEveryColumn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"A LOGO WITH A LONG NAME FOR THE NAME COLUMN.OVL", "KEY.BMP"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(123456, 'x'));
    }
    CommonDialog cd;
    cd.setInitDir(dir.path());
    bool checked = false;
    onNextModal([&](QWidget* w) {
        auto* tree = w->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        // The folder is read in the background.
        testsupport::pumpUntil([&] { return tree->model()->rowCount(tree->rootIndex()) == 2; });
        QApplication::processEvents();
        const QHeaderView* header = tree->header();
        ASSERT_EQ(header->count(), 4);
        int right = 0;
        for (int c = 0; c < header->count(); ++c) {
            ASSERT_FALSE(header->isSectionHidden(c)) << c;
            // Every size, type and date fits its column.
            for (int row = 0; c > 0 && row < 2; ++row) {
                const QString text = tree->model()->index(row, c, tree->rootIndex()).data().toString();
                EXPECT_GT(header->sectionSize(c), tree->fontMetrics().horizontalAdvance(text))
                    << c << " " << text.toStdString();
            }
            right = header->sectionPosition(c) + header->sectionSize(c);
        }
        EXPECT_LE(right, tree->viewport()->width());
        checked = true;
        static_cast<QDialog*>(w)->reject();
    });
    cd.showOpen();
    EXPECT_TRUE(checked);
}

TEST(CommonDialog, QtFolderBrowserOpensOnTheStartFolderAndShowsTheSelection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Temp/Inner")));
    const QString start = dir.filePath(QStringLiteral("Temp"));
    const QString inner = QDir(start).filePath(QStringLiteral("Inner"));

    QString title, startFolder, startStatus, changedStatus;
    bool native = true;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    onNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        mode = dialog->fileMode();
        startFolder = dialog->directory().absolutePath();
        auto* status = dialog->findChild<QLabel*>(QStringLiteral("folderStatus"));
        ASSERT_NE(status, nullptr);
        startStatus = status->text();
        emit dialog->currentChanged(inner); // the user moves the selection
        changedStatus = status->text();
        dialog->selectFile(QStringLiteral("Inner"));
        static_cast<QDialog*>(dialog)->accept();
    });
    // Paths made on Windows come with "\".
    const QString chosen = browseForFolder(QStringLiteral("Temporary Files Folder"),
                                           QString(start).replace(QLatin1Char('/'), QLatin1Char('\\')));
    EXPECT_EQ(title, QStringLiteral("Temporary Files Folder"));
    EXPECT_FALSE(native);
    EXPECT_EQ(mode, QFileDialog::Directory);
    EXPECT_EQ(startFolder, QDir(start).absolutePath());
    EXPECT_EQ(startStatus, QDir(start).absolutePath());
    EXPECT_EQ(changedStatus, inner);
    EXPECT_EQ(chosen, inner);

    onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(browseForFolder(QStringLiteral("Again"), start), QString());
}
