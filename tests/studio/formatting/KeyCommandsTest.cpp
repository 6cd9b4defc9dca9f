// The key commands against a fake main window: getting logo and key, undo and
// delete, the key modes, the soft key and low-pass commands (with their
// refusals while the filter lets events run), the colour picks and the self key.
#include "FakeKeyHost.h"

#include "studio/formatting/KeyCommands.h"
#include "studio/formatting/SlateFilters.h"
#include "studio/model/StudioState.h"

#include "platform/gdi/Raster.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <random>

using namespace formatting;
using formatting::test::FakeKeyHost;

namespace {

// The picture is top-down and stays selected in the new device context, so drawing through dc and
// reading dib touch the same pixels. selectObject hands back what was selected before, which is
// kept in old. Calling this again on the same state gives new objects, which tests use to tell a
// replaced picture from a kept one.
void makePicture(gdi::DcPtr& dc, gdi::DibPtr& dib, gdi::DibPtr& old, int w, int h)
{
    dc = gdi::createCompatibleDC();
    dib = gdi::createDIBSection(gdi::makeBitmapInfo(w, -h, 24));
    old = gdi::selectObject(dc.get(), dib);
}

class KeyCommandsTest : public ::testing::Test {
protected:
    // Puts the state where a finished import would: fill and key of the same size, the header, the
    // flag and the first panes sized to match. DibHeight is negative for the top-down order. New
    // sections start as zeros, so pixels a test does not set are black.
    void loadPicture(int w, int h)
    {
        makePicture(s.FillDC, s.FillBitmap, s.FillOldBitmap, w, h);
        makePicture(s.KeyDC, s.KeyBitmap, s.KeyOldBitmap, w, h);
        s.WorkBitmapInfo = gdi::makeBitmapInfo(w, -h, 24);
        s.DibWidth = w;
        s.DibHeight = -h;
        s.PictureLoaded = true;
        for (auto* pane : {&host.picture5[0], &host.pictKey[0], &host.pictCombo[0]}) {
            pane->setWidth(w);
            pane->setHeight(h);
        }
    }
    // A fill import as the importer does it: new work pictures of w x h.
    void acceptFill(int w, int h, bool alpha = false)
    {
        // Nothing is loaded yet; the importer runs later, inside the command, so sizes and alpha
        // are captured by value. Each request other than "Image" is treated as a refused key.
        host.onCheckFileType = [this, w, h, alpha](const QString& kind) {
            if (kind == QLatin1String("Image")) {
                loadPicture(w, h);
                s.Is32Bit = alpha;
                s.KeySupplied = alpha;
                s.KeyLoaded = alpha;
            } else {
                refuseKey();
            }
        };
    }
    // A refused key: the importer's message, the flags cleared, the pictures kept.
    void refuseKey()
    {
        // The refusal clears this flag too although the fill is still there, so the commands have
        // to set it again; the key tests check that they do.
        s.PictureLoaded = false;
        s.KeyLoaded = false;
        s.KeySupplied = false;
    }

    StudioState s;
    FakeKeyHost host;
    // cmd works on s and host directly, so both are declared before it, and a test may assign a
    // whole new state to s without making a new cmd. The message box likewise comes before its
    // guard and outlives it.
    KeyCommands cmd{s, host};
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{box};
};

} // namespace

// ---- get logo and key ----

TEST_F(KeyCommandsTest, CancelledGetLogoLeavesAnEmptyWorkArea)
{
    // No dialog answer is scripted, so the dialog ends without a file. By then the old logo is
    // already gone: panes hidden, flags cleared, key button up.
    loadPicture(8, 8);
    for (auto* pane : {&host.picture5[0], &host.pictKey[0], &host.pictPixnew[0]})
        pane->setVisible(true);
    s.LogoFormatted = true;
    host.keyButton = true;
    s.AppDataFolder = QStringLiteral("/data");
    cmd.Command1_Click();
    EXPECT_FALSE(host.picture5[0].visible());
    EXPECT_FALSE(host.pictKey[0].visible());
    EXPECT_FALSE(host.pictPixnew[0].visible());
    EXPECT_FALSE(s.PictureLoaded);
    EXPECT_FALSE(s.LogoFormatted);
    EXPECT_FALSE(host.keyButton);
    // Unlike a cancelled key dialog, a cancelled logo dialog leaves its status text standing, as
    // there is no logo to report.
    EXPECT_EQ(host.statusText(), QStringLiteral("Getting Logo"));
    EXPECT_TRUE(box.calls().empty());
    // The fake records title and folder joined by @; the folder has gained a closing slash.
    EXPECT_EQ(host.dialogTitles, QStringList{QStringLiteral("Get Logo@/data/")});
}

TEST_F(KeyCommandsTest, WavFileOpensTheAudioWindowOnly)
{
    // The ending is matched without regard to case, and the image importer must not be asked at
    // all. The call record grows across commands, so it is emptied for each name.
    for (const char* name : {"tone.wav", "TONE.WAV", "x.Wav"}) {
        host.calls.clear();
        host.dialogAnswers = {QString::fromLatin1(name)};
        cmd.Command1_Click();
        EXPECT_TRUE(host.calls.contains(QStringLiteral("showAudioWindow"))) << name;
        EXPECT_FALSE(host.calls.contains(QStringLiteral("CheckFileType Image"))) << name;
    }
}

