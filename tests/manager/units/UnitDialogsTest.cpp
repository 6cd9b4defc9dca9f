/*
 * Drives the dialogs that add a hardware unit and a group by filling their boxes and calling their
 * click handlers, then checks three places for the result: the unit store, the recorded messages
 * and a fake explorer view. The store is the shared UnitsManager pointer, which the fixture builds
 * afresh with one unit before a test and drops afterwards. Within a test the store, the fake view
 * and the message record carry over from one dialog to the next, so looped cases build on what
 * earlier ones added. The last test needs none of this and checks SplitAddress as a plain
 * function.
 */
#include "manager/units/frmAddGroup.h"
#include "manager/units/frmAddHardware.h"

#include "library/DefaultUnitLogin.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/units/UnitFields.h"
#include "manager/units/UnitsViewsHost.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <limits>

using namespace manager;

namespace {

// Records the keys of the entries a dialog hands over, in order of arrival, so a test can compare
// the tree and the list separately. Nothing clears the two lists, so they hold everything added
// since the test began.
class FakeViews : public UnitsViewsHost {
public:
    // Returned as is by ListType(); a test sets it before OK to choose which kind of list the
    // dialog finds on show.
    int listType = 1;
    QStringList tree;
    QStringList list;

    void AddTreeNodes(const orvanetalun::clsEntriesPtr& entries) override
    {
        for (const auto& e : *entries)
            tree << e->Key();
    }
    int ListType() const override { return listType; }
    void AddListItems(const orvanetalun::clsEntriesPtr& entries, bool append) override
    {
        // A new entry has to be appended to the list on show; a call with false fails the test
        // that made it.
        EXPECT_TRUE(append);
        for (const auto& e : *entries)
            list << e->Key();
    }
};

class UnitDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        UnitsManager = std::make_shared<clsVirudeUnitsManager>();
        UnitsManager->HardwareList()->Add(makeUnitEntry(QStringLiteral("10.0.0.7"), QStringLiteral("Seven"),
                                                        QStringLiteral("u"), QStringLiteral("p")),
                                          QStringLiteral("10.0.0.7"));
    }
    void TearDown() override { UnitsManager.reset(); }

    // Sets the boxes from code, so no key presses are involved and text that typing would not
    // allow, such as a blank, can be tried. A list shorter than four leaves the remaining boxes
    // empty, because value() gives an empty string past the end.
    static void fill(frmAddHardware& dlg, const QStringList& parts)
    {
        for (int i = 0; i < 4; ++i)
            dlg.txtIPAddress[std::size_t(i)]->setText(parts.value(i));
    }

    forms::FakeMessageBox box;
    // Must stay below box: members are built in order and destroyed in reverse, so the guard goes
    // while the box it refers to still exists.
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
    FakeViews views;
};

// Sends a key press through the widget's normal event handling, so its key filtering takes part,
// unlike with setText. sendEvent returns only after delivery, which is why the event can live on
// the stack and the text can be checked at once.
void press(QWidget* w, Qt::Key key, const QString& text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
}

} // namespace

