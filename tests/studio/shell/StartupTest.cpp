#include "tests/studio/shell/ShellFixture.h"

#include "studio/shell/BandContainer.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/ToolStrip.h"

#include "library/clsFontManager.h"
#include "platform/forms/Twips.h"
#include "platform/registry/Registry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>

#include <sys/stat.h>

namespace {

// The primary screen's whole area in twips, including what a panel or task bar takes; the work
// area leaves that out, so the two are kept apart in the size check below.
QRect screenTwips()
{
    return forms::pixelsToTwips(QGuiApplication::primaryScreen()->geometry());
}

} // namespace

TEST_F(ShellTest, EmptySettingsStartWithTheDefaults)
{
    // Nothing is put beforehand, so each value checked below comes from a default in the code and
    // not from a stored setting.
    auto w = start();
    // A reference into the window's own state, not a copy: it shows later changes too, but may be
    // used only while w lives.
    const StudioState& s = w->state();

    EXPECT_FALSE(w->unloaded());
    EXPECT_TRUE(s.CanRunFlag);
    // Standard 1080i in the quarter view, the Logo page.
    EXPECT_TRUE(w->oStandard[2]->isChecked());
    EXPECT_EQ(s.VideoStandard, 2);
    EXPECT_EQ(s.CurrentLogo, 1);
    // Button 6 down and CurrentLogo 1 are the quarter view, which shows a quarter of each side:
    // 1920 by 1080 becomes 480 by 270. With a stored Zoom of 0 the same picture is 1920 by 1080.
    EXPECT_TRUE(w->Toolbar1[1]->value(6));
    EXPECT_EQ(w->Picture1->size(), QSize(480, 270));
    EXPECT_TRUE(w->oView[0]->isChecked());
    EXPECT_EQ(s.CurrentPage, 0);
    // Frames are numbered against the pages: page 0 shows fdisplay[3], page 3 shows fdisplay[0].
    // Page 4 uses fdisplay[3] again under another title, so the title is checked along with the
    // frame.
    EXPECT_FALSE(w->fdisplay[3]->isHidden());
    EXPECT_EQ(w->fdisplay[3]->title(), QStringLiteral("Logo"));
    EXPECT_EQ(w->lIT->text(), QStringLiteral("Top: Line  21"));
    EXPECT_EQ(w->lIL->text(), QStringLiteral("Left: Pixel  64"));
    // 7300 series.
    EXPECT_EQ(s.Platform, 2);
    EXPECT_TRUE(w->mnuSeries[0]->isChecked());
    EXPECT_FALSE(w->mnuSeries[1]->isChecked());
    EXPECT_EQ(w->sbStatus->panelText(5), QStringLiteral("7300 Series Mode"));
    EXPECT_EQ(w->sbStatus->panelPicture(2), 4);
    // Options from their defaults.
    EXPECT_TRUE(w->mnuSaveSlate->isChecked());
    EXPECT_TRUE(w->mnuAutoFilter->isChecked());
    EXPECT_FALSE(w->mnuAutoFC->isChecked());
    EXPECT_TRUE(w->mnuSaveThumbnails->isChecked());
    EXPECT_TRUE(s.ThumbnailsOn);
    EXPECT_TRUE(w->mnuImagePreview->isChecked());
    EXPECT_TRUE(w->mnuEnhancedFontsSupport->isChecked());
    ASSERT_TRUE(s.FontManager);
    EXPECT_EQ(s.FontManager->EnhancedFont(), orvanetalun::eEnhancedFonts::tEnhancedFontsOn);
    EXPECT_FALSE(w->mnuUndoForm->isEnabled());
    EXPECT_TRUE(w->mnuZoom->isVisible());
    // The text-logo boxes are ticked from their defaults, but off the Temperature && Clocks
    // page none of the choices is in force.
    for (QCheckBox* c : w->ChkText)
        EXPECT_TRUE(c->isChecked());
    EXPECT_FALSE(s.TextChoosen[0] || s.TextChoosen[1] || s.ACLKChoosen || s.DateChoosen);
    // Module state.
    EXPECT_EQ(s.CurrentFilePath, QStringLiteral("unsaved"));
    EXPECT_FALSE(s.PictureLoaded);
    EXPECT_FALSE(s.LogoFormatted);
    EXPECT_EQ(s.CurSlateObject, -1);
    EXPECT_EQ(s.SlateAlign, QStringLiteral("Center"));
    EXPECT_TRUE(w->Toolbar1[0]->value(3));
    // The animation lists start with entries already in them: one segment list holding one segment
    // that plays once, two key entries and one fill entry, the last standing for no selection.
    ASSERT_EQ(s.AnimSegments.size(), 1u);
    ASSERT_EQ(s.AnimSegments[0].size(), 1u);
    EXPECT_EQ(s.AnimSegments[0][0].RepeatCount, 1);
    ASSERT_EQ(s.AnimKeyFiles.size(), 2u);
    EXPECT_EQ(s.AnimKeyFiles[1].FileName, QStringLiteral("Key Signal"));
    ASSERT_EQ(s.AnimFillFiles.size(), 1u);
    EXPECT_EQ(s.AnimFillFiles[0].FileName, QStringLiteral("Not Selected"));
    EXPECT_EQ(w->cLogoList->currentIndex(), 0);
    EXPECT_EQ(w->lPCSerial->text(), QStringLiteral("Elapsed Time = 00:00:00"));
    EXPECT_GT(w->cFontList->count(), 0);
    EXPECT_EQ(w->cFontList->currentIndex(), 0);
    EXPECT_EQ(w->cPointSize->currentText(), QStringLiteral("8"));
    // What the start-up stores.
    EXPECT_EQ(get("Settings", "RegValuesCloned"), QStringLiteral("1"));
    EXPECT_EQ(get("File", "Standard"), QStringLiteral("2"));
    EXPECT_EQ(get("File", "Zoom"), QStringLiteral("1"));
    EXPECT_EQ(get("File", "Page"), QStringLiteral("0"));
    EXPECT_EQ(get("Settings", "ThumbnailFlag"), QStringLiteral("1"));
    EXPECT_EQ(get("Settings", "ImagePreview"), QStringLiteral("1"));
    EXPECT_EQ(get("Settings", "Platform"), QStringLiteral("7300"));
    // The window takes the screen, fitted into the work area.
    const QRect work = forms::pixelsToTwips(QGuiApplication::primaryScreen()->availableGeometry());
    // boundedTo takes the smaller width and the smaller height separately. A screen of 28800 by
    // 16200 twips with a work area of 28800 by 15600 gives a window of 28800 by 15600.
    EXPECT_EQ(w->placementTwips().size(), screenTwips().size().boundedTo(work.size()));
    EXPECT_TRUE(box_.calls().empty());
}