TEST_F(KeyCommandsTest, AlphaFillBringsItsKeyWithoutPrompt)
{
    acceptFill(16, 8, true);
    // The extra dot in the name must not stop the file from being taken as an image.
    host.dialogAnswers = {QStringLiteral("/logos/station.v2.png")};
    cmd.Command1_Click();
    EXPECT_TRUE(box.calls().empty());
    // The checks below index entries 1 and 2, so a shorter list has to end the test here.
    ASSERT_GE(host.statuses.size(), 3u);
    EXPECT_EQ(host.statuses[1].first, QStringLiteral("Logo Retrieved"));
    EXPECT_EQ(host.statuses[2], std::make_pair(QStringLiteral("Key Retrieved"), 2));
    // A key that came in the alpha channel counts as a key from a file, which later keeps the
    // low-pass filter from making it anew.
    EXPECT_TRUE(s.KeyFromFile);
    EXPECT_TRUE(s.KeyLoaded);
    EXPECT_EQ(host.dropChecked, false);
    EXPECT_EQ(host.dropEnabled, false);
    // The new logo on view as its fill.
    EXPECT_TRUE(host.picture5[0].visible());
    EXPECT_TRUE(host.checked[KeyMenu::FillOnly]);
    EXPECT_FALSE(host.checked[KeyMenu::KeyOnly]);
    EXPECT_EQ(host.viewButtons.back(), 9);
    // The marker is drawn at twice the picture's size: 16 x 8 gives 32 x 16.
    EXPECT_EQ(host.mapMarker, (std::array<double, 4>{0, 0, 32, 16}));
    EXPECT_EQ(host.sizeReadouts.first, QStringLiteral("Height: Lines  8"));
    EXPECT_EQ(host.sizeReadouts.second, QStringLiteral("Width: Pixels  16"));
    EXPECT_EQ(host.checkList[0], 1);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(host.checkList[i], 0);
    // Entry 6 must not be written at all; count is used because indexing the map would create the
    // entry.
    EXPECT_FALSE(host.checkList.count(6));
    EXPECT_TRUE(host.enabled[KeyMenu::SoftKey]);
    EXPECT_FALSE(host.enabled[KeyMenu::UndoForm]);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("RememberLoadFolder 1")));
}

