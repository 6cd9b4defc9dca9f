// The smart frame list on a real list box: numbering, order, ids, the label and drops.
#include "studio/animation/clsSmartList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The folder must end in a separator, because FileName is built by plain joining. FileBaseName
// receives the name with its extension.
animation::clsFiles filesNamed(const QStringList& names, const QString& folder = QStringLiteral("/frames/"))
{
    animation::clsFiles files;
    for (const QString& name : names) {
        // A new object for each name is needed: the list holds shared pointers, so reusing one
        // would make the entries all show the last name.
        auto f = std::make_shared<animation::clsFileInfo>();
        f->FileBaseName = name;
        f->FilePath = folder;
        f->FileName = folder + name;
        f->FileExtension = QStringLiteral("bmp");
        files.Add(f);
    }
    return files;
}

class SmartListTest : public ::testing::Test {
protected:
    // Attaching the label writes the count at once, which is why a test finds "0 Frame(s)." before
    // adding anything.
    void SetUp() override
    {
        list.setList(&box);
        list.setLabel(&label);
    }
    QStringList rows() const
    {
        QStringList r;
        for (int i = 0; i < box.count(); ++i)
            r << box.item(i)->text();
        return r;
    }
    // The id of a row is kept in the item's user data, so it travels with the row when the order
    // changes, unlike the row number.
    QList<int> ids() const
    {
        QList<int> r;
        for (int i = 0; i < box.count(); ++i)
            r << box.item(i)->data(Qt::UserRole).toInt();
        return r;
    }
    // Members are destroyed in reverse order, so the frame list goes first, while the box and
    // label it was given still exist. Keep it declared after them.
    QListWidget box;
    QLabel label;
    animation::clsSmartList list;
};

} // namespace

// Ids are handed out in the order of adding and then stay with their rows. The files are returned
// by current row, under keys padded to three digits, so "000" is the top row.
TEST_F(SmartListTest, AddSortAndReturnKeepIds)
{
    EXPECT_EQ(label.text(), "0 Frame(s).");
    const animation::clsFiles files = filesNamed({"MyFill003.bmp", "MyFill001.bmp", "MyFill002.bmp", "Logo.bmp"});
    list.AddItems(&files);
    EXPECT_EQ(rows(), (QStringList{"MyFill003.bmp", "MyFill001.bmp", "MyFill002.bmp", "Logo.bmp"}));
    EXPECT_EQ(ids(), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(label.text(), "4 Frame(s).");
    EXPECT_EQ(list.Count(), 4);
    // The given entries are copied, not kept.
    EXPECT_EQ(files.Item(1)->FileIndex, 0);

    // The sort goes by the number in the name, and a name without one comes first. MyFill003 was
    // added first as id 0 and ends in the last row, giving ids 3, 1, 2, 0.
    list.SequantialSort();
    EXPECT_EQ(rows(), (QStringList{"Logo.bmp", "MyFill001.bmp", "MyFill002.bmp", "MyFill003.bmp"}));
    EXPECT_EQ(ids(), (QList<int>{3, 1, 2, 0}));
    const std::unique_ptr<animation::clsFiles> back = list.ReturnFiles();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Item(QStringLiteral("000"))->FileBaseName, "Logo.bmp");
    EXPECT_EQ(back->Item(QStringLiteral("000"))->FileIndex, -1);
    EXPECT_EQ(back->Item(QStringLiteral("001"))->FileBaseName, "MyFill001.bmp");
    EXPECT_EQ(back->Item(QStringLiteral("003"))->FileBaseName, "MyFill003.bmp");
    // ListIndex is the id and not the row: this file stands in row 3 but was added as 0.
    EXPECT_EQ(back->Item(QStringLiteral("003"))->ListIndex, 0);

    // Equal numbers keep their order.
    list.ClearAll();
    const animation::clsFiles twins = filesNamed({"b002.bmp", "a001.bmp", "c002.bmp"});
    list.AddItems(&twins);
    list.SequantialSort();
    EXPECT_EQ(rows(), (QStringList{"a001.bmp", "b002.bmp", "c002.bmp"}));
}

