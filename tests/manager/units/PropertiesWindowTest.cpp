/*
 * Opens unit property windows through their manager and follows edits from the boxes to the unit
 * store. The fixture fills the shared UnitsManager with two units, replaces the log reader with a
 * recording one, and collects the manager's save and clear signals in lists. Tests act on the
 * window's controls and then compare the store, those lists and the manager's collection of open
 * windows. Closing takes effect through the event loop, so settle() has to run before a test
 * checks that a window has gone.
 */
#include "manager/units/clsHardwareProperties.h"
#include "manager/units/frmHardwareProperties.h"

#include "library/DefaultUnitLogin.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/units/PropertiesFallbackPassword.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace manager;

namespace {

// Every test gets its own manager and a newly filled store. UnitsManager is shared by the whole
// program, so it is set in SetUp and released in TearDown.
class PropertiesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        UnitsManager = std::make_shared<clsVirudeUnitsManager>();
        for (const char* ip : {"10.0.0.1", "10.0.0.2"})
            UnitsManager->HardwareList()->Add(makeUnitEntry(QString::fromLatin1(ip), QStringLiteral("Name ") + ip,
                                                            QStringLiteral("user"), QStringLiteral("pw")),
                                              QString::fromLatin1(ip));
        manager.setLogPath(QStringLiteral("/var/log/units"));
        // Answers in place of real log files and notes each request as "folder|address", so tests
        // can check both what was read and how often.
        manager.setLogReader([this](const QString& folder, const QString& ip) {
            logReads << folder + u'|' + ip;
            return QStringLiteral("log of ") + ip;
        });
        QObject::connect(&manager, &clsHardwarePropertiesManager::SaveHardwareChanges,
                         [this](const orvanetalun::clsEntryInfoPtr& unit) { saved.push_back(unit); });
        QObject::connect(&manager, &clsHardwarePropertiesManager::ClearLogRequested,
                         [this](const QString& ip) { cleared << ip; });
    }
    // Windows are closed while the store and the recording lists still exist, since closing them
    // may touch either. Only then is the store dropped.
    void TearDown() override
    {
        manager.UnloadAll();
        UnitsManager.reset();
    }

    // Gives null for a unit without an open window, so tests can assert on the result. Asking
    // ItemExists first avoids looking up a missing key.
    frmHardwareProperties* window(const QString& ip)
    {
        return manager.PropertiesCol().ItemExists(ip) ? manager.PropertiesCol().Item(ip)->window() : nullptr;
    }

    // The condition is never true, so events are processed for the whole wait. That gives closing
    // windows time to leave the collection.
    static void settle()
    {
        testsupport::pumpUntil([] { return false; }, 20);
    }

    // Declared first and therefore destroyed last, after the lists its handlers write to. This is
    // why TearDown unloads the windows beforehand.
    clsHardwarePropertiesManager manager;
    QStringList logReads;
    std::vector<orvanetalun::clsEntryInfoPtr> saved;
    QStringList cleared;
};

} // namespace