TEST_F(KeyCommandsTest, KeyPromptAnswers)
{
    struct Case {
        const char* name;
        bool prompt;
        // No value means that no prompt may appear, so no answer is scripted for it.
        std::optional<int> answer;
        bool keyAccepted;
        bool keyLoaded;
        bool keyFromFile;
        const char* lastStatus;
    };
    // KeyLoaded differs from KeyFromFile: after a No or a refused key file a key made from the
    // fill is loaded, but it is not from a file. Without the prompt neither flag is set.
    const Case cases[] = {
        {"no prompt", false, std::nullopt, false, false, false, "Logo Retrieved"},
        {"answer No", true, forms::vbNo, false, true, false, "Logo Retrieved"},
        {"answer Yes, key taken", true, forms::vbYes, true, true, true, "Key Retrieved"},
        // A refused key file: no "Key Retrieved"; the key made from the fill stands.
        {"answer Yes, key refused", true, forms::vbYes, false, true, false, "Logo Retrieved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StudioState fresh;
        // Assigned in place because cmd keeps working on this same object; flags from the last
        // case would otherwise carry over.
        s = fresh;
        host.statuses.clear();
        host.checked[KeyMenu::KeyP] = c.prompt;
        box.clear();
        if (c.answer)
            box.script({*c.answer});
        // Capturing by reference is enough here, as the importer runs within this round while c
        // still exists.
        host.onCheckFileType = [&](const QString& kind) {
            if (kind == QLatin1String("Image")) {
                loadPicture(8, 8);
                s.Is32Bit = false;
            } else if (c.keyAccepted) {
                makePicture(s.KeyDC, s.KeyBitmap, s.KeyOldBitmap, 8, 8);
                s.KeyLoaded = s.KeySupplied = true;
            } else {
                refuseKey();
            }
        };
        // The second name is used when the prompt is answered Yes. In the other cases it is left
        // over, and the next round replaces the whole list.
        host.dialogAnswers = {QStringLiteral("/a/fill.bmp"), QStringLiteral("/a/key.bmp")};
        cmd.Command1_Click();
        EXPECT_EQ(box.calls().size(), c.prompt ? 1u : 0u);
        if (c.prompt) {
            EXPECT_EQ(box.last().request.text, QStringLiteral("Is there an associated Key file for this graphic"));
            EXPECT_EQ(box.last().request.title, QStringLiteral("Key Prompt"));
        }
        EXPECT_EQ(s.KeyLoaded, c.keyLoaded);
        EXPECT_EQ(s.KeyFromFile, c.keyFromFile);
        // Holds for the refused key too, though refuseKey cleared the flag during the import.
        EXPECT_TRUE(s.PictureLoaded);
        EXPECT_TRUE(host.picture5[0].visible());
        bool sawKeyRetrieved = false;
        // The whole list is searched, since further statuses may follow the one looked for.
        for (auto& st : host.statuses)
            sawKeyRetrieved = sawKeyRetrieved || st.first == QLatin1String("Key Retrieved");
        EXPECT_EQ(sawKeyRetrieved, c.keyAccepted);
        const QString last = QString::fromLatin1(c.lastStatus);
        bool found = false;
        for (auto& st : host.statuses)
            found = found || st.first == last;
        EXPECT_TRUE(found);
    }
}

// A cancelled key dialog, after Get Logo's key prompt or from File > Get Key,
// gives no key file: the status does not stay at "Getting Key".
TEST_F(KeyCommandsTest, CancelledKeyDialogEndsGettingTheKey)
{
    acceptFill(8, 8);
    // The prompt is answered Yes, but the key dialog that follows is cancelled, so the importer is
    // asked for the fill and not for a key.
    box.script({forms::vbYes});
    host.checked[KeyMenu::KeyP] = true;
    host.dialogAnswers = {QStringLiteral("/a/fill.bmp"), QString()};
    cmd.Command1_Click();
    EXPECT_TRUE(s.PictureLoaded);
    EXPECT_TRUE(host.picture5[0].visible()); // the key made from the fill stands
    EXPECT_TRUE(s.KeyLoaded);
    EXPECT_FALSE(s.KeyFromFile);
    EXPECT_EQ(host.statusText(), QStringLiteral("Logo Retrieved"));
    EXPECT_TRUE(host.enabled[KeyMenu::InvKey]);
    EXPECT_TRUE(host.enabled[KeyMenu::KeyFill]);

    // Here the menu command goes straight to the dialog without a prompt, and the status must come
    // back to the one that stood before.
    host.dialogAnswers = {QString()};
    cmd.mnuGetKey_Click();
    EXPECT_EQ(host.statusText(), QStringLiteral("Logo Retrieved"));
    EXPECT_FALSE(s.KeyFromFile);
    EXPECT_TRUE(s.PictureLoaded);
}

// A picture whose file states another size than 256 x 256 is refused before
// anything of the logo on view goes.
TEST_F(KeyCommandsTest, AFillOfAnotherSizeKeepsTheTextLogoOnView)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.bmp"));
    // A real file is needed because its size is read from the file before the import begins.
    ASSERT_TRUE(QImage(300, 256, QImage::Format_RGB888).save(path, "BMP"));
    // Having one text element chosen is what brings in the 256 x 256 rule.
    s.TextChoosen[0] = true;
    acceptFill(256, 256);
    host.dialogAnswers = {QStringLiteral("/a/first.bmp")};
    cmd.Command1_Click();
    ASSERT_TRUE(s.PictureLoaded);
    ASSERT_TRUE(host.picture5[0].visible());
    // Holding the first fill makes the later comparison reliable: its address cannot be given to a
    // new picture.
    const gdi::DibPtr first = s.FillBitmap;
    box.clear();
    host.textElements.clear();

    host.dialogAnswers = {path};
    cmd.Command1_Click();
    ASSERT_EQ(box.texts(), QStringList{QStringLiteral("Image size must to be 256 x 256")});
    EXPECT_TRUE(s.PictureLoaded);
    EXPECT_TRUE(host.picture5[0].visible());
    // The fake importer would still deliver a valid 256 x 256 fill, so an import that ran in spite
    // of the refusal would show up as another bitmap here.
    EXPECT_EQ(s.FillBitmap, first);
    EXPECT_EQ(s.DibWidth, 256);
    EXPECT_NE(host.statusText(), QStringLiteral("Getting Logo"));
}

TEST_F(KeyCommandsTest, RefusedFillTakesNothingOfTheEarlierFile)
{
    // The importer returns without setting PictureLoaded, and that is how the command learns of
    // the refusal. The folder is then not remembered and no "Logo Retrieved" appears.
    host.onCheckFileType = [](const QString&) {}; // the importer refused it
    host.dialogAnswers = {QStringLiteral("/a/bad.bmp")};
    cmd.Command1_Click();
    EXPECT_FALSE(host.calls.contains(QStringLiteral("RememberLoadFolder 1")));
    EXPECT_EQ(host.statusText(), QStringLiteral("Getting Logo"));
    EXPECT_FALSE(s.PictureLoaded);
}

TEST_F(KeyCommandsTest, TextElementsNeedA256By256Fill)
{
    s.TextChoosen[1] = true;
    s.DateChoosen = true;
    // With the key prompt on, its box would be counted among the messages checked below.
    host.checked[KeyMenu::KeyP] = false;
    // One pixel short in either direction is refused, so width and height are both tested. The
    // size is known here from the imported picture, after the old view has gone, which is why the
    // pane ends up hidden.
    for (auto [w, h, ok] : {std::tuple{255, 256, false}, std::tuple{256, 255, false}, std::tuple{256, 256, true}}) {
        box.clear();
        host.textElements.clear();
        acceptFill(w, h);
        host.dialogAnswers = {QStringLiteral("/a/f.bmp")};
        cmd.Command1_Click();
        EXPECT_EQ(s.PictureLoaded, ok);
        if (ok) {
            EXPECT_TRUE(box.calls().empty());
            // The date is drawn as element 2, after the chosen text element 1.
            EXPECT_EQ(host.textElements, (std::vector<int>{1, 2}));
        } else {
            ASSERT_EQ(box.calls().size(), 1u);
            EXPECT_EQ(box.last().request.text, QStringLiteral("Image size must to be 256 x 256"));
            EXPECT_EQ(box.last().request.icon, forms::vbCritical);
            EXPECT_FALSE(host.picture5[0].visible());
        }
    }
}

