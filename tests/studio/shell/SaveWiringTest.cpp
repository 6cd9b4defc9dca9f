// Save Logo on a real main window: the button, the menu item, the writer of
// the standard and the check list.
#include "tests/studio/shell/PictureShellFixture.h"

#include "common/logofile/LogoFile.h"
#include "studio/formatting/SaveLogo.h"
#include "studio/shell/frmCheckList.h"
#include "tests/support/TestSupport.h"

#include "platform/serial/SerialComm.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Drives Save Logo through a real main window, with message boxes and file dialogs replaced by
// fakes that give scripted answers and record what was asked. Each test brings the window to a
// state, triggers the save, then checks the recorded messages, the file on disk and the window's
// state. A save needs a formatted logo first, so the tests either format a picture or set the flag
// directly.
class SaveWiringTest : public PictureShellTest {
protected:
    // A 525 picture with an opaque left half, formatted into segment 0.
    void formatPicture(frmStart& w)
    {
        ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(w));
        w.sGrabHand[0]->setChecked(true);
        w.cbTrim->click();
        ASSERT_TRUE(w.state().LogoFormatted);
        // Drops messages from loading and formatting, so that the first text a test reads
        // afterwards comes from the save.
        box_.clear();
    }
    forms::FakeCommonDialogs dialogs_;
    // Declared after dialogs_, so it is destroyed first and the fake outlives its registration.
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard_{dialogs_};
};

} // namespace

TEST_F(SaveWiringTest, MenuItemPressesTheButton)
{
    auto w = start();
    w->state().LogoFormatted = false;
    box_.clear();
    w->mnuSave->trigger();
    EXPECT_EQ(box_.texts(), QStringList{"Please Format Logo to ensure size compliance before Save Function."});
    EXPECT_TRUE(dialogs_.fileRequests().empty());
    ASSERT_TRUE(w->cAnni1);
    EXPECT_EQ(w->cAnni1->text(), "Animation");
    EXPECT_FALSE(w->cAnni1->isChecked());
}

TEST_F(SaveWiringTest, SavesA525StillAndReadsItBack)
{
    put("File", "Standard", "0");
    auto w = start();
    ASSERT_EQ(w->state().VideoStandard, 0);
    formatPicture(*w);
    w->state().ThumbnailsOn = false;
    const QString target = dir.filePath(QStringLiteral("still.ovl"));
    {
        // A 3-byte file already stands at the target, so the size check below also shows that it
        // was replaced.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Cleared here so that the 1 expected after the click can only come from this save.
    w->checkList().setValue(6, 0);
    dialogs_.answerFile(target);
    box_.script({forms::vbYes});
    w->cbSave->click();

    const QByteArray file = testsupport::readFile(target);
    // Header 28, end marker 8 and placement block 20 make 56 bytes; anything beyond that is pixel
    // data.
    ASSERT_GT(file.size(), 56);
    EXPECT_EQ(file.size() % 8, 0);
    const logofile::LogoLayout layout = logofile::walkLogoFile(file);
    EXPECT_EQ(layout.header.Logo_Type, 2);
    ASSERT_TRUE(layout.placement);
    EXPECT_EQ(w->state().CurrentFilePath, "still");
    EXPECT_EQ(w->checkList().value(5), 1);
    EXPECT_FALSE(w->mnuUndoForm->isEnabled());
    EXPECT_TRUE(w->state().LogoFileLoaded);
    EXPECT_EQ(w->checkList().value(6), 1);                      // read back, then the send button pressed
    EXPECT_EQ(w->MSComm1().Settings().toLower(), "9600,n,8,2"); // the send command may rewrite its case
    EXPECT_EQ(box_.texts().first(), "Would you like to send this Logo now?");
}

TEST_F(SaveWiringTest, HdAnimationIsNotSupported)
{
    put("File", "Standard", "2");
    auto w = start();
    // Set directly to get past the format check, which would otherwise answer with its own
    // message.
    w->state().LogoFormatted = true;
    w->cAnni1->setChecked(true);
    const QString target = dir.filePath(QStringLiteral("anim.ovl"));
    dialogs_.answerFile(target);
    box_.clear();
    w->cbSave->click();
    EXPECT_EQ(box_.texts(), QStringList{"Function not supported"});
    EXPECT_FALSE(QFile::exists(target));
    const formatting::SaveLogoWriters& table = w->saveLogo().writers();
    EXPECT_TRUE(table.WriteSdLogo && table.WriteHdLogo && table.WriteHdLogoWithLibrary && table.WriteAnimationLogo);
}