// After the first of ids 0, 1, 2 is deleted, 1 and 2 remain. Numbering new rows from the row count
// would start at 2 and repeat a live id.
TEST_F(SmartListTest, DeleteThenAddKeepsIdsUnique)
{
    const animation::clsFiles three = filesNamed({"f001.bmp", "f002.bmp", "f003.bmp"});
    list.AddItems(&three);
    box.setCurrentRow(0);
    list.DeleteItem();
    EXPECT_EQ(box.currentRow(), 0); // the row that took its place
    EXPECT_EQ(label.text(), "2 Frame(s).");
    const animation::clsFiles more = filesNamed({"f004.bmp", "f005.bmp"});
    list.AddItems(&more);
    const QList<int> live = ids();
    // A set drops duplicates, so equal sizes mean that no id occurs twice.
    EXPECT_EQ(QSet<int>(live.begin(), live.end()).size(), live.size());
    const std::unique_ptr<animation::clsFiles> back = list.ReturnFiles();
    ASSERT_EQ(back->Count(), 4);
    QStringList names;
    for (const animation::FileInfoRef& f : *back)
        names << f->FileBaseName;
    EXPECT_EQ(names, (QStringList{"f002.bmp", "f003.bmp", "f004.bmp", "f005.bmp"}));

    // Deleting the last row makes the new last one current; the only row leaves none.
    box.setCurrentRow(3);
    list.DeleteItem();
    EXPECT_EQ(box.currentRow(), 2);
    // Clearing restarts the numbering at 0, which deleting single rows does not do.
    list.ClearAll();
    list.AddItems(&three);
    EXPECT_EQ(ids(), (QList<int>{0, 1, 2}));
}

// An empty list returns null and not an empty collection, so a caller must test the result before
// using it.
TEST_F(SmartListTest, MovesAndEmptyCases)
{
    EXPECT_FALSE(list.ReturnFiles());
    animation::clsFiles none;
    // The marker text shows whether the label is written at all: adding nothing, adding null and
    // clearing an empty list must leave it alone.
    label.setText("untouched");
    list.AddItems(&none);
    list.AddItems(nullptr);
    list.ClearAll();
    EXPECT_EQ(label.text(), "untouched");

    const animation::clsFiles files = filesNamed({"a.bmp", "b.bmp", "c.bmp"});
    list.AddItems(&files);
    list.MoveUp(); // no current row
    // Moving up from the first row and down from the last does nothing, rather than wrapping
    // round.
    box.setCurrentRow(0);
    list.MoveUp();
    box.setCurrentRow(2);
    list.MoveDown();
    EXPECT_EQ(rows(), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
    // The moved row stays current, so repeated calls carry the same file along: b goes from row 1
    // to 0, then down twice to row 2, which gives ids 0, 2, 1.
    box.setCurrentRow(1);
    list.MoveUp();
    EXPECT_EQ(rows(), (QStringList{"b.bmp", "a.bmp", "c.bmp"}));
    EXPECT_EQ(box.currentRow(), 0);
    list.MoveDown();
    list.MoveDown();
    EXPECT_EQ(rows(), (QStringList{"a.bmp", "c.bmp", "b.bmp"}));
    EXPECT_EQ(ids(), (QList<int>{0, 2, 1}));
    // A current row that is not selected is left alone.
    box.item(1)->setSelected(false);
    // NoUpdate changes the current item without selecting it. DeleteItem must then remove nothing,
    // since it goes by the selection as well.
    box.setCurrentItem(box.item(1), QItemSelectionModel::NoUpdate);
    list.DeleteItem();
    EXPECT_EQ(box.count(), 3);
}

// Files are picked by extension regardless of case, so PNG passes. They keep the order of the
// drop: f002 stays ahead of f001 because no sort runs.
TEST_F(SmartListTest, DroppedFilesKeepOnlyImages)
{
    QTemporaryDir dir;
    const QStringList names{"f002.bmp", "notes.txt", "f001.PNG"};
    QList<QUrl> urls;
    for (const QString& name : names) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        urls << QUrl::fromLocalFile(dir.filePath(name));
    }
    urls << QUrl::fromLocalFile(dir.path()); // a folder
    QMimeData data;
    data.setUrls(urls);
    list.dropFiles(&data);
    EXPECT_EQ(rows(), (QStringList{"f002.bmp", "f001.PNG"}));
    const std::unique_ptr<animation::clsFiles> back = list.ReturnFiles();
    // Access by number starts at 1, while the string keys start at "000".
    EXPECT_EQ(back->Item(1)->FileName, dir.filePath("f002.bmp"));
    EXPECT_EQ(back->Item(1)->FilePath, dir.path() + "/");
    EXPECT_EQ(back->Item(2)->FileExtension, "PNG");

    // Plain text that looks like a file name carries no URLs and must add nothing.
    QMimeData text;
    text.setText("f003.bmp");
    list.dropFiles(&text);
    EXPECT_EQ(box.count(), 2);
}

// A list box destroyed before the frame list: the events its parts send while
// they go reach the filter without it reading the half-destroyed list box.
TEST(SmartListLifetime, ListBoxDestroyedFirst)
{
    animation::clsSmartList list;
    auto box = std::make_unique<QListWidget>();
    list.setList(box.get());
    // Showing the box first gives it and its parts live state, so that its destruction sends
    // events through the installed filter.
    box->show();
    box.reset();
    // The frame list must drop its pointer when the box dies, or later calls would use freed
    // memory.
    EXPECT_EQ(list.List(), nullptr);
}