TEST_F(KeyCommandsTest, GetKeyMarksTheKeyViewOnlyWhenTheKeyWasTaken)
{
    loadPicture(8, 8);
    // Set by hand so that the refusal below has an earlier status to return to.
    host.setStatus(QStringLiteral("Logo Retrieved"), 2);
    s.LogoPixelRows = LogoPixelTable(1, LogoPixelRow(1));
    // A one-pixel table whose key level of 128 is about 50 percent of 255, the maximum intensity
    // expected at the end. The refused key must not get as far as that readout.
    s.LogoPixelRows[0][0].keyLevel = 128;
    host.onCheckFileType = [this](const QString&) { refuseKey(); };
    host.dialogAnswers = {QStringLiteral("/a/key.bmp")};
    cmd.mnuGetKey_Click();
    EXPECT_FALSE(s.KeyFromFile);
    EXPECT_TRUE(s.PictureLoaded); // the fill is still there
    EXPECT_EQ(host.statusText(), QStringLiteral("Logo Retrieved"));
    // No view change at all after a refusal; the accepted key below presses button 8, while a new
    // logo presses 9 for its fill.
    EXPECT_TRUE(host.viewButtons.empty());

    host.onCheckFileType = [this](const QString&) {
        // Replaces the key alone, so the fill from loadPicture stays in use.
        makePicture(s.KeyDC, s.KeyBitmap, s.KeyOldBitmap, 8, 8);
        s.KeyLoaded = s.KeySupplied = true;
    };
    host.dialogAnswers = {QStringLiteral("/a/key.bmp")};
    cmd.mnuGetKey_Click();
    EXPECT_TRUE(s.KeyFromFile);
    EXPECT_EQ(host.statusText(), QStringLiteral("Key Retrieved"));
    EXPECT_TRUE(host.checked[KeyMenu::KeyOnly]);
    EXPECT_FALSE(host.checked[KeyMenu::FillOnly]);
    EXPECT_EQ(host.viewButtons, std::vector<int>{8});
    EXPECT_EQ(host.dropEnabled, false);
    EXPECT_EQ(host.maxIntensity, 50);
    EXPECT_TRUE(host.enabled[KeyMenu::KeyAndColor]);
}

// ---- clear, reset and undo ----

TEST_F(KeyCommandsTest, UndoFormatRestoresTheUnformattedPanesAndMenus)
{
    // KeySupplied tells the cases apart: a key that came with the fill is still valid after undo,
    // so KeyLoaded returns and the key menu entries are set. In the other case they are not
    // touched.
    for (bool alphaKey : {true, false}) {
        SCOPED_TRACE(alphaKey ? "key from the fill" : "key from a key file");
        loadPicture(40, 20);
        s.LogoFormatted = true;
        s.KeySupplied = alphaKey;
        // Starts off so that a true value afterwards can only come from the command.
        s.KeyLoaded = false;
        s.ViewZoomDivisor = 4;
        s.CurrentLogo = 1;
        // Emptied each round because the checks ask whether an entry was written at all.
        host.enabled.clear();
        host.calls.clear();
        for (int i = 0; i < 2; ++i) {
            host.pictPixnew[i].setVisible(true);
            host.pictPixnewKey[i].setVisible(true);
            host.pictPixnewCombo[i].setVisible(true);
            host.picture5[i].setVisible(false);
        }
        // The second pane is the current one, so its position, not that of pane 0, has to turn up
        // in the marker.
        host.picture5[1].move(3, 5);
        cmd.mnuUndoForm_Click();
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(host.pictPixnew[i].visible());
            EXPECT_FALSE(host.pictPixnewKey[i].visible());
            EXPECT_FALSE(host.pictPixnewCombo[i].visible());
        }
        EXPECT_TRUE(host.picture5[1].visible());
        EXPECT_FALSE(s.LogoFormatted);
        EXPECT_TRUE(host.enabled[KeyMenu::FillOnly]);
        EXPECT_FALSE(host.enabled[KeyMenu::UndoForm]);
        EXPECT_EQ(s.KeyLoaded, alphaKey);
        EXPECT_EQ(host.enabled.count(KeyMenu::KeyOnly) == 1, alphaKey);
        EXPECT_EQ(host.enabled.count(KeyMenu::InvKey) == 1, alphaKey);
        EXPECT_EQ(host.calls, (QStringList{QStringLiteral("ClearPictPixNew"), QStringLiteral("SetFillAsPict")}));
        // The position is scaled by the zoom divisor and doubled, 3 * 4 * 2 = 24 and 5 * 4 * 2 =
        // 40, while the size is just doubled, 40 x 20 to 80 x 40.
        EXPECT_EQ(host.mapMarker, (std::array<double, 4>{24, 40, 80, 40}));
        EXPECT_EQ(host.mapMarkerVisible, true);
    }
}