TEST_F(PropertiesWindow, AtMostOneWindowPerUnit)
{
    manager.ShowUnitProperties(QStringLiteral("10.0.0.1"));
    frmHardwareProperties* w = window(QStringLiteral("10.0.0.1"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Unit Properties"));
    EXPECT_EQ(w->SSTab1->tabText(0), QStringLiteral("Network"));
    EXPECT_EQ(w->SSTab1->tabText(1), QStringLiteral("Log"));
    EXPECT_EQ(w->txtIPAddress[0]->text(), QStringLiteral("10"));
    EXPECT_EQ(w->txtIPAddress[3]->text(), QStringLiteral("1"));
    // The address identifies the unit in the store and in the manager's collection, so it can be
    // read here but not edited.
    EXPECT_TRUE(w->txtIPAddress[0]->isReadOnly());
    EXPECT_EQ(w->txtName->text(), QStringLiteral("Name 10.0.0.1"));
    EXPECT_EQ(w->txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->txtLog->toPlainText(), QStringLiteral("log of 10.0.0.1"));
    EXPECT_FALSE(w->cmdApply->isEnabled());
    EXPECT_EQ(logReads, QStringList{QStringLiteral("/var/log/units|10.0.0.1")});

    // This unsaved text serves as a marker: if the second ShowUnitProperties loaded the unit
    // again, it would be overwritten and the log would be read twice.
    w->txtName->setText(QStringLiteral("changed, not applied"));
    manager.ShowUnitProperties(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(manager.PropertiesCol().Count(), 1);
    EXPECT_EQ(window(QStringLiteral("10.0.0.1")), w);
    EXPECT_EQ(w->txtName->text(), QStringLiteral("changed, not applied"));
    EXPECT_EQ(logReads.size(), 1);

    manager.ShowUnitProperties(QStringLiteral("10.0.0.2"));
    // An address unknown to the store opens nothing and leaves no record, so the count stays at
    // the two known units.
    manager.ShowUnitProperties(QStringLiteral("10.9.9.9")); // not in the store
    EXPECT_EQ(manager.PropertiesCol().Count(), 2);

    // the close box acts as Cancel; the unit can then be opened again with current values
    w->close();
    settle();
    EXPECT_FALSE(manager.PropertiesCol().ItemExists(QStringLiteral("10.0.0.1")));
    // Changing the store while no window is open shows that reopening reads the unit again and
    // does not bring back the earlier text.
    UnitsManager->GetUnitInfo(QStringLiteral("10.0.0.1"))->setEntryText(QStringLiteral("Renamed"));
    manager.ShowUnitProperties(QStringLiteral("10.0.0.1"));
    ASSERT_TRUE(window(QStringLiteral("10.0.0.1")));
    EXPECT_EQ(window(QStringLiteral("10.0.0.1"))->txtName->text(), QStringLiteral("Renamed"));

    window(QStringLiteral("10.0.0.2"))->cmdCancel_Click();
    settle();
    EXPECT_EQ(manager.PropertiesCol().Count(), 1);
    // Neither the close box nor Cancel may report a change, although the first window held an
    // edited name when it closed.
    EXPECT_TRUE(saved.empty());
}

TEST_F(PropertiesWindow, ApplyWithEmptyBoxesAndOk)
{
    manager.ShowUnitProperties(QStringLiteral("10.0.0.1"));
    frmHardwareProperties* w = window(QStringLiteral("10.0.0.1"));
    ASSERT_TRUE(w);
    // Emptying all three boxes makes Apply fill in each value: the name becomes the unit's
    // address, the login the default user name and the password the fallback.
    for (QLineEdit* box : {w->txtName, w->txtLoginName, w->txtPassword}) {
        box->selectAll();
        box->del(); // an edit by the user enables Apply
    }
    ASSERT_TRUE(w->cmdApply->isEnabled());
    w->cmdApply->click();
    const auto unit = UnitsManager->GetUnitInfo(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(unit->EntryText(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(unit->UserName(), orvanetalun::defaultUnitLogin().userName);
    EXPECT_EQ(unit->Password(), propertiesFallbackPassword());
    // Nothing has been loaded in this test yet, so the fallback must still equal the shipped one.
    EXPECT_EQ(propertiesFallbackPassword(), shippedPropertiesFallbackPassword());
    ASSERT_EQ(saved.size(), 1u);
    // Compares pointers: the signal carries the entry held by the store, already updated, and not
    // a copy.
    EXPECT_EQ(saved[0], unit); // the store's own entry
    EXPECT_FALSE(w->cmdApply->isEnabled());

    // OK without an edit since the last Apply reports nothing
    w->cmdOK_Click();
    settle();
    EXPECT_EQ(saved.size(), 1u);
    EXPECT_FALSE(manager.PropertiesCol().ItemExists(QStringLiteral("10.0.0.1")));

    // OK after an edit applies first
    manager.ShowUnitProperties(QStringLiteral("10.0.0.1"));
    // The earlier window has been closed, so w must be fetched again before it is used.
    w = window(QStringLiteral("10.0.0.1"));
    ASSERT_TRUE(w);
    w->txtLoginName->setFocus();
    // The reopened box holds the default user name applied before, and the inserted letter goes on
    // its end. OK must then save without a separate click on Apply.
    w->txtLoginName->insert(QStringLiteral("x"));
    w->cmdOK_Click();
    settle();
    EXPECT_EQ(saved.size(), 2u);
    // unit was fetched before the window was reopened, yet it shows the new login, because the
    // store's entry is changed in place.
    EXPECT_EQ(unit->UserName(), orvanetalun::defaultUnitLogin().userName + u'x');

    loadPropertiesFallbackPassword([](const QString&, const QString& key, const QString& def) {
        return key == kPropertiesFallbackKey ? QStringLiteral("other") : def;
    });
    EXPECT_EQ(propertiesFallbackPassword(), QStringLiteral("other"));
    // An empty setting counts as no setting and brings back the shipped value. Running this last
    // also leaves the program-wide fallback as it was for later tests.
    loadPropertiesFallbackPassword([](const QString&, const QString&, const QString&) { return QString(); });
    EXPECT_EQ(propertiesFallbackPassword(), shippedPropertiesFallbackPassword());
}

// A rename to another unit's name is refused with a word, and the window stays open with
// nothing changed; its owner's window keeps it in front.
TEST_F(PropertiesWindow, ARenameToAnotherUnitsNameIsRefused)
{
    // Takes the place of the real message box, so the refusal is recorded and no dialog waits for
    // an answer.
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
    QWidget main;
    main.resize(800, 600);
    // The manager is deliberately given a widget inside the main window. The properties window
    // must find and use the top-level window around it.
    QWidget child(&main);
    main.show();
    manager.setOwnerWindow(&child);
    manager.ShowUnitProperties(QStringLiteral("10.0.0.2"));
    frmHardwareProperties* w = window(QStringLiteral("10.0.0.2"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->parentWidget(), &main) << "the owner's own window";
    EXPECT_TRUE(w->isWindow());
    // What the window manager keeps above its owner.
    EXPECT_EQ(w->windowType(), Qt::Dialog);
    ASSERT_TRUE(w->windowHandle());
    ASSERT_TRUE(main.windowHandle());
    EXPECT_EQ(w->windowHandle()->transientParent(), main.windowHandle());
    w->txtName->setText(QStringLiteral("name 10.0.0.1"));
    // Setting the text from code is not typing, so the key handler is called by hand to mark the
    // window as edited. Without an edit, OK would close and apply nothing.
    w->txtEdit_KeyPress();
    w->cmdOK_Click();
    settle();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text,
              QStringLiteral("Unit name name 10.0.0.1 is already used by unit 10.0.0.1. Try a different name."));
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(UnitsManager->GetUnitInfo(QStringLiteral("10.0.0.2"))->EntryText(), QStringLiteral("Name 10.0.0.2"));
    EXPECT_TRUE(manager.PropertiesCol().ItemExists(QStringLiteral("10.0.0.2"))) << "still open";
    // Its own name, in another case, is no other unit's.
    w->txtName->setText(QStringLiteral("NAME 10.0.0.2"));
    // The comparison must leave out the unit being edited; otherwise changing only the case of its
    // own name would be refused as a duplicate.
    w->txtEdit_KeyPress();
    w->cmdOK_Click();
    settle();
    EXPECT_EQ(saved.size(), 1u);
    EXPECT_EQ(UnitsManager->GetUnitInfo(QStringLiteral("10.0.0.2"))->EntryText(), QStringLiteral("NAME 10.0.0.2"));
    // The window is a child of main, a local that is destroyed before TearDown runs, so it has to
    // be closed here.
    manager.UnloadAll();
}

TEST_F(PropertiesWindow, ClearLog)
{
    manager.ShowUnitProperties(QStringLiteral("10.0.0.2"));
    frmHardwareProperties* w = window(QStringLiteral("10.0.0.2"));
    ASSERT_TRUE(w);
    // Clearing empties the box and passes the unit's address on in a signal. It does not close the
    // window.
    w->cmdClearLog->click();
    EXPECT_EQ(cleared, QStringList{QStringLiteral("10.0.0.2")});
    EXPECT_TRUE(w->txtLog->toPlainText().isEmpty());
    EXPECT_TRUE(manager.PropertiesCol().ItemExists(QStringLiteral("10.0.0.2")));

    // the explorer closing closes every window
    manager.UnloadAll();
    settle();
    EXPECT_EQ(manager.PropertiesCol().Count(), 0);
}