TEST_F(ShellTest, StoredSettingsAreRestored)
{
    // The copy's mark is already 1, so these values are read as they stand, with nothing copied
    // first. The values below are chosen to differ from the defaults checked in the test above, so
    // a setting that is not read shows up as a default.
    put("Settings", "RegValuesCloned", "1");
    put("Settings", "Platform", "7200");
    put("Settings", "frmLeft", "1500");
    put("Settings", "frmTop", "1200");
    put("Settings", "frmWidth", "9000");
    put("Settings", "frmHeight", "7500");
    put("File", "Standard", "0");
    put("File", "Page", "3");
    put("File", "AutoFilter", "0");
    put("File", "AutoFC", "1");
    // This one works the other way round: a stored 1 leaves mnuSaveSlate unticked, while with
    // nothing stored it is ticked.
    put("Slate", "mprompt", "1");
    put("Slate", "Align", "Right");
    // An index into the point size list, not a size: index 4 is the fifth entry, "12", where the
    // default index 0 is "8".
    put("Slate", "Point", "4");
    put("Settings", "ThumbnailFlag", "0");
    put("Settings", "ImagePreview", "0");
    put("ACLK", "UseEnhancedFont", "0");
    auto w = start();
    const StudioState& s = w->state();

    EXPECT_EQ(w->placementTwips(), QRect(1500, 1200, 9000, 7500));
    EXPECT_TRUE(w->oStandard[0]->isChecked());
    EXPECT_EQ(s.VideoStandard, 0);
    EXPECT_EQ(s.CurrentLogo, 0);
    EXPECT_FALSE(w->Toolbar1[1]->value(6));
    // Standard 0 has no quarter view: the zoom item is hidden, its button is up, and the picture
    // has its full 720 by 480.
    EXPECT_FALSE(w->mnuZoom->isVisible());
    EXPECT_EQ(w->Picture1->size(), QSize(720, 480));
    EXPECT_TRUE(w->oView[3]->isChecked());
    EXPECT_EQ(s.CurrentPage, 3);
    EXPECT_FALSE(w->fdisplay[0]->isHidden());
    EXPECT_TRUE(w->fdisplay[3]->isHidden());
    // 7200 series: the Temperature && Clocks page is not offered.
    EXPECT_EQ(s.Platform, 1);
    EXPECT_TRUE(w->mnuSeries[1]->isChecked());
    EXPECT_FALSE(w->mnuSeries[0]->isChecked());
    EXPECT_FALSE(w->oView[4]->isEnabled());
    EXPECT_EQ(w->sbStatus->panelText(5), QStringLiteral("7200 Series Mode"));
    EXPECT_FALSE(w->mnuAutoFilter->isChecked());
    EXPECT_TRUE(w->mnuAutoFC->isChecked());
    EXPECT_FALSE(w->mnuSaveSlate->isChecked());
    EXPECT_FALSE(w->mnuSaveThumbnails->isChecked());
    EXPECT_FALSE(s.ThumbnailsOn);
    EXPECT_FALSE(w->mnuImagePreview->isChecked());
    EXPECT_FALSE(s.ImagePreviewOn);
    EXPECT_TRUE(w->fSpeed->isHidden());
    EXPECT_FALSE(w->mnuEnhancedFontsSupport->isChecked());
    ASSERT_TRUE(s.FontManager);
    EXPECT_EQ(s.FontManager->EnhancedFont(), orvanetalun::eEnhancedFonts::tEnhancedFontsOff);
    EXPECT_EQ(s.SlateAlign, QStringLiteral("Right"));
    // Buttons 3 and 4 are the centre and right alignments. Both are checked, since the stored
    // choice has to release the default one as well as press its own.
    EXPECT_FALSE(w->Toolbar1[0]->value(3));
    EXPECT_TRUE(w->Toolbar1[0]->value(4));
    EXPECT_EQ(w->cPointSize->currentText(), QStringLiteral("12"));
    EXPECT_EQ(get("Settings", "ThumbnailFlag"), QStringLiteral("0"));
}