TEST_F(KeyCommandsTest, DeleteLogoEmptiesTheWorkArea)
{
    loadPicture(8, 8);
    // With no logo left, the position readouts fall back to these first active values.
    s.FirstActiveLine = 22;
    s.FirstActivePixel = 24;
    host.picture5[0].setVisible(true);
    host.picture5[1].move(9, 9);
    host.pictKey[1].move(9, 9);
    cmd.mnuDeleteLogo_Click();
    EXPECT_FALSE(s.PictureLoaded);
    EXPECT_FALSE(host.picture5[0].visible());
    // The fill pane goes back to 1, 1 but the key pane below goes to 0, 0.
    EXPECT_EQ(host.picture5[1].left(), 1);
    EXPECT_EQ(host.picture5[1].top(), 1);
    EXPECT_EQ(host.pictKey[1].left(), 0);
    EXPECT_EQ(host.mapMarkerVisible, false);
    EXPECT_EQ(host.sizeReadouts, std::make_pair(QStringLiteral("Height: Line 0"), QStringLiteral("Width: Pixel 0")));
    EXPECT_EQ(host.positionReadouts, std::make_pair(QStringLiteral("Top: Line 22"), QStringLiteral("Left: Pixel 24")));
}

// ---- key modes ----

TEST_F(KeyCommandsTest, ChangeKeyFollowsTheKeyButtonAndAutoFilter)
{
    cmd.ChangeKey(); // no picture: nothing
    EXPECT_TRUE(host.calls.isEmpty());
    loadPicture(4, 4);
    // Button up makes the full mask, button down the transparent one; the steps after it are the
    // same. The mask must come first, since the copy and the view are taken from the new key.
    host.keyButton = false;
    cmd.ChangeKey();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("MakeMaskBitmaps Full"), QStringLiteral("CopyToDib"),
                                       QStringLiteral("SetKeyFillAsPict")}));
    host.calls.clear();
    host.keyButton = true;
    host.checked[KeyMenu::AutoFilter] = false;
    cmd.ChangeKey();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("MakeMaskBitmaps Trans"), QStringLiteral("CopyToDib"),
                                       QStringLiteral("SetKeyFillAsPict")}));
    host.calls.clear();
    host.checked[KeyMenu::AutoFilter] = true;
    cmd.ChangeKey();
    // The soft key adds its own calls after these, so the first call is checked and the last
    // status shows that the filter ran.
    EXPECT_EQ(host.calls.first(), QStringLiteral("MakeMaskBitmaps Trans"));
    EXPECT_TRUE(host.statuses.back().first == QLatin1String("Filter done")); // the soft key ran
}

TEST_F(KeyCommandsTest, InvertKeyTwiceRestoresAndOptionsToggle)
{
    loadPicture(4, 3);
    // Each channel becomes 255 less itself, so 10, 20, 30 turns into 245, 235, 225 and the
    // untouched black pixels into white. Doing it twice must lose nothing.
    s.KeyBitmap->setPixel(1, 1, gdi::rgb(10, 20, 30));
    cmd.mnuInvKey_Click();
    EXPECT_EQ(s.KeyBitmap->pixel(1, 1), gdi::rgb(245, 235, 225));
    EXPECT_EQ(s.KeyBitmap->pixel(0, 0), gdi::White);
    // The work key and the pane hold separate pixels, so the command has to draw the result into
    // the pane as well.
    EXPECT_EQ(gdi::getPixel(&host.pictKey[0].hdc(), 1, 1), gdi::rgb(245, 235, 225));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("SetKeyAsPict")));
    cmd.mnuInvKey_Click();
    EXPECT_EQ(s.KeyBitmap->pixel(1, 1), gdi::rgb(10, 20, 30));

    cmd.mnuKeyP_Click();
    EXPECT_FALSE(host.checked[KeyMenu::KeyP]);
    cmd.mnuKeyP_Click();
    EXPECT_TRUE(host.checked[KeyMenu::KeyP]);
    // Two clicks bring the option back to on. The call record proves that the first one saved 0,
    // while the settings map holds just the latest value.
    cmd.mnuAutoFilter_Click();
    cmd.mnuAutoFilter_Click();
    cmd.mnuAutoFC_Click();
    EXPECT_TRUE(host.checked[KeyMenu::AutoFilter]);
    EXPECT_TRUE(host.checked[KeyMenu::AutoFC]);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("saveSetting File/AutoFilter=0")));
    EXPECT_EQ(host.settings[QStringLiteral("File/AutoFilter")], QStringLiteral("1"));
    EXPECT_EQ(host.settings[QStringLiteral("File/AutoFC")], QStringLiteral("1"));
}

// ---- soft key ----

TEST_F(KeyCommandsTest, SoftKeyWithoutPicturesOnlySaysSo)
{
    // The refusal comes before any status or menu change, so the message is the only trace.
    cmd.CreateSoftKey();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Please Get a Logo or Create-A-Slate first."));
    EXPECT_TRUE(host.statuses.empty());
    EXPECT_TRUE(host.enabled.empty());
}

