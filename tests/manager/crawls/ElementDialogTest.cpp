/*
 * Drives the text element dialog through its widgets and button handlers, and checks what reaches
 * the receiver. The fixture supplies settings, a receiver that records its calls and a fake
 * message box whose calls can be counted. On OK the fields become an element, which goes to
 * ReceiveNewElemnt in state AddLine and to ModifyElement in state EditLine. GetTextLine works the
 * other way and fills the fields from an element. The state has to be set before OK, because it
 * decides which receiver method is called.
 */
#include "manager/crawls/frmEnterElementText.h"

#include "library/clsOrvansRegistry.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace crawls;

namespace {

// Keeps each element in the order received. An entry in keys belongs to the entry of modified at
// the same index, because ModifyElement appends to both.
struct Receiver : ElementTextReceiver {
    void ReceiveNewElemnt(clsAnimTextElementPtr element) override { added.push_back(element); }
    void ModifyElement(clsAnimTextElementPtr element, const QString& key) override
    {
        modified.push_back(element);
        keys << key;
    }
    std::vector<clsAnimTextElementPtr> added, modified;
    QStringList keys;
};

class ElementDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is emptied before SaveSetting runs below, so files left there by an earlier
        // test do not carry over and the new setting is not removed with them.
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane")).removeRecursively();
        settings_->setAppName(QStringLiteral("ElementDialogTest"));
        settings_->SaveSetting(QStringLiteral("Crawl"), QStringLiteral("UseEnhancedFont"), QStringLiteral("0"));
    }

    std::unique_ptr<frmEnterElementText> open(QPoint owner = {})
    {
        auto d = std::make_unique<frmEnterElementText>(frmEnterElementText::Setup{settings_, owner, {}}, &receiver_);
        // The unique_ptr owns the dialog. With this attribute set, close() would make Qt delete it
        // as well, and the tests also go on reading the dialog after it has closed.
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        return d;
    }

    // Fills the fields and presses OK in the given state.
    void enter(frmEnterElementText& d, int state, const QString& text, const QString& size = "18",
               const QString& h = "1", const QString& v = "2")
    {
        // Font name and justification are not set here, so whatever a test chose in those lists
        // before the call goes into the element.
        d.setTextEntryState(state);
        d.txtAnimText->setPlainText(text);
        d.cmbFontSize->setCurrentText(size);
        d.txtH->setText(h);
        d.txtV->setText(v);
        d.Command2_Click();
    }

    // Shared by all dialogs a test opens, which lets a second dialog find what the first one
    // saved.
    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings_ = std::make_shared<orvanetalun::clsOrvansRegistry>();
    Receiver receiver_;
    forms::FakeMessageBox box_;
    // Declared after box_ and so destroyed before it: the guard never outlives the fake it was
    // given.
    forms::ServiceGuard<forms::MessageBoxService> guard_{box_};
};

} // namespace

TEST_F(ElementDialog, Lists)
{
    auto d = open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Text Teaser"));
    EXPECT_EQ(d->cmbFontName->itemText(0), QStringLiteral("Default Font"));
    EXPECT_EQ(d->cmbFontName->currentIndex(), 0);
    // The extra entry is "Default Font" at index 0. It shifts the catalogue by one, so list index
    // 1 is the first catalogued font.
    EXPECT_EQ(d->cmbFontName->count(), d->fontManager()->Fonts()->Count() + 1);
    EXPECT_EQ(d->cmbFontSize->itemText(0), QStringLiteral("3"));
    EXPECT_EQ(d->cmbFontSize->itemText(d->cmbFontSize->count() - 1), QStringLiteral("90"));
    EXPECT_EQ(d->cmbFontSize->currentText(), QStringLiteral("38"));
    EXPECT_EQ(d->cmbJustification->currentText(), QStringLiteral("Left"));
    EXPECT_EQ(d->txtAnimText->toPlainText(), QStringLiteral("Enter Text Here"));
}

TEST_F(ElementDialog, DefaultFontAndNumbers)
{
    auto d = open();
    enter(*d, frmEnterElementText::AddLine, QStringLiteral("Hello"), QStringLiteral("12.5"), QStringLiteral("abc"),
          QStringLiteral("13.5"));
    ASSERT_EQ(receiver_.added.size(), 1u);
    const auto e = receiver_.added[0];
    // The entry "Default Font" is not stored under its own label: the element carries the name
    // LuxiSerif, which GetTextLine has to turn back into the label.
    EXPECT_EQ(e->FontName(), QStringLiteral("LuxiSerif"));
    EXPECT_EQ(e->AnimText(), QStringLiteral("Hello"));
    // Halves go to the even neighbour: 12.5 becomes 12 here, and 13.5 becomes 14 for V below.
    // Cutting off the fraction would give 13 for V, and rounding halves up would give 13 for the
    // size. Text that is no number, such as "abc", counts as 0.
    EXPECT_EQ(e->FontSize(), 12);
    EXPECT_EQ(e->H(), 0);
    EXPECT_EQ(e->V(), 14);
    EXPECT_FALSE(d->isVisible());

    // Opened again, the element shows "Default Font".
    d->cmbFontName->setCurrentIndex(1);
    // The list was moved to another entry first, so the check below cannot pass on the old
    // selection.
    d->GetTextLine(*e);
    EXPECT_EQ(d->cmbFontName->currentText(), QStringLiteral("Default Font"));

    // A typed name that no catalogued font carries: no font name.
    d->cmbFontName->setCurrentText(QStringLiteral("No Such Font Anywhere"));
    enter(*d, frmEnterElementText::AddLine, QStringLiteral("x"));
    EXPECT_EQ(receiver_.added.back()->FontName(), QString());
}