TEST_F(ShellTest, StoredTemperaturePageKeepsTheTextLogoChoices)
{
    put("File", "Page", "4");
    // Two choices on and two off, so a start that turned them all on, or all off, would fail.
    // TextChoosen[0] follows the temperature value and TextChoosen[1] the digital clock.
    put("ACLK", "TemperatureChoosen", "1");
    put("ACLK", "DigitalClockChoosen", "0");
    put("ACLK", "ACLKChoosen", "0");
    put("ACLK", "DateChoosen", "1");
    auto w = start();
    const StudioState& s = w->state();
    EXPECT_EQ(s.CurrentPage, 4);
    EXPECT_EQ(w->fdisplay[3]->title(), QStringLiteral("Temperature && Clocks"));
    EXPECT_TRUE(w->CBtools[0]->bandVisible(8));
    EXPECT_TRUE(s.TextChoosen[0]);
    EXPECT_FALSE(s.TextChoosen[1]);
    EXPECT_FALSE(s.ACLKChoosen);
    EXPECT_TRUE(s.DateChoosen);
}

TEST_F(ShellTest, AStartOnTheSettingsOfAnEarlierStartRewritesNoSettingsFile)
{
    // Every page is set up in turn, each storing itself as the page shown: a start that
    // ends on the stored page has nothing new to store.
    const QByteArray file = QFile::encodeName(
        registry::filePathFor(registry::Hive::CurrentUser, QStringLiteral("Software\\Orvane\\Tessaline\\File")));
    for (const char* page : {"0", "3", "4"}) {
        SCOPED_TRACE(page);
        put("File", "Page", page);
        // The first start writes whatever the settings still lack. The file is measured only after
        // it, so the second start is the one under test.
        start();
        struct stat before {};
        ASSERT_EQ(::stat(file.constData(), &before), 0);
        auto w = start();
        EXPECT_EQ(w->selectedView(), QByteArray(page).toInt());
        struct stat after {};
        ASSERT_EQ(::stat(file.constData(), &after), 0);
        // Two ways of writing are covered: a file replaced by a new one gets another inode, and a
        // file written in place keeps its inode but gets a new modification time.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(get("File", "Page"), QLatin1String(page));
    }
}