TEST_F(KeyCommandsTest, SoftKeySoftensTheWorkKeyAndShowsEachPass)
{
    loadPicture(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            s.KeyBitmap->setPixel(x, y, gdi::White);
    const int before = host.pictKey[0].refreshCount();
    cmd.mnuSoftKey_Click();
    // An all-white key is changed near its edges, and the result is the same from left and right.
    // Row 3 of the pane is compared with these values for row 0, so the filter must be even from
    // top to bottom too.
    const int top[] = {59, 196, 145, 145, 196, 59};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(s.KeyBitmap->pixel(x, 0), gdi::rgb(top[x], top[x], top[x]));
        EXPECT_EQ(gdi::getPixel(&host.pictKey[0].hdc(), x, 3), gdi::rgb(top[x], top[x], top[x]));
    }
    // Counted as a difference because setting up may have repainted the pane already. A run that
    // showed the finished key alone would give fewer than 8.
    EXPECT_EQ(host.pictKey[0].refreshCount() - before, 8);
    EXPECT_EQ(host.statuses.front(), std::make_pair(QStringLiteral("Key Filter Applied"), 1));
    EXPECT_EQ(host.statuses.back(), std::make_pair(QStringLiteral("Filter done"), 2));
    // Both entries that would soften the key are turned off, so the menu does not offer a second
    // pass over a softened key.
    EXPECT_FALSE(host.enabled[KeyMenu::SoftKey]);
    EXPECT_FALSE(host.enabled[KeyMenu::KeyAndColor]);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("CopyToDib"), QStringLiteral("SetKeyFillAsPict")}));

    // On the slate page the combined picture stays; other pages do nothing at all.
    host.calls.clear();
    host.page = 1;
    cmd.CreateSoftKey();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("SetKeyFillAsPict")});
    // CreateSoftKey above works on the slate page, but its menu command checks the page first.
    // Clearing the statuses shows that the click adds none.
    host.statuses.clear();
    cmd.mnuSoftKey_Click();
    EXPECT_TRUE(host.statuses.empty());
}

TEST_F(KeyCommandsTest, SoftKeyOfAKeyThatIsNotTwentyFourBitsSaysSoAndLeavesTheView)
{
    loadPicture(6, 4);
    // The bitmap in the state is swapped while the device context keeps the 24-bit one, so the
    // command meets a depth it cannot filter.
    s.KeyBitmap = std::make_shared<gdi::Dib>(6, -4, 8);
    const gdi::ColorRef shown = gdi::getPixel(&host.pictKey[0].hdc(), 0, 0);
    cmd.mnuSoftKey_Click();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.last().request.text.startsWith(QStringLiteral("Error loading DIB, Contact Orvane with Error ")));
    // The error must come before the pane is drawn on.
    EXPECT_EQ(gdi::getPixel(&host.pictKey[0].hdc(), 0, 0), shown);
}

// ---- low-pass filter ----

TEST_F(KeyCommandsTest, LowPassFiltersTheFillAndRemakesTheKey)
{
    loadPicture(5, 4);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> d(0, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            s.FillBitmap->setPixel(x, y, gdi::rgb(d(rng), d(rng), d(rng)));
    // The reference: the same bytes through the filter function (checked on its own elsewhere).
    gdi::Dib expected = *s.FillBitmap;
    // The reference has to be made first, because the command filters the work fill in place.
    ASSERT_TRUE(lowPassFilter(expected.bits(), 5, 4));

    host.keyButton = true;
    cmd.mnuLPC_Click();
    EXPECT_TRUE(std::equal(expected.bits().begin(), expected.bits().end(), s.FillBitmap->bits().begin()));
    EXPECT_EQ(s.KeyBytes.size(), expected.imageSize());
    // Five pixels take 15 bytes and rows end on a multiple of four, so one byte of padding is
    // left.
    EXPECT_EQ(s.RowPadding, 1);
    EXPECT_EQ(gdi::getPixel(&host.picture5[0].hdc(), 2, 1), expected.pixel(2, 1));
    EXPECT_FALSE(host.scanLine.visible());
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("MakeMaskBitmaps Trans"), QStringLiteral("CopyToDib")}));
    EXPECT_EQ(host.statuses.back(), std::make_pair(QStringLiteral("Filter done"), 2));

    host.calls.clear();
    // A key from a file is not made anew from the filtered fill, so the mask step drops out and
    // the copy remains.
    s.KeyFromFile = true;
    cmd.LowPassFilter();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("CopyToDib")});
    host.calls.clear();
    host.page = 1;
    cmd.LowPassFilter();
    EXPECT_TRUE(host.calls.isEmpty());
}

// Covers the reentrant case. The filter lets events run while it works, so a user could start
// another command or close the window from inside it; commands must then do nothing, and the close
// has to wait.
TEST_F(KeyCommandsTest, LowPassRefusesOtherCommandsAndDefersTheCloseWhileItRuns)
{
    loadPicture(6, 6);
    const gdi::DibPtr fill = s.FillBitmap;
    int closes = 0;
    int yields = 0;
    host.onDoEvents = [&] {
        // Acts on the first yield alone; the later ones are just counted.
        if (yields++ > 0)
            return;
        EXPECT_TRUE(cmd.busy());
        cmd.LowPassFilter();
        cmd.CreateSoftKey();
        cmd.mnuDeleteLogo_Click();
        cmd.Command1_Click();
        cmd.mnuUndoForm_Click();
        cmd.SetSelfKey2();
        // Set during the run, this must be called once after the filter has ended, when the
        // pictures are no longer in use.
        cmd.whenIdle = [&] { ++closes; };
    };
    cmd.LowPassFilter();
    // More yields after the first show that the filter went on after the refused commands and did
    // not stop.
    EXPECT_GT(yields, 1);
    EXPECT_TRUE(s.PictureLoaded);
    // A delete or a new logo would have replaced or dropped the bitmap. The refusals are silent as
    // well: no dialog and no message.
    EXPECT_EQ(s.FillBitmap, fill);
    EXPECT_TRUE(host.dialogTitles.isEmpty());
    EXPECT_TRUE(box.calls().empty());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(cmd.busy());
    EXPECT_EQ(host.statuses.back().first, QStringLiteral("Filter done"));
}