TEST_F(ElementDialog, CatalogueFontGivesItsPostscriptName)
{
    auto d = open();
    // A count of 1 means that the list holds nothing but "Default Font".
    if (d->cmbFontName->count() < 2)
        GTEST_SKIP() << "no fonts installed";
    d->cmbFontName->setCurrentIndex(1);
    enter(*d, frmEnterElementText::AddLine, QStringLiteral("x"));
    // Item counts from 1 and the list has the default entry at 0, so index 1 in the list and
    // Item(1) in the catalogue are the same font.
    EXPECT_EQ(receiver_.added.back()->FontName(), d->fontManager()->Fonts()->Item(1)->PostscriptName());
}

TEST_F(ElementDialog, RefusedAtOk)
{
    auto d = open();
    // Each of the first four calls breaks one rule: empty text, H above 32767, a size below
    // -32768, and a V that parses as a number but is far too large.
    enter(*d, frmEnterElementText::AddLine, QString());
    enter(*d, frmEnterElementText::AddLine, QStringLiteral("x"), QStringLiteral("18"), QStringLiteral("40000"));
    enter(*d, frmEnterElementText::AddLine, QStringLiteral("x"), QStringLiteral("-40000"));
    enter(*d, frmEnterElementText::AddLine, QStringLiteral("x"), QStringLiteral("18"), QStringLiteral("1"),
          QStringLiteral("1E300"));
    // A catalogued font with a PostScript name of 33 characters.
    auto font = orvanetalun::clsFontInfo::create();
    font->setFullName(QStringLiteral("Long Font"));
    font->setPostscriptName(QString(33, QLatin1Char('P')));
    // The name must be found in the catalogue at OK. An unknown name would be accepted with an
    // empty font name, as in DefaultFontAndNumbers, and the element would then show up in added.
    d->fontManager()->Fonts()->Add(font, QStringLiteral("FONTLONG"));
    d->cmbFontName->setCurrentText(QStringLiteral("Long Font"));
    enter(*d, frmEnterElementText::AddLine, QStringLiteral("x"));

    EXPECT_TRUE(receiver_.added.empty());
    // One message for each of the five refused attempts.
    EXPECT_EQ(box_.calls().size(), 5u);
    EXPECT_TRUE(d->isHidden() || !d->isVisible());

    // Within the limits: accepted, negative positions too.
    d->cmbFontName->setCurrentIndex(0);
    enter(*d, frmEnterElementText::AddLine, QStringLiteral("x"), QStringLiteral("18"), QStringLiteral("-32768"),
          QStringLiteral("32767"));
    ASSERT_EQ(receiver_.added.size(), 1u);
    EXPECT_EQ(receiver_.added[0]->H(), -32768);
}

TEST_F(ElementDialog, EditKeepsKeyAndJustification)
{
    auto d = open();
    d->cmbJustification->setCurrentIndex(1);
    enter(*d, frmEnterElementText::AddLine, QStringLiteral("Centre"));
    ASSERT_EQ(receiver_.added.size(), 1u);
    auto e = receiver_.added[0];
    EXPECT_EQ(e->Justification(), 1);
    // The test gives the added element its key here. The edit below must bring the same key back,
    // both in the element and as the separate argument.
    e->setKey(QStringLiteral("003"));

    // Moved away from the element's value of 1, so GetTextLine has to restore it. Otherwise the
    // edit would store 2.
    d->cmbJustification->setCurrentIndex(2);
    d->setTextEntryState(frmEnterElementText::EditLine);
    d->GetTextLine(*e);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->cmbJustification->currentIndex(), 1);
    d->txtAnimText->setPlainText(QStringLiteral("Changed"));
    d->Command2_Click();
    ASSERT_EQ(receiver_.modified.size(), 1u);
    EXPECT_EQ(receiver_.modified[0]->Key(), QStringLiteral("003"));
    EXPECT_EQ(receiver_.keys, QStringList{QStringLiteral("003")});
    EXPECT_EQ(receiver_.modified[0]->Justification(), 1);
    EXPECT_EQ(receiver_.modified[0]->AnimText(), QStringLiteral("Changed"));

    // Any other state hands the element to nobody; Cancel only hides.
    d->show();
    enter(*d, 0, QStringLiteral("lost"));
    // Shown again so that the check below measures what Command1_Click does and not what the OK
    // before it did.
    d->show();
    d->Command1_Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(receiver_.added.size(), 1u);
    EXPECT_EQ(receiver_.modified.size(), 1u);
}

TEST_F(ElementDialog, OpensAtTheWindowThenWhereItWas)
{
    auto d = open(QPoint(1500, 3000));
    // The owner's position is given in twips, 15 to a pixel: 1500 / 15 = 100 and 3000 / 15 = 200.
    EXPECT_EQ(d->pos(), QPoint(100, 200));
    d->move(300, 150);
    d->close();
    d.reset();
    // The position is saved in twips as well: 300 pixels * 15 = 4500. The dialog opened next must
    // prefer it to the owner's position, which is the same as before.
    EXPECT_EQ(settings_->GetSetting(QStringLiteral("AnimText"), QStringLiteral("EnterAnimTextLeft")),
              QStringLiteral("4500"));
    d = open(QPoint(1500, 3000));
    EXPECT_EQ(d->pos(), QPoint(300, 150));
}
