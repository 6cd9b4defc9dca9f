// A command that presses a button of the main window runs that button's
// click handling whether the button is enabled or not: the send after a save,
// a Save Animation and a slate send, the slate dialog's save, the menu items
// "Get Logo", "Format Logo" and "Save Logo", and the link's Send.
#include "tests/studio/shell/PictureShellFixture.h"

#include "studio/link/LinkSettings.h"
#include "studio/shell/StatusPanels.h"
#include "studio/slate/SlateController.h"
#include "studio/slatewizard/frmSaveSlate.h"
#include "tests/studio/slatewizard/SlateSample.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace {

class PressedButtons : public PictureShellTest {
protected:
    void SetUp() override
    {
        PictureShellTest::SetUp();
        // The send's serial road finds no port and says so.
        put("File", "load", dir.path().toUtf8().constData());
    }
    // A 525 picture formatted into segment 0.
    void formatPicture(frmStart& w)
    {
        ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(w));
        w.sGrabHand[0]->setChecked(true);
        w.cbTrim->click();
        ASSERT_TRUE(w.state().LogoFormatted);
        box_.clear();
    }
    // Two masked 525 frames, box 0 ticked: ready for Save Animation.
    void animation(frmStart& w)
    {
        StudioState& s = w.state();
        s.ThumbnailsOn = false;
        s.AnimFillFiles = {AnimFileEntry{}};
        s.AnimSegments = {AnimSegment{}};
        for (int i = 1; i <= 2; ++i) {
            QImage image(16, 8, QImage::Format_RGB888);
            image.fill(QColor(200, 200, 200));
            image.setPixelColor(0, 0, QColor(7, 8, 9));
            image.setPixelColor(3, 2, QColor(i * 20, 0, 0));
            const QString name = QStringLiteral("f%1.bmp").arg(i);
            ASSERT_TRUE(image.save(dir.filePath(name), "BMP"));
            s.AnimFillFiles.push_back(AnimFileEntry{name, dir.path() + "/", 7, 8, 9});
            s.AnimSegments[0].push_back(AnimFrame{qint16(i), 1, 1});
        }
        s.AnimSegmentAttrs = {AnimSegmentAttr{1, 0}};
        s.MaskColor = {7, 8, 9};
        w.sGrabHand[0]->setChecked(true);
    }
    // The slate dialog of Send Slate, with option o chosen, confirmed.
    void sendSlate(frmStart& w, int option)
    {
        w.selectView(1);
        w.state().SlateObjects.push_back(sampleSlateText(24, 65535));
        w.state().CurrentFilePath = QStringLiteral("Promo");
        w.bSendSlate->click();
        auto* dialog = qobject_cast<frmSaveSlate*>(w.windows[QStringLiteral("frmSaveSlate")].data());
        ASSERT_TRUE(dialog);
        dialog->oSaveSlate[std::size_t(option)]->setChecked(true);
        dialog->bSaveSlateOK->click();
    }
    // The send command ran: over the serial link it found no open port, or it
    // found no logo to send.
    static bool sendRan(frmStart& w)
    {
        return w.sbStatus->panelText(1) == QLatin1String("Open Com Port First")
               || w.sbStatus->panelText(3) == QLatin1String("Logo Not Selected");
    }
    std::size_t requestsBefore = 0;
    forms::FakeCommonDialogs dialogs_;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard_{dialogs_};
};

} // namespace

