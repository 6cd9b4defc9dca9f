#include "platform/forms/MsgBox.h"
#include "platform/forms/MousePointer.h"
#include "tests/platform/forms/ModalHelper.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace forms;

namespace {

class ProgramTitle {
public:
    explicit ProgramTitle(const QString& title) : old_(QCoreApplication::applicationName())
    {
        QCoreApplication::setApplicationName(title);
    }
    ~ProgramTitle() { QCoreApplication::setApplicationName(old_); }

private:
    QString old_;
};

} // namespace

TEST(MsgBox, FlagsGiveButtonsIconAndDefaultButton)
{
    struct Case {
        int flags;
        int buttons, icon, defaultButton, defaultAnswer, escapeAnswer;
    };
    const Case cases[] = {
        {vbOKOnly, vbOKOnly, 0, 1, vbOK, vbOK},
        {vbOKCancel | vbExclamation, vbOKCancel, vbExclamation, 1, vbOK, vbCancel},
        {vbAbortRetryIgnore | vbCritical | vbDefaultButton3, vbAbortRetryIgnore, vbCritical, 3, vbIgnore, vbAbort},
        {vbYesNoCancel | vbQuestion | vbDefaultButton2, vbYesNoCancel, vbQuestion, 2, vbNo, vbCancel},
        {vbYesNo | vbInformation | vbDefaultButton2, vbYesNo, vbInformation, 2, vbNo, vbNo},
        {vbRetryCancel | vbCritical, vbRetryCancel, vbCritical, 1, vbRetry, vbCancel},
        // a default button beyond the set falls back to the first
        {vbYesNo | vbDefaultButton3, vbYesNo, 0, 1, vbYes, vbNo},
        {vbOKOnly | vbSystemModal, vbOKOnly, 0, 1, vbOK, vbOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const MsgBoxRequest r = MsgBoxRequest::fromFlags(QStringLiteral("t"), c.flags, QStringLiteral("c"));
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_EQ(r.icon, c.icon);
        EXPECT_EQ(r.defaultButton, c.defaultButton);
        EXPECT_EQ(defaultResult(r), c.defaultAnswer);
        EXPECT_EQ(escapeResult(r.buttons), c.escapeAnswer);
    }
}

TEST(MsgBox, DoubleRecordsAndAnswersInOrderThenDefault)
{
    ProgramTitle title(QStringLiteral("Tessaline"));
    FakeMessageBox box;
    box.script({vbNo, vbCancel});
    {
        ServiceGuard guard(box);
        EXPECT_EQ(MsgBox(QStringLiteral("Save?"), vbYesNoCancel | vbQuestion), vbNo);
        EXPECT_EQ(MsgBox(QStringLiteral("Again?"), vbYesNoCancel, QStringLiteral("Own caption")), vbCancel);
        // script used up: the box's default button
        EXPECT_EQ(MsgBox(QStringLiteral("Sure?"), vbYesNo | vbDefaultButton2), vbNo);
        box.setDefaultAnswer(vbYes);
        EXPECT_EQ(MsgBox(QStringLiteral("Sure?"), vbYesNo | vbDefaultButton2), vbYes);
        EXPECT_EQ(MsgBox(QStringLiteral("Done")), vbYes); // what the test set, even if odd
    }
    ASSERT_EQ(box.calls().size(), 5u);
    const MsgBoxRequest& first = box.calls()[0].request;
    EXPECT_EQ(first.text, QStringLiteral("Save?"));
    EXPECT_EQ(first.title, QStringLiteral("Tessaline"));
    EXPECT_EQ(first.buttons, vbYesNoCancel);
    EXPECT_EQ(first.icon, vbQuestion);
    EXPECT_EQ(box.calls()[1].request.title, QStringLiteral("Own caption"));
    EXPECT_EQ(box.calls()[2].answer, vbNo);
    EXPECT_EQ(box.texts(), (QStringList{"Save?", "Again?", "Sure?", "Sure?", "Done"}));
}

TEST(MsgBox, GuardsNestAndRestoreTheBuiltInService)
{
    FakeMessageBox outer, inner;
    EXPECT_EQ(&ServiceSlot<MessageBoxService>::current(), &MessageBoxService::builtin());
    {
        ServiceGuard a(outer);
        {
            ServiceGuard b(inner);
            MsgBox(QStringLiteral("inner"));
        }
        MsgBox(QStringLiteral("outer"));
    }
    EXPECT_EQ(&ServiceSlot<MessageBoxService>::current(), &MessageBoxService::builtin());
    EXPECT_EQ(inner.texts(), QStringList{"inner"});
    EXPECT_EQ(outer.texts(), QStringList{"outer"});
}

TEST(MsgBox, QtBoxReturnsTheButtonPressed)
{
    ProgramTitle title(QStringLiteral("TalunVova"));
    struct Case {
        int flags;
        QMessageBox::StandardButton press; // NoButton: the Escape key
        int expected;
    };
    const Case cases[] = {
        {vbOKOnly, QMessageBox::Ok, vbOK},
        {vbOKOnly, QMessageBox::NoButton, vbOK},
        {vbOKCancel, QMessageBox::Cancel, vbCancel},
        {vbAbortRetryIgnore, QMessageBox::Retry, vbRetry},
        {vbAbortRetryIgnore, QMessageBox::Ignore, vbIgnore},
        {vbYesNoCancel, QMessageBox::No, vbNo},
        {vbYesNoCancel, QMessageBox::NoButton, vbCancel},
        {vbYesNo, QMessageBox::Yes, vbYes},
        {vbYesNo, QMessageBox::NoButton, vbNo},
        {vbRetryCancel, QMessageBox::Retry, vbRetry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        SCOPED_TRACE(int(c.press));
        QString caption, text;
        int buttonCount = 0;
        onNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            text = box->text();
            buttonCount = int(box->buttons().size());
            if (c.press == QMessageBox::NoButton) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &escape);
            } else {
                box->button(c.press)->click();
            }
        });
        EXPECT_EQ(MsgBox(QStringLiteral("<b>a.bmp</b>"), c.flags | vbQuestion), c.expected);
        EXPECT_EQ(caption, QStringLiteral("TalunVova"));
        EXPECT_EQ(text, QStringLiteral("<b>a.bmp</b>"));
        EXPECT_EQ(buttonCount, int(buttonResults(c.flags).size()));
    }
}