TEST_F(ShellTest, StoredZoomAndFontIndex)
{
    put("File", "Zoom", "0");
    put("Slate", "Font", "100000");
    auto w = start();
    EXPECT_EQ(w->state().CurrentLogo, 0);
    EXPECT_FALSE(w->Toolbar1[1]->value(6));
    EXPECT_EQ(w->Picture1->size(), QSize(1920, 1080));
    EXPECT_TRUE(w->mnuMapOver->isEnabled());
    // A font index past the list's end selects the first font, also the index just past it.
    EXPECT_EQ(w->cFontList->currentIndex(), 0);
    // The count has to be taken while the window still exists, as the list goes with it. Used as
    // an index it is one past the last entry, the nearest value that must fall back to the first
    // font.
    const QByteArray count = QByteArray::number(w->cFontList->count());
    w.reset();
    put("Slate", "Font", count.constData());
    w = start();
    EXPECT_EQ(w->cFontList->currentIndex(), 0);
    put("Slate", "Font", "1");
    w = start();
    // A list of one font has no index 1, so min(1, 0) expects the first entry; with two fonts or
    // more the stored index 1 is kept.
    EXPECT_EQ(w->cFontList->currentIndex(), std::min(1, w->cFontList->count() - 1));
}

TEST_F(ShellTest, PlacementOffEveryScreenComesBackToTheWorkArea)
{
    put("Settings", "frmLeft", "900000");
    put("Settings", "frmTop", "900000");
    put("Settings", "frmWidth", "6000");
    put("Settings", "frmHeight", "4500");
    auto w = start();
    const QRect work = frmStart::workAreaTwips();
    // Only the corner moves, to the work area's top left. The stored size of 6000 by 4500 is kept.
    EXPECT_EQ(w->placementTwips(), QRect(work.topLeft(), QSize(6000, 4500)));
}

TEST_F(ShellTest, FitMainWindowKeepsTheWindowInTheWorkArea)
{
    auto w = start();
    const QRect work = frmStart::workAreaTwips();
    // Wider and taller than the work area: moved to its edges and cut to its size.
    w->setPlacementTwips(QRect(3000, 1500, work.width() + 3000, work.height() + 1500));
    w->FitMainWindow();
    EXPECT_EQ(w->placementTwips(), work);
    // Exactly as wide as the work area and partly off it: left where it is.
    w->setPlacementTwips(QRect(1500, 1500, work.width(), 3000));
    w->FitMainWindow();
    EXPECT_EQ(w->placementTwips(), QRect(1500, 1500, work.width(), 3000));
}