TEST_F(KeyCommandsTest, LowPassStopsWhenItsPictureGoesAway)
{
    loadPicture(6, 6);
    // One white pixel makes the filter's effect visible; a picture of one colour could pass the
    // comparison even after filtering.
    s.FillBitmap->setPixel(2, 2, gdi::White);
    const gdi::DibPtr fill = s.FillBitmap;
    const std::vector<std::uint8_t> before(fill->bits().begin(), fill->bits().end());
    // The picture goes away at the first yield, so the filter has to look at the flag again after
    // events have run.
    host.onDoEvents = [&] { s.PictureLoaded = false; };
    cmd.LowPassFilter();
    // Unchanged bytes mean that no half-filtered lines may reach the fill before the run is known
    // to go through.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), fill->bits().begin()));
    EXPECT_TRUE(host.calls.isEmpty());
    // The closing status is missing, as the run did not finish, yet the scan line has to be hidden
    // on this way out too.
    EXPECT_EQ(host.statuses.back().first, QStringLiteral("Filter Applied"));
    EXPECT_FALSE(host.scanLine.visible());
}

TEST_F(KeyCommandsTest, LowPassMarkerPacedByTheViewScale)
{
    loadPicture(9, 10);
    int full = 0;
    // Each marker step lets events run once, so counting yields counts the steps.
    host.onDoEvents = [&] { ++full; };
    cmd.LowPassFilter();
    int quarter = 0;
    s.ViewZoomDivisor = 4;
    host.onDoEvents = [&] { ++quarter; };
    cmd.LowPassFilter();
    // Vertical: counters 2..9, every one at full size, 4 and 8 at quarter size.
    // Horizontal: 8 steps of 30 bytes over lines of 24 bytes: counters 2, 3, 4, 5, 7, 8, 9, 10.
    EXPECT_EQ(full, 8 + 8);
    // The multiples of 4 among the horizontal counters are 4 and 8 as well, so either direction
    // gives two steps.
    EXPECT_EQ(quarter, 2 + 2);
}

// ---- colours ----

TEST_F(KeyCommandsTest, MaskColourPicksByPage)
{
    cmd.SetMaskColor(0); // no pictures: nothing
    EXPECT_FALSE(host.maskReadout);
    loadPicture(4, 4);
    s.FillBitmap->setPixel(0, 0, gdi::rgb(9, 8, 7));
    s.FillBitmap->setPixel(2, 1, gdi::rgb(153, 102, 51));
    cmd.SetMaskColor(0); // no point recorded: the top-left pixel
    EXPECT_EQ(s.MaskColor.red, 9);
    s.MouseStartX = 2.5f; // halves to even
    s.MouseStartY = 0.6f;
    host.page = 4; // "Temperature && Clocks" picks as "Logo"
    cmd.mnuSetKey_Click();
    ASSERT_TRUE(host.maskReadout);
    EXPECT_EQ(host.maskReadout->captions[0], QStringLiteral("Red =  153"));
    EXPECT_EQ(s.MaskColor.red, 153);
    EXPECT_EQ(s.MaskColor.green, 102);
    EXPECT_EQ(s.MaskColor.blue, 51);
    s.MouseStartX = 50; // outside: the colour stays
    cmd.SetMaskColor(0);
    EXPECT_EQ(s.MaskColor.red, 153);

    host.page = 3; // "File Utilities": nothing
    host.maskReadout.reset();
    s.MouseStartX = 0;
    cmd.mnuSetKey_Click();
    EXPECT_FALSE(host.maskReadout);

    // Slate: the current object's background flips between transparent and opaque.
    s.SlateObjects.resize(2);
    s.CurSlateObject = 1;
    host.slatePixel = gdi::rgb(1, 2, 3);
    host.page = 1;
    cmd.mnuSetKey_Click();
    EXPECT_TRUE(s.SlateObjects[1].BackTransparent);
    // The object keeps its colour as a double, hence the conversion before comparing.
    EXPECT_EQ(s.SlateObjects[1].BackColor, double(gdi::rgb(1, 2, 3)));
    cmd.mnuSetKey_Click();
    EXPECT_FALSE(s.SlateObjects[1].BackTransparent);
    EXPECT_EQ(host.slateRepaints, (std::vector<int>{1, 1}));
    EXPECT_EQ(s.MaskColor.red, 153);

    // Animation: the selected fill frame keeps the colour.
    s.AnimFillFiles.resize(2);
    host.fillIndex = 1;
    host.previewPixel = gdi::rgb(20, 30, 40);
    cmd.SetMaskColor(2);
    EXPECT_EQ(s.AnimFillFiles[1].MaskGreen, 30);
    EXPECT_EQ(s.MaskColor.blue, 40);
    EXPECT_EQ(host.frameReadout->captions[2], QStringLiteral("Blue =  40"));
    // -1 means no selection and must not be used as an index into the frame list.
    host.fillIndex = -1;
    host.previewPixel = gdi::rgb(1, 1, 1);
    cmd.SetMaskColor(2); // no frame selected: only the mask colour
    EXPECT_EQ(s.MaskColor.red, 1);
}

