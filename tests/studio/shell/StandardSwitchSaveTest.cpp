// A logo formatted for one video standard is never saved under another's header.
#include "tests/studio/shell/PictureShellFixture.h"

#include "tests/support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>

// The format flag must fall with every change of standard, and a save without it must show the
// message and leave the target file alone. The test formats a picture by ticking a box and
// trimming, then walks through the standards, and at the end formats again to show that a zoom
// keeps the flag.
TEST_F(PictureShellTest, SaveAfterAStandardSwitchAsksForANewFormat)
{
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    put("File", "Standard", "0");
    auto w = start();
    ASSERT_EQ(w->state().VideoStandard, 0);
    ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(*w));
    w->sGrabHand[0]->setChecked(true);
    w->cbTrim->click();
    ASSERT_TRUE(w->state().LogoFormatted);

    const QString target = dir.filePath(QStringLiteral("still.ovl"));
    {
        // The inner block closes the file, so its bytes are on disk before the loop reads them.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the previous logo");
    }
    // Standard 0 is already set, so it comes last: each pass is then a real change.
    for (int standard : {1, 2, 3, 0}) {
        SCOPED_TRACE(standard);
        w->selectStandard(standard);
        ASSERT_EQ(w->state().VideoStandard, standard);
        EXPECT_FALSE(w->state().LogoFormatted);
        EXPECT_FALSE(w->mnuUndoForm->isEnabled());
        box_.clear();
        // The dialog has an answer ready, so a save that went ahead would overwrite the old bytes.
        dialogs.answerFile(target);
        w->cbSave->click();
        EXPECT_EQ(box_.texts(), QStringList{"Please Format Logo to ensure size compliance before Save Function."});
        EXPECT_EQ(testsupport::readFile(target), QByteArray("the previous logo"));
    }

    // A zoom toggle keeps the standard and the format.
    w->selectStandard(2);
    ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(*w));
    w->sGrabHand[0]->setChecked(true);
    box_.clear();
    w->cbTrim->click();
    ASSERT_TRUE(w->state().LogoFormatted) << box_.texts().join(u'|').toStdString();
    w->mnuZoom->trigger();
    EXPECT_TRUE(w->state().LogoFormatted);
}
