// Unit properties windows in the explorer: one per unit, closed with the explorer, and the
// two requests a window sends back.
#include "ExplorerWindowFixtures.h"

#include "manager/explorer/ExplorerListView.h"
#include "manager/units/clsHardwareProperties.h"
#include "manager/units/frmHardwareProperties.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace manager;
using namespace explorertest;

namespace {

const QString kA = QStringLiteral("10.9.0.1");
const QString kB = QStringLiteral("10.9.0.2");

// SetUp() stops the test when load() fails, because a fatal failure in a fixture's SetUp() keeps
// the test body from running. The bodies can therefore use ftp() without a check.
class ExplorerProperties : public ExplorerWindowTest {
protected:
    void SetUp() override
    {
        writeUnits({{kA, QStringLiteral("Alpha")}, {kB, QStringLiteral("Beta")}});
        ASSERT_TRUE(load());
    }
    // Goes through the properties manager on every call. That manager is null once the explorer
    // has closed, so nothing may call this after ftp().close().
    clsHardwarePropertiesCol& open() { return ftp().HardwarePropertiesManager()->PropertiesCol(); }
    void writeLog(const QString& name, const QByteArray& text)
    {
        QFile f(QDir(ftp().LogFilesFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(ExplorerProperties, OneWindowPerUnitAllClosedWithTheExplorer)
{
    writeLog(kA + QStringLiteral(".log"), "01/02/2026-10:00:00AM  Logged in\r\n");
    ftp().ShowUnitProperties(kA);
    ASSERT_EQ(open().Count(), 1);
    // Held in a QPointer because closing the explorer may delete the window. The pointer then
    // turns null by itself, and the last checks accept a deleted window as well as a hidden one.
    QPointer<frmHardwareProperties> first = open().Item(kA)->window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->txtLog->toPlainText().contains(QStringLiteral("Logged in")));
    ftp().ShowUnitProperties(kA);
    EXPECT_EQ(open().Count(), 1);
    EXPECT_EQ(open().Item(kA)->window(), first);
    // No stored unit has this address. The count of 2 after the next call shows that the request
    // opened no window.
    ftp().ShowUnitProperties(QStringLiteral("10.9.0.99"));
    ftp().ShowUnitProperties(kB);
    ASSERT_EQ(open().Count(), 2);
    QPointer<frmHardwareProperties> second = open().Item(kB)->window();

    ASSERT_TRUE(ftp().close());
    EXPECT_FALSE(ftp().HardwarePropertiesManager());
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_TRUE(!second || !second->isVisible());
}

TEST_F(ExplorerProperties, ApplyRenamesTheNodeAndRowAndMarksTheStore)
{
    ftp().ShowUnitProperties(kA);
    frmHardwareProperties* w = open().Item(kA)->window();
    w->txtName->setText(QStringLiteral("Renamed"));
    w->txtLoginName->setText(QStringLiteral("newuser"));
    w->txtPassword->setText(QStringLiteral("newpw"));
    // setText() sends no key event, so the handler for typing is called by hand before the click
    // on Apply.
    w->txtEdit_KeyPress();
    w->cmdApply->click();
    const orvanetalun::clsEntryInfoPtr stored = UnitsManager->GetUnitInfo(kA);
    EXPECT_EQ(stored->EntryText(), QStringLiteral("Renamed"));
    EXPECT_EQ(stored->UserName(), QStringLiteral("newuser"));
    EXPECT_EQ(stored->Password(), QStringLiteral("newpw"));
    // The address is the key that the store, the node and the row are looked up by, so a rename
    // must leave it alone.
    EXPECT_EQ(stored->IPAddress(), kA);
    EXPECT_EQ(node(kA)->NodeText(), QStringLiteral("Renamed"));
    EXPECT_EQ(tree().node(node(kA)->ControlKey())->text(0), QStringLiteral("Renamed"));
    EXPECT_EQ(list().FTPListItems().Item(kA)->EntryText(), QStringLiteral("Renamed"));
    EXPECT_TRUE(UnitsManager->DirtyUnitsFlag());

    // An entry of a unit that has left the store changes nothing.
    auto gone = makeUnitEntry(QStringLiteral("10.9.0.50"), QStringLiteral("X"), QString(), QString());
    // Apply has just set the flag. Without this reset the check below could not tell an ignored
    // entry from a saved one.
    UnitsManager->setDirtyUnitsFlag(false);
    ftp().HardwarePropertiesManager_SaveHardwareChanges(gone);
    EXPECT_FALSE(UnitsManager->DirtyUnitsFlag());
}

TEST_F(ExplorerProperties, ClearLogWithoutAConnectionDeletesTheFileInLogsOnly)
{
    writeLog(kA + QStringLiteral(".log"), "line\r\n");
    ftp().ShowUnitProperties(kA);
    open().Item(kA)->window()->cmdClearLog->click();
    EXPECT_FALSE(QFile::exists(QDir(ftp().LogFilesFolder()).filePath(kA + QStringLiteral(".log"))));
    // A missing log: nothing visible happens.
    ftp().HardwarePropertiesManager_ClearLogRequested(kA);
    // The click above has already deleted the log, so this second request finds no file. The check
    // covers both requests: neither showed a message box.
    EXPECT_TRUE(box.calls().empty());

    // An address that reads as a path stays inside the logs folder.
    const QString outside = QDir(data.path()).filePath(QStringLiteral("x.log"));
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
    // Closed before the request, since on Windows an open handle can itself block a delete and the
    // file would survive for the wrong reason.
    f.close();
    ftp().HardwarePropertiesManager_ClearLogRequested(QStringLiteral("../x"));
    EXPECT_TRUE(QFile::exists(outside));
}

} // namespace