TEST_F(PressedButtons, EachPressRunsTheHandlerOfADisabledButton)
{
    struct Road {
        const char* name;
        QPushButton* frmStart::*button;         // the button pressed, disabled first
        std::function<void(frmStart&)> prepare; // the window as the road finds it
        std::function<void(frmStart&)> act;     // what the user does
        std::function<bool(frmStart&)> ran;     // the button's handler ran
    };
    const auto askSendNow = [this](frmStart&) { box_.setDefaultAnswer(forms::vbYes); };
    const auto sent = [](frmStart& w) { return sendRan(w); };
    const auto asked = [this](frmStart&) { return dialogs_.fileRequests().size() > requestsBefore; };
    const Road roads[] = {
        {"the send of Save Logo", &frmStart::btnSendCommand,
         [&](frmStart& w) {
             formatPicture(w);
             w.state().ThumbnailsOn = false;
             dialogs_.answerFile(dir.filePath(QStringLiteral("still.ovl")));
             askSendNow(w);
         },
         [](frmStart& w) { w.cbSave->click(); }, sent},
        {"the send of Save Animation", &frmStart::btnSendCommand,
         [&](frmStart& w) {
             animation(w);
             dialogs_.answerFile(dir.filePath(QStringLiteral("ANIM.OVL")));
             askSendNow(w);
         },
         [](frmStart& w) { w.btnSAnniL->click(); }, sent},
        {"the slate dialog's send", &frmStart::btnSendCommand, [](frmStart&) {},
         [this](frmStart& w) { sendSlate(w, 0); }, sent},
        {"the slate dialog's save", &frmStart::cbSave,
         [this](frmStart&) { dialogs_.answerFile(dir.filePath(QStringLiteral("Promo.ovl"))); },
         [this](frmStart& w) { sendSlate(w, 1); }, asked},
        {"Get Logo of the File menu", &frmStart::Command1, [](frmStart&) {},
         [](frmStart& w) { w.mnuGetLogo->trigger(); }, asked},
        {"Format Logo of the Logo Control menu", &frmStart::cbTrim,
         [this](frmStart& w) {
             loadHalfKeyedPicture(w);
             w.sGrabHand[0]->setChecked(true);
         },
         [](frmStart& w) { w.mnuFormat->trigger(); }, [](frmStart& w) { return w.state().LogoFormatted; }},
        {"Save Logo of the Logo Control menu", &frmStart::cbSave, [](frmStart& w) { w.state().LogoFormatted = false; },
         [](frmStart& w) { w.mnuSave->trigger(); },
         [this](frmStart&) {
             return box_.texts().contains(
                 QStringLiteral("Please Format Logo to ensure size compliance before Save Function."));
         }},
        {"the link's Send", &frmStart::btnSendCommand, [](frmStart&) {},
         [](frmStart& w) { w.linkSettings().mnuSend_Click(); }, sent},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        put("File", "Standard", "0");
        auto w = start();
        box_.clear();
        road.prepare(*w);
        (w.get()->*road.button)->setEnabled(false);
        w->SetStatusText(1, QString());
        w->SetStatusText(3, QString());
        requestsBefore = dialogs_.fileRequests().size();
        road.act(*w);
        EXPECT_TRUE(road.ran(*w)) << box_.texts().join(" | ").toStdString() << " / "
                                  << w->sbStatus->panelText(1).toStdString() << " / "
                                  << w->sbStatus->panelText(3).toStdString();
        w->close();
    }
}

// The slate draws its objects while the window is disabled (as it is during a
// send or a Save Animation): only the entry box's own disabled state, set
// while an object is dragged, holds the drawing back.
TEST_F(PressedButtons, SlateDrawsWhileTheWindowIsDisabled)
{
    auto w = start();
    w->selectView(1);
    StudioState& s = w->state();
    s.SlateObjects = {SlateObject{}, sampleSlateText(24, 65535)};
    s.CurSlateObject = 1;
    auto drawn = [&](bool windowEnabled, bool entryEnabled) {
        w->SetMainWindowEnabled(windowEnabled);
        w->setSlateEntryEnabled(entryEnabled);
        w->pbSlate->surface().cls();
        qint16 current = 1;
        SlateController(s, *w).RepaintRTEnter(current);
        QImage image = w->pbSlate->surface().image();
        w->SetMainWindowEnabled(true);
        w->setSlateEntryEnabled(true);
        return image;
    };
    const QImage blank = [&] {
        w->pbSlate->surface().cls();
        return w->pbSlate->surface().image();
    }();
    const QImage enabled = drawn(true, true);
    ASSERT_NE(enabled, blank) << "the slate draws nothing at all";
    EXPECT_EQ(drawn(false, true), enabled);
    EXPECT_EQ(drawn(true, false), blank);
}