TEST_F(KeyCommandsTest, DropShadowColourNeedsTheDropOption)
{
    loadPicture(4, 4);
    s.FillBitmap->setPixel(1, 1, gdi::rgb(5, 6, 7));
    s.MouseStartX = s.MouseStartY = 1;
    cmd.mnuSetDrop_Click();
    // With the option off the command stops before reading the pixel, so the readout stays unset
    // although the point is valid.
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Please Enable the Drop Shadow Function First"));
    EXPECT_FALSE(host.dropReadout);
    host.dropValue = 1;
    cmd.mnuSetDrop_Click();
    ASSERT_TRUE(host.dropReadout);
    EXPECT_EQ(host.dropReadout->captions[1], QStringLiteral("Green =  6"));
    EXPECT_EQ(host.dropReadout->swatch, gdi::rgb(5, 6, 7));
}

// ---- self key ----

TEST_F(KeyCommandsTest, SelfKeyMakesTheKeyTheFillAndCombinesThem)
{
    // The second round starts with a combined picture left by the first, which must be replaced
    // and not drawn over.
    for (int repeat = 0; repeat < 2; ++repeat) {
        loadPicture(3, 2);
        s.FillBitmap->setPixel(0, 0, gdi::rgb(16, 255, 128)); // blue 128, green 255, red 16
        s.FillBitmap->setPixel(1, 0, gdi::White);
        s.FillBitmap->setPixel(2, 1, gdi::rgb(100, 15, 0));
        host.cd1 = QStringLiteral("/a/self.bmp");
        // Keeping the old picture alive ensures that the new one cannot get the same address and
        // be mistaken for it.
        const gdi::DibPtr oldCombo = s.ComboBitmap;
        cmd.SetSelfKey2();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(s.KeyBitmap->pixel(x, y), s.FillBitmap->pixel(x, y));
        ASSERT_TRUE(s.ComboBitmap);
        EXPECT_NE(s.ComboBitmap, oldCombo);
        EXPECT_EQ(s.ComboBitmap->height(), -2); // the picture's own row order
        // Key equals fill, so each channel is its square over 255, cut to a whole number: 16 gives
        // 1.004 and so 1, 128 gives 64.25 and so 64, and 255 stays.
        EXPECT_EQ(s.ComboBitmap->pixel(0, 0), gdi::rgb(1, 255, 64));
        EXPECT_EQ(s.ComboBitmap->pixel(1, 0), gdi::White);
        // 100 * 100 / 255 is 39.2 and gives 39, while 15 * 15 / 255 is 0.88 and falls to 0.
        EXPECT_EQ(s.ComboBitmap->pixel(2, 1), gdi::rgb(39, 0, 0));
        EXPECT_EQ(s.ComboBitmap->pixel(0, 1), gdi::Black);
        EXPECT_EQ(gdi::getPixel(&host.pictCombo[0].hdc(), 0, 0), gdi::rgb(1, 255, 64));
        EXPECT_TRUE(host.pictCombo[0].visible());
        EXPECT_FALSE(host.pictKey[0].visible());
        EXPECT_FALSE(host.picture5[0].visible());
        EXPECT_EQ(s.CurrentFilePath, QStringLiteral("/a/self.bmp"));
        EXPECT_TRUE(s.PictureLoaded);
    }
    StudioState empty;
    s = empty;
    box.clear();
    // Without pictures the command answers with one message, even on a state that has just been
    // emptied.
    cmd.SetSelfKey2();
    EXPECT_EQ(box.calls().size(), 1u);
}

TEST_F(KeyCommandsTest, BothRunsTheFilterThenTheSoftKeyOnTheLogoPageOnly)
{
    loadPicture(6, 4);
    // On another page the command ends at once, without even the message about a missing logo.
    host.page = 2;
    cmd.mnuKeyAndColor_Click();
    EXPECT_TRUE(host.statuses.empty());
    EXPECT_TRUE(box.calls().empty());
    host.page = 0;
    cmd.mnuKeyAndColor_Click();
    QStringList texts;
    for (auto& st : host.statuses)
        texts << st.first;
    // The order matters: the low-pass filter makes the key anew from the fill, so a soft key made
    // before it would be lost.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Filter Applied"), QStringLiteral("Filter done"),
                                  QStringLiteral("Key Filter Applied"), QStringLiteral("Filter done")}));
    EXPECT_FALSE(host.enabled[KeyMenu::KeyAndColor]);

    host.calls.clear();
    // These four menu commands hand straight over to the host, so the record of calls in click
    // order is all there is to check.
    cmd.mnuFormat_Click();
    cmd.mnuResetLogo_Click();
    cmd.mnuSBack_Click();
    cmd.mnuMapOver_Click();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("pressFormat"), QStringLiteral("sResetScreen"),
                                       QStringLiteral("SetSlateBCGD"), QStringLiteral("showMapWindow")}));
}