TEST(MsgBox, QtBoxShowsPlainTextAndTheArrowOverTheHourglass)
{
    BusyPointer busy;
    bool plain = false;
    bool arrow = false;
    onNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        plain = box->textFormat() == Qt::PlainText;
        arrow = QGuiApplication::overrideCursor() == nullptr;
        box->button(QMessageBox::Ok)->click();
    });
    MsgBox(QStringLiteral("x < y"), vbExclamation);
    EXPECT_TRUE(plain);
    EXPECT_TRUE(arrow);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

TEST(MsgBox, OpenedBoxAnswersLaterAndLeavesTheCallerRunning)
{
    ProgramTitle title(QStringLiteral("TalunVova"));
    QWidget owner;
    owner.show();
    std::vector<int> answers;
    OpenMsgBox(&owner, QStringLiteral("Continue?"), vbYesNo | vbQuestion, QString(),
               [&](int result) { answers.push_back(result); });
    // open() has returned with the box still up, window-modal to its owner
    EXPECT_TRUE(answers.empty());
    QMessageBox* box = owner.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("TalunVova"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    QPointer<QMessageBox> watch(box);
    box->button(QMessageBox::No)->click();
    EXPECT_EQ(answers, std::vector<int>{vbNo});
    // Escape on a second box gives the set's escape answer; each box answers once
    OpenMsgBox(&owner, QStringLiteral("Again?"), vbYesNo, QString(), [&](int result) { answers.push_back(result); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull()); // the first box has gone
    QMessageBox* second = owner.findChild<QMessageBox*>();
    ASSERT_NE(second, nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(second, &escape);
    EXPECT_EQ(answers, (std::vector<int>{vbNo, vbNo}));
}

TEST(MsgBox, DoubleHoldsOpenedBoxesUntilAnswered)
{
    FakeMessageBox box;
    ServiceGuard guard(box);
    std::vector<int> answers;
    auto record = [&](int r) { answers.push_back(r); };
    // without holding, an opened box answers at once from the script
    box.script({vbNo});
    OpenMsgBox(nullptr, QStringLiteral("now"), vbYesNo, QString(), record);
    EXPECT_EQ(answers, std::vector<int>{vbNo});

    box.setHoldOpen(true);
    OpenMsgBox(nullptr, QStringLiteral("first"), vbYesNo, QString(), record);
    OpenMsgBox(nullptr, QStringLiteral("second"), vbOKOnly, QString(), record);
    EXPECT_EQ(answers.size(), 1u);
    ASSERT_EQ(box.openCount(), 2);
    EXPECT_EQ(box.openRequest().text, QStringLiteral("first"));
    EXPECT_TRUE(box.answerOpen(vbYes));
    EXPECT_EQ(box.openRequest().text, QStringLiteral("second"));
    EXPECT_TRUE(box.answerOpen(vbOK));
    EXPECT_FALSE(box.answerOpen(vbOK));
    EXPECT_EQ(answers, (std::vector<int>{vbNo, vbYes, vbOK}));
    ASSERT_EQ(box.calls().size(), 3u);
    EXPECT_EQ(box.calls()[1].answer, vbYes);
    // a modal show still answers at once while boxes are held
    EXPECT_EQ(MsgBox(QStringLiteral("modal"), vbYesNo | vbDefaultButton2), vbNo);
}

TEST(InputBox, DoubleScriptsTextAndCancel)
{
    ProgramTitle title(QStringLiteral("Tessaline"));
    FakeInputBox input;
    input.script({QStringLiteral("Lobby"), std::nullopt});
    ServiceGuard guard(input);
    EXPECT_EQ(InputBox(QStringLiteral("Name:"), QString(), QStringLiteral("Unit 1")), QStringLiteral("Lobby"));
    EXPECT_EQ(InputBox(QStringLiteral("Name:"), QStringLiteral("Rename")), QString());
    EXPECT_EQ(InputBox(QStringLiteral("Name:"), QString(), QStringLiteral("Unit 1")), QStringLiteral("Unit 1"));
    input.setDefaultAnswer(std::nullopt);
    EXPECT_EQ(InputBox(QStringLiteral("Name:"), QString(), QStringLiteral("Unit 1")), QString());
    ASSERT_EQ(input.calls().size(), 4u);
    EXPECT_EQ(input.calls()[0].title, QStringLiteral("Tessaline"));
    EXPECT_EQ(input.calls()[0].defaultText, QStringLiteral("Unit 1"));
    EXPECT_EQ(input.calls()[1].title, QStringLiteral("Rename"));
    EXPECT_EQ(input.calls()[1].prompt, QStringLiteral("Name:"));
}

TEST(InputBox, QtBoxGivesTheTextOrEmptyOnCancel)
{
    QString proposed;
    onNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        proposed = dialog->textValue();
        dialog->setTextValue(QStringLiteral("Studio B"));
        dialog->accept();
    });
    EXPECT_EQ(InputBox(QStringLiteral("Name:"), QStringLiteral("Rename"), QStringLiteral("Studio A")),
              QStringLiteral("Studio B"));
    EXPECT_EQ(proposed, QStringLiteral("Studio A"));

    onNextModal([](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->setTextValue(QStringLiteral("typed"));
        dialog->reject();
    });
    EXPECT_EQ(InputBox(QStringLiteral("Name:")), QString());
}