TEST_F(UnitDialogs, AddressBoxesTakeDigitsOnly)
{
    frmAddHardware dlg(&views);
    QLineEdit* first = dlg.txtIPAddress[0];
    press(first, Qt::Key_1, QStringLiteral("1"));
    press(first, Qt::Key_A, QStringLiteral("a"));
    press(first, Qt::Key_Period, QStringLiteral("."));
    EXPECT_EQ(first->text(), QStringLiteral("1"));
    press(first, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(first->text(), QString());
    // The insert goes in as one piece without key events, so the filter has to work on whole text
    // too: "1a-2" loses the letter and the dash and leaves "12".
    first->insert(QStringLiteral("1a-2")); // pasted text
    EXPECT_EQ(first->text(), QStringLiteral("12"));
    press(first, Qt::Key_3, QStringLiteral("3"));
    press(first, Qt::Key_4, QStringLiteral("4")); // a fourth digit
    EXPECT_EQ(first->text(), QStringLiteral("123"));
    first->clear();
    first->insert(QStringLiteral("98765"));
    EXPECT_EQ(first->text(), QStringLiteral("987"));

    // Validation drops leading zeros, so "010" becomes "10", but leaves an empty box empty instead
    // of turning it into 0.
    first->setText(QStringLiteral("010"));
    dlg.txtIPAddress_Validate(0);
    EXPECT_EQ(first->text(), QStringLiteral("10"));
    dlg.txtIPAddress[1]->setText(QString());
    dlg.txtIPAddress_Validate(1);
    EXPECT_EQ(dlg.txtIPAddress[1]->text(), QString());
}

TEST_F(UnitDialogs, AddHardwareChecksAndAdds)
{
    struct Case {
        const char* what;
        QStringList parts;
        const char* message; // null: the unit is added
        const char* address;
    };
    const Case cases[] = {
        {"a part of 256", {"10", "0", "256", "1"}, "Invalid IP Address.", nullptr},
        {"an empty fourth box", {"10", "0", "0", ""}, "Invalid IP Address.", nullptr},
        {"a blank box", {"10", " ", "0", "1"}, "Invalid IP Address.", nullptr},
        {"a duplicate address",
         {"10", "0", "0", "7"},
         "Unit IP Address already exists. Try a different IP Address.",
         nullptr},
        {"a duplicate after leading zeros go",
         {"010", "0", "00", "007"},
         "Unit IP Address already exists. Try a different IP Address.",
         nullptr},
        {"leading zeros", {"010", "0", "0", "1"}, nullptr, "10.0.0.1"},
        {"the top address", {"255", "255", "255", "255"}, nullptr, "255.255.255.255"},
    };
    for (const Case& c : cases) {
        box.clear();
        const int before = UnitsManager->HardwareList()->Count();
        // Cleared on each pass, so a set flag afterwards can come only from this case.
        UnitsManager->setDirtyUnitsFlag(false);
        frmAddHardware dlg(&views);
        fill(dlg, c.parts);
        dlg.cmdOK_Click();
        if (c.message) {
            // An assertion that ends the test, since last() below needs a recorded call.
            ASSERT_EQ(box.calls().size(), 1u) << c.what;
            EXPECT_EQ(box.last().request.text, QString::fromLatin1(c.message)) << c.what;
            EXPECT_EQ(box.last().request.icon, forms::vbCritical) << c.what;
            EXPECT_EQ(box.last().request.title, forms::programTitle()) << c.what;
            EXPECT_EQ(UnitsManager->HardwareList()->Count(), before) << c.what;
            EXPECT_FALSE(UnitsManager->DirtyUnitsFlag()) << c.what;
            EXPECT_NE(dlg.result(), QDialog::Accepted) << c.what;
        } else {
            EXPECT_TRUE(box.calls().empty()) << c.what;
            EXPECT_EQ(UnitsManager->HardwareList()->Count(), before + 1) << c.what;
            EXPECT_TRUE(UnitsManager->GetUnitInfo(QString::fromLatin1(c.address))) << c.what;
            EXPECT_TRUE(UnitsManager->DirtyUnitsFlag()) << c.what;
            EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.what;
        }
    }
    // Checked after all the cases: a refused unit that still reached the view would show up here
    // as an extra key.
    EXPECT_EQ(views.tree, (QStringList{QStringLiteral("10.0.0.1"), QStringLiteral("255.255.255.255")}));
    EXPECT_EQ(views.list, views.tree);
}

TEST_F(UnitDialogs, ANameLongerThanTheStoreTakesIsRefused)
{
    const int limit = clsVirudeUnitsManager::kMaxUnitNameLength;
    // One above the limit, far above it, and exactly at it, so the boundary is tested from both
    // sides; only the last is stored.
    for (const int length : {limit + 1, 5 * 1024 * 1024, limit}) {
        box.clear();
        const int before = UnitsManager->HardwareList()->Count();
        frmAddHardware dlg(&views);
        // The remainder keeps the last part within 0 to 249, a valid number for any length; 5 *
        // 1024 * 1024 gives 130.
        fill(dlg, {"10", "9", "0", QString::number(length % 250)});
        // QLineEdit cuts text to its maximum length, so without this the longest name would never
        // reach the dialog's own check.
        dlg.txtName->setMaxLength(std::numeric_limits<int>::max()); // as a pasted or set name
        dlg.txtName->setText(QString(length, u'n'));
        dlg.cmdOK_Click();
        const bool refused = length > limit;
        EXPECT_EQ(UnitsManager->HardwareList()->Count(), before + (refused ? 0 : 1)) << length;
        ASSERT_EQ(box.calls().size(), refused ? 1u : 0u) << length;
        if (refused) {
            EXPECT_EQ(box.last().request.text,
                      QStringLiteral("The unit name is too long: at most %1 characters.").arg(limit));
        }
    }
}

// A unit takes no name another unit has, whatever its case and outer blanks: the user is told
// which unit has it, and nothing is added.
TEST_F(UnitDialogs, ANameAnotherUnitHasIsRefused)
{
    for (const char* name : {"Seven", "seven", "  SEVEN "}) {
        box.clear();
        const int before = UnitsManager->HardwareList()->Count();
        frmAddHardware dlg(&views);
        // This address is free, so the name is the only reason for a refusal.
        fill(dlg, {"10", "0", "0", "8"});
        dlg.txtName->setText(QString::fromLatin1(name));
        dlg.cmdOK_Click();
        ASSERT_EQ(box.calls().size(), 1u) << name;
        // The message shows the name trimmed but in the case typed: "  SEVEN " is reported as
        // SEVEN.
        EXPECT_EQ(box.last().request.text,
                  QStringLiteral("Unit name %1 is already used by unit 10.0.0.7. Try a different name.")
                      .arg(QString::fromLatin1(name).trimmed()));
        EXPECT_EQ(UnitsManager->HardwareList()->Count(), before) << name;
        EXPECT_NE(dlg.result(), QDialog::Accepted) << name;
    }
    // An empty name is the address, which names no other unit.
    box.clear();
    frmAddHardware dlg(&views);
    // The same address as in the refused attempts: it can be added now because they left nothing
    // behind.
    fill(dlg, {"10", "0", "0", "8"});
    dlg.cmdOK_Click();
    EXPECT_TRUE(box.calls().empty());
    EXPECT_TRUE(UnitsManager->GetUnitInfo(QStringLiteral("10.0.0.8")));
}

TEST_F(UnitDialogs, EmptyBoxesGiveTheDefaults)
{
    views.listType = 4; // the list shows groups: only the tree gets the unit
    frmAddHardware dlg(&views);
    fill(dlg, {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2")});
    // A name of blanks counts as empty, so the unit is named after its address.
    dlg.txtName->setText(QStringLiteral("  "));
    dlg.txtLoginName->setText(QString());
    dlg.cmdOK_Click();
    const auto unit = UnitsManager->GetUnitInfo(QStringLiteral("10.0.0.2"));
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->EntryText(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(unit->UserName(), orvanetalun::defaultUnitLogin().userName);
    EXPECT_EQ(unit->Password(), orvanetalun::defaultUnitLogin().password);
    EXPECT_EQ(unit->Key(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(unit->Path(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(unit->EntryType(), orvanetalun::eEntryType::tHardware);
    EXPECT_EQ(dlg.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(views.tree, QStringList{QStringLiteral("10.0.0.2")});
    EXPECT_TRUE(views.list.isEmpty());

    frmAddHardware typed(nullptr); // without an explorer only the store changes
    fill(typed, {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("3")});
    typed.txtLoginName->setText(QStringLiteral(" op "));
    typed.txtPassword->setText(QStringLiteral("pw"));
    typed.cmdOK_Click();
    // Unlike the unit name, a typed login name keeps its outer blanks.
    EXPECT_EQ(UnitsManager->GetUnitInfo(QStringLiteral("10.0.0.3"))->UserName(), QStringLiteral(" op "));
    EXPECT_EQ(UnitsManager->GetUnitInfo(QStringLiteral("10.0.0.3"))->Password(), QStringLiteral("pw"));

    frmAddHardware cancelled(&views);
    fill(cancelled, {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4")});
    cancelled.cmdCancel_Click();
    EXPECT_FALSE(UnitsManager->GetUnitInfo(QStringLiteral("10.0.0.4")));
}

TEST_F(UnitDialogs, AddGroup)
{
    views.listType = 4;
    frmAddGroup dlg(&views);
    // A blank group name adds nothing and leaves the dialog unaccepted, and the same dialog then
    // takes a proper name.
    dlg.txtGroupName->setText(QStringLiteral("   "));
    dlg.cmdOK_Click();
    EXPECT_EQ(UnitsManager->Groups()->Count(), 0);
    EXPECT_NE(dlg.result(), QDialog::Accepted);

    dlg.txtGroupName->setText(QStringLiteral("  North  "));
    dlg.cmdOK_Click();
    ASSERT_TRUE(UnitsManager->Groups()->ItemExists(QStringLiteral("North")));
    // Item() is called with 1 for the first group. The stored name has lost its outer blanks.
    EXPECT_EQ(UnitsManager->Groups()->Item(1)->GroupName(), QStringLiteral("North"));
    EXPECT_EQ(UnitsManager->Groups()->Item(1)->MembersList().Count(), 0);
    EXPECT_TRUE(UnitsManager->DirtyUnitsFlag());
    EXPECT_EQ(views.tree, QStringList{QStringLiteral("North")});
    EXPECT_EQ(views.list, QStringList{QStringLiteral("North")});

    UnitsManager->setDirtyUnitsFlag(false);
    frmAddGroup again(&views);
    // Differs from the stored North only in case, which is enough to count as a duplicate.
    again.txtGroupName->setText(QStringLiteral("NORTH"));
    again.cmdOK_Click();
    // The record is not cleared during this test, so a count of one also proves that the blank
    // name and the successful add showed no message.
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Group name already exists. Try a different name."));
    EXPECT_EQ(box.last().request.buttons, forms::vbOKCancel);
    EXPECT_EQ(box.last().request.icon, forms::vbCritical);
    EXPECT_EQ(UnitsManager->Groups()->Count(), 1);
    EXPECT_FALSE(UnitsManager->DirtyUnitsFlag());
}

TEST(AddressSplit, NeverReadsPastTheText)
{
    struct Case {
        const char* address;
        std::array<QString, 4> parts;
    };
    // Parts the address lacks come back empty, and whatever follows the third dot stays together
    // in the fourth part, so "1.2.3.4.5" ends in "4.5". Qt treats null and empty strings as equal,
    // so either passes for a missing part.
    const Case cases[] = {
        {"10.0.0.1", {"10", "0", "0", "1"}},
        {"10.0.1", {"10", "0", "1", ""}},
        {"10", {"10", "", "", ""}},
        {"", {"", "", "", ""}},
        {"1.2.3.4.5", {"1", "2", "3", "4.5"}},
        {"...", {"", "", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitAddress(QString::fromLatin1(c.address)), c.parts) << c.address;
}