TEST_F(ShellTest, ShutDownWritesPlacementInstallFolderAndVersion)
{
    auto w = start();
    w->setPlacementTwips(QRect(750, 600, 9000, 7200));
    // The importers' buffers, as a read may leave them.
    StudioState& s = w->state();
    // The buffers are filled so that finding them empty after the close proves the shut-down
    // cleared them. The reference s stays good after close(), because w still owns the window.
    s.FileBytes.assign(18, 1);
    s.TgaBytes.assign(64, 2);
    s.PixelBytes.assign(48, 3);
    w->close();
    EXPECT_TRUE(w->unloaded());
    EXPECT_EQ(get("Settings", "frmLeft"), QStringLiteral("750"));
    EXPECT_EQ(get("Settings", "frmTop"), QStringLiteral("600"));
    EXPECT_EQ(get("Settings", "frmWidth"), QStringLiteral("9000"));
    EXPECT_EQ(get("Settings", "frmHeight"), QStringLiteral("7200"));
    EXPECT_EQ(get("File", "InstallDirectory"), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    EXPECT_EQ(get("File", "VersionInfo"), QStringLiteral("1.0.0"));
    // The bands are gone and the shared objects released.
    EXPECT_EQ(w->CBtools[0]->bandCount(), 0);
    EXPECT_FALSE(w->state().SettingsRegistry);
    EXPECT_FALSE(w->state().FontManager);
    EXPECT_TRUE(w->state().SlateObjects.empty());
    EXPECT_TRUE(s.FileBytes.empty());
    EXPECT_TRUE(s.TgaBytes.empty());
    EXPECT_TRUE(s.PixelBytes.empty());
}

TEST_F(ShellTest, ShutDownWhileMinimisedKeepsTheStoredPlacement)
{
    put("Settings", "frmLeft", "1500");
    auto w = start();
    w->setWindowState(Qt::WindowMinimized);
    w->close();
    EXPECT_EQ(get("Settings", "frmLeft"), QStringLiteral("1500"));
    // This is the stronger check: the version is absent too, so a shut-down while minimised skips
    // that write along with the placement, where an ordinary one stores 1.0.0.
    EXPECT_EQ(get("File", "VersionInfo"), QStringLiteral("<none>"));
}

TEST_F(ShellTest, RefusedPlatformEndsTheStartUpAndStillWritesThePlacement)
{
    // Built by hand and not through start(), because platformCheck must be replaced before
    // Form_Load runs it.
    frmStart w;
    w.platformCheck = [](StudioState& s) { s.CanRunFlag = false; };
    w.Form_Load();
    EXPECT_TRUE(w.unloaded());
    EXPECT_FALSE(w.isVisible());
    // The steps after the refusal did not run.
    EXPECT_FALSE(w.mnuSeries[0]->isChecked() || w.mnuSeries[1]->isChecked());
    // No page was stored, so the page cycle never ran, yet the width and the version below are
    // there: a refused start still goes through the shut-down's writes.
    EXPECT_EQ(get("File", "Page"), QStringLiteral("<none>"));
    EXPECT_NE(get("Settings", "frmWidth"), QStringLiteral("<none>"));
    EXPECT_EQ(get("File", "VersionInfo"), QStringLiteral("1.0.0"));
}

TEST_F(ShellTest, RegValuesClonedGuardsTheOneTimeCopy)
{
    // Any stored value other than -1 copies nothing and is left alone.
    put("Settings", "RegValuesCloned", "0");
    start();
    EXPECT_EQ(get("Settings", "RegValuesCloned"), QStringLiteral("0"));
    // Read as a whole number, -1.4 comes to -1, the value that asks for the copy. The copy then
    // runs and leaves 1, so the comparison is on the number and not on the text.
    put("Settings", "RegValuesCloned", "-1.4");
    start();
    EXPECT_EQ(get("Settings", "RegValuesCloned"), QStringLiteral("1"));
}

TEST_F(ShellTest, ProductSeriesComparesTheTextExactly)
{
    // The trailing space in "7200 " is enough to miss the match, and a text that is no series at
    // all, such as "x", also ends as the 7300 series, Platform 2.
    for (const char* text : {"7200 ", "7300", "x"}) {
        put("Settings", "Platform", text);
        auto w = start();
        EXPECT_EQ(w->state().Platform, 2) << text;
        EXPECT_TRUE(w->mnuSeries[0]->isChecked()) << text;
    }
}

TEST_F(ShellTest, ExitClosesTheProgram)
{
    auto w = start();
    w->show();
    w->mnuExit->trigger();
    // Being unloaded tells a real close from a window that was only hidden, which would pass the
    // visibility check alone.
    EXPECT_TRUE(w->unloaded());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ShellTest, MouseUpOverTheWindowEndsANudge)
{
    auto w = start();
    // Both flags are set by hand as a held button would leave them. One is on the window and the
    // other in its state, and a single mouse-up has to clear both.
    w->MouseHeld = true;
    w->state().PaletteScrollHeld = true;
    w->Form_MouseUp();
    EXPECT_FALSE(w->MouseHeld);
    EXPECT_FALSE(w->state().PaletteScrollHeld);
}
