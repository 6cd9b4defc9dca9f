// The pick button of the send panel on audio logos: a whole one is ready to
// send; one cut anywhere is refused with its reason, left as it was, and
// leaves the send button off.
#include "tests/studio/shell/ShellFixture.h"

#include "common/logofile/LogoSections.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class AudioLogoPick : public ShellTest {
protected:
    forms::FakeCommonDialogs dialogs_;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard_{dialogs_};
    QTemporaryDir dir;
};

} // namespace

TEST_F(AudioLogoPick, CutAudioLogosAreRefusedAndNotSent)
{
    auto w = start();
    const QByteArray whole = logofile::audioLogoFileBytes();
    ASSERT_EQ(whole.size(), 16056);
    // Inside the header words, half-way, and the data short by 56 bytes and by one.
    for (const qsizetype size : {qsizetype(100), qsizetype(8028), qsizetype(16000), qsizetype(16055), whole.size()}) {
        SCOPED_TRACE(size);
        const QByteArray bytes = whole.left(size);
        const QString path = dir.filePath(QStringLiteral("AUDIO%1.OVL").arg(size));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        box_.clear();
        dialogs_.answerFile(path);
        w->bPreSel->click();
        EXPECT_EQ(testsupport::readFile(path), bytes);
        if (size == whole.size()) {
            EXPECT_TRUE(w->state().LogoFileLoaded);
            EXPECT_TRUE(w->btnSendCommand->isEnabled());
            EXPECT_TRUE(box_.calls().empty()) << box_.texts().join(" | ").toStdString();
            continue;
        }
        EXPECT_FALSE(w->state().LogoFileLoaded);
        EXPECT_FALSE(w->btnSendCommand->isEnabled());
        ASSERT_EQ(box_.calls().size(), 1u);
        EXPECT_EQ(box_.last().request.text,
                  QStringLiteral("Unable to read the Logo File AUDIO%1.OVL.\nThe Logo File is cut short: the audio "
                                 "logo holds %1 bytes, but needs 16056.")
                      .arg(size));
    }
}
