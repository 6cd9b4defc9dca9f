/*
 * Checks what becomes of the thumbnail data in a logo: a property window, a picture in an image
 * list, or a refusal; and how the warning dialog stores its answer. The manager tests build logo
 * bytes from a sample, hand them to clsThumbManager as a file path or as a buffer, then look at
 * ThumbForms(), the form's widgets or the list. TextsFollowTheCodeTables leaves the manager out
 * and fills a form from a hand-made record. Deletions can wait as posted events, so the tests call
 * flushDeletes() before they count windows that should be gone.
 */
#include "manager/explorer/ThumbManager.h"
#include "manager/explorer/frmThumbProperty.h"
#include "manager/explorer/frmThumbnailWarning.h"

#include "tests/common/logofile/SampleLogo.h"
#include "tests/platform/forms/ModalHelper.h"
#include "tests/support/TestSupport.h"

#include "library/clsOrvansRegistry.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/PictureBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

using orvanetalun::eThumbnailType;

namespace {

// The three flags go into the bytes unchecked, cut to eight bits, so a test can write a value that
// is neither 0 nor 1, such as the 7 in TabsFollowTheExistsFlags.
QByteArray logoWith(int tempExists, int clockExists, int analogExists)
{
    logofile::LogoFileContents c = sample::everySection(0, 2);
    // The thumbnail is optional in the contents and is used here without a test, so the sample has
    // to be one that carries it.
    c.thumbnail->temperature.Temperature_Exists = std::uint8_t(tempExists);
    c.thumbnail->digitalClock.DClock_Exists = std::uint8_t(clockExists);
    c.thumbnail->analogClock.ACLK_Exists = std::uint8_t(analogExists);
    return sample::bytes(c);
}

// Counts by visibility, so a window that is closed but not yet deleted is left out. The pointers
// are borrowed: they are good only until the window is deleted.
std::vector<frmThumbProperty*> openWindows()
{
    std::vector<frmThumbProperty*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmThumbProperty*>(w); f && f->isVisible())
            open.push_back(f);
    return open;
}

// No event loop runs between the steps of a test, so an object given to deleteLater() would live
// on. The null receiver sends the waiting deletions of every object, not of one window.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ThumbPropertyTest : public ::testing::Test {
protected:
    // The file closes when f goes out of scope, so the bytes are on disk before a caller passes
    // the path on. A failed open is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    // Runs even after a failed ASSERT, so that deletions still waiting from one test do not reach
    // the next.
    void TearDown() override { flushDeletes(); }

    // Each test has its own fixture and so its own empty folder, which is removed with it; names
    // like "plain.ovl" can be used again in other tests.
    QTemporaryDir dir;
};

} // namespace

TEST_F(ThumbPropertyTest, TabsFollowTheExistsFlags)
{
    clsThumbManager manager;
    // Flags 0, 0, 1 are temperature, digital clock and analog clock, so the logo tab and the
    // analog tab are the two expected to show.
    const QString path = write(QStringLiteral("clock.ovl"), logoWith(0, 0, 1));
    manager.ProcessThumbnailFromFile({}, QStringLiteral("k1"), QStringLiteral("clock.ovl"), eThumbnailType::tProperty,
                                     path);
    ASSERT_TRUE(manager.ThumbForms().ItemExists(QStringLiteral("k1")));
    frmThumbProperty* form = manager.ThumbForms().Item(QStringLiteral("k1"))->ThumbPropertyForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("OVL Property-clock.ovl"));
    EXPECT_TRUE(form->SSTab1->isTabVisible(frmThumbProperty::LogoTab));
    EXPECT_FALSE(form->SSTab1->isTabVisible(frmThumbProperty::TemperatureTab));
    EXPECT_FALSE(form->SSTab1->isTabVisible(frmThumbProperty::DigitalClockTab));
    EXPECT_TRUE(form->SSTab1->isTabVisible(frmThumbProperty::AnalogClockTab));
    EXPECT_EQ(form->SSTab1->currentIndex(), 0);
    // The picture is 143 pixels wide when the logo has thumbnail data; the layout without data,
    // checked in OneWindowPerFileAndNoDataLayout, has it 239 wide.
    EXPECT_EQ(form->PicThumb->surface().pixelWidth(), 143);

    // An Exists value other than 0 and 1 leaves the tab shown and unfilled.
    const QString odd = write(QStringLiteral("odd.ovl"), logoWith(1, 7, 1));
    manager.ProcessThumbnailFromFile({}, QStringLiteral("k2"), QStringLiteral("odd.ovl"), eThumbnailType::tProperty,
                                     odd);
    frmThumbProperty* second = manager.ThumbForms().Item(QStringLiteral("k2"))->ThumbPropertyForm();
    EXPECT_TRUE(second->SSTab1->isTabVisible(frmThumbProperty::DigitalClockTab));
    // The same logo has flag 7 for the digital clock and 1 for the temperature: the first keeps
    // its starting text, the second gets the sample's font name.
    EXPECT_EQ(second->lPrevDCLK[0]->text(), QStringLiteral("Logo Not Selected"));
    EXPECT_EQ(second->lPrevTemp[5]->text(), QStringLiteral("Arial"));
}

TEST_F(ThumbPropertyTest, TextsFollowTheCodeTables)
{
    clsThumbnailInfo info;
    // The name holds markup so that the check of textFormat() matters: shown as rich text it would
    // lose its tags and appear in bold.
    info.FileName = QStringLiteral("<b>bold</b>.ovl");
    info.Logo_Position = -24;
    info.Logo_FadIn = 30;
    info.Logo_MaxLevel = 88;
    info.Logo_GPI = 7;
    info.Temperature_Exists = 1;
    info.Temperature_Format = 2;
    info.Temperature_FontSize = 9;
    info.Temperature_Mode = 4;
    info.Temperature_FontName = QStringLiteral("Font");
    // Colours have red in the lowest byte: 0x0000FF must come out as QColor(255, 0, 0). The green
    // used for the analog clock looks the same in either byte order, so this value is the one that
    // proves it.
    info.Temperature_Color = 0x0000FF;
    info.DClock_Exists = 1;
    info.DClock_Format = 4;
    info.DClock_FontSize = 2;
    info.DClock_Mode = 1;
    info.DClock_OffsetFlag = 1;
    info.DClock_HourOffset = 1;
    info.DClock_MinuteOffset = 30;
    info.ACLK_Exists = 1;
    info.ACLK_Format = 5;
    info.ACLK_Raduis = 40;
    info.ACLK_OffsetFlag = 3;
    info.ACLK_MinuteColor = 0x00FF00;

    frmThumbProperty form;
    form.fill(&info);
    EXPECT_EQ(form.lPrevInfo[0]->text(), info.FileName);
    EXPECT_EQ(form.lPrevInfo[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(form.lPrevInfo[3]->text(), QStringLiteral("-24"));
    EXPECT_EQ(form.lPrevInfo[5]->text(), QStringLiteral("30 Video Fields"));
    EXPECT_EQ(form.lPrevInfo[8]->text(), QStringLiteral("88%"));
    // Position 7 has no logo letter and gives the fallback text; the second fill below uses 3,
    // which gives " C".
    EXPECT_EQ(form.lPrevInfo[9]->text(), QStringLiteral("Logo Not Selected"));
    EXPECT_EQ(form.lPrevTemp[0]->text(), QStringLiteral("25\u00BAC"));
    // A temperature font size of 9 is shown as the bare number, while the digital clock's size 2
    // further down is shown by its name, "Large".
    EXPECT_EQ(form.lPrevTemp[3]->text(), QStringLiteral("9"));
    EXPECT_EQ(form.lPrevTemp[4]->text(), QStringLiteral("Invalid Mode"));
    // The stored name "Font" counts as no real name and is replaced. The digital clock's font name
    // was never set, and it ends in the same text.
    EXPECT_EQ(form.lPrevTemp[5]->text(), QStringLiteral("Default Font"));
    EXPECT_EQ(form.picTempColor->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(form.lPrevDCLK[0]->text(), QStringLiteral("Invalid format"));
    EXPECT_EQ(form.lPrevDCLK[3]->text(), QStringLiteral("Large"));
    EXPECT_EQ(form.lPrevDCLK[4]->text(), QStringLiteral("Fill Rendering"));
    EXPECT_EQ(form.lPrevDCLK[5]->text(), QStringLiteral("Default Font"));
    const QStringList offset = {form.lblTimeOffset[0]->text(), form.lblTimeOffset[1]->text(),
                                form.lblTimeOffset[2]->text(), form.lblTimeOffset[3]->text()};
    // Flag 1 gives the minus sign, and hour 1 is padded to "01". The seconds were not set and
    // still show as two digits.
    EXPECT_EQ(offset, (QStringList{"-", "01", "30", "00"}));
    EXPECT_EQ(form.lPrevACLK[0]->text(), QStringLiteral("Hours, Minutes and Seconds"));
    EXPECT_EQ(form.lPrevACLK[1]->text(), QStringLiteral("40"));
    EXPECT_EQ(form.lPrevACLK[4]->palette().color(QPalette::Window), QColor(0, 255, 0));
    // An offset flag of 3 gives an empty sign, not an error text.
    EXPECT_EQ(form.lblACLKTimeOffset[0]->text(), QString());

    // Codes 1 to 3 are Celsius and 4 to 6 Fahrenheit, each in three spellings; 7 is the first past
    // the end. Codes 2 and 5 contain a character outside ASCII and are checked apart, 2 through
    // the label above and 5 below.
    const std::pair<int, const char*> temperatures[] = {{0, "No temperature"},  {1, "25C"},
                                                        {3, "25 (Celsius)"},    {4, "73F"},
                                                        {6, "73 (Fahrenheit)"}, {7, "Invalid format"}};
    for (auto [code, text] : temperatures)
        EXPECT_EQ(frmThumbProperty::temperatureFormatText(code), QString::fromLatin1(text));
    EXPECT_EQ(frmThumbProperty::temperatureFormatText(5), QStringLiteral("73\u00BAF"));
    const std::pair<int, const char*> clocks[] = {{0, "No Clock"}, {1, "HH:MM:SS:FF"}, {2, "HH:MM:SS"}, {3, "HH:MM"}};
    for (auto [code, text] : clocks)
        EXPECT_EQ(frmThumbProperty::clockFormatText(code), QString::fromLatin1(text));
    info.Logo_GPI = 3;
    info.ACLK_Format = 1;
    // Fills the same form again: the new texts must replace those of the first fill, so a form can
    // be reused for a changed record.
    form.fill(&info);
    EXPECT_EQ(form.lPrevInfo[9]->text(), QStringLiteral(" C"));
    EXPECT_EQ(form.lPrevACLK[0]->text(), QStringLiteral("Hours and Minutes"));
}

TEST_F(ThumbPropertyTest, OneWindowPerFileAndNoDataLayout)
{
    clsThumbManager manager;
    const QString path = write(QStringLiteral("plain.ovl"), sample::bytes(sample::plainStill(4, 8)));
    auto open = [&] {
        // As the callers do: bring up the window the key already has.
        if (manager.ThumbForms().ItemExists(QStringLiteral("plain")))
            manager.ThumbForms().Item(QStringLiteral("plain"))->Show();
        else
            manager.ProcessThumbnailFromFile({}, QStringLiteral("plain"), QStringLiteral("plain.ovl"),
                                             eThumbnailType::tProperty, path);
    };
    open();
    // The second call finds the key and only shows its window, so the count stays at 1.
    open();
    EXPECT_EQ(manager.ThumbForms().Count(), 1);
    ASSERT_EQ(openWindows().size(), 1u);
    frmThumbProperty* form = openWindows()[0];
    EXPECT_FALSE(form->SSTab1->isTabVisible(frmThumbProperty::TemperatureTab));
    EXPECT_FALSE(form->SSTab1->isTabVisible(frmThumbProperty::AnalogClockTab));
    EXPECT_FALSE(form->Frame2->isVisible());
    EXPECT_TRUE(form->Label1->isVisible());
    EXPECT_EQ(form->PicThumb->surface().pixelWidth(), 239);
    EXPECT_EQ(form->PicThumb->surface().pixelHeight(), 134);

    // A second window under the same key (from a download) replaces the first.
    QByteArray head = logoWith(1, 1, 1);
    // The buffer is taken by reference and comes back empty, so a caller that still needs the
    // bytes must pass a copy. The form pointer taken above must not be used after this call, since
    // its window is replaced.
    manager.ProcessThumbnail({}, QStringLiteral("plain"), QStringLiteral("plain.ovl"), eThumbnailType::tProperty, head);
    EXPECT_TRUE(head.isEmpty());
    EXPECT_EQ(manager.ThumbForms().Count(), 1);
    flushDeletes();
    ASSERT_EQ(openWindows().size(), 1u);
    // isVisibleTo() asks whether the frame itself was hidden, whatever the state of the window
    // around it.
    EXPECT_TRUE(openWindows()[0]->Frame2->isVisibleTo(openWindows()[0]));

    // "OK" unloads the window and its entry.
    openWindows()[0]->cmdOK->click();
    // The entry is gone as soon as the click returns; the widget may still wait for its deletion,
    // hence the flush that follows.
    EXPECT_EQ(manager.ThumbForms().Count(), 0);
    flushDeletes();
    EXPECT_TRUE(openWindows().empty());
}

// "OVL Property" is a window of its owner's main window, kept in front of it.
TEST_F(ThumbPropertyTest, TheWindowBelongsToTheMainWindow)
{
    QWidget main;
    QWidget pane(&main);
    // The main window must be shown first: windowHandle() is null until a native window exists,
    // and the transient parent is compared with it below.
    main.show();
    {
        clsThumbManager manager;
        manager.setOwnerWindow(&pane);
        const QString path = write(QStringLiteral("a.ovl"), logoWith(1, 1, 1));
        manager.ProcessThumbnailFromFile({}, QStringLiteral("a"), QStringLiteral("a.ovl"), eThumbnailType::tProperty,
                                         path);
        ASSERT_TRUE(manager.ThumbForms().ItemExists(QStringLiteral("a")));
        frmThumbProperty* form = manager.ThumbForms().Item(QStringLiteral("a"))->ThumbPropertyForm();
        ASSERT_NE(form, nullptr);
        // The manager was given the inner pane, yet the parent is the top-level window that holds
        // it.
        EXPECT_EQ(form->parentWidget(), &main);
        EXPECT_TRUE(form->isWindow());
        // What the window manager keeps above its owner.
        EXPECT_EQ(form->windowType(), Qt::Dialog);
        ASSERT_TRUE(form->windowHandle());
        ASSERT_TRUE(main.windowHandle());
        EXPECT_EQ(form->windowHandle()->transientParent(), main.windowHandle());
    }
    // main is still alive here, so the window must have gone with the manager and not with its
    // parent.
    flushDeletes();
    EXPECT_TRUE(openWindows().empty());
}

TEST_F(ThumbPropertyTest, ClosingTheViewClosesEveryWindow)
{
    {
        clsThumbManager manager;
        const QString path = write(QStringLiteral("a.ovl"), logoWith(1, 1, 1));
        // One file under three keys gives three windows: the key decides, not the path.
        for (const char* key : {"a", "b", "c"})
            manager.ProcessThumbnailFromFile({}, QString::fromLatin1(key), QStringLiteral("a.ovl"),
                                             eThumbnailType::tProperty, path);
        EXPECT_EQ(openWindows().size(), 3u);
        // One closed from its title bar first.
        manager.ThumbForms().Item(QStringLiteral("b"))->ThumbPropertyForm()->close();
        EXPECT_EQ(manager.ThumbForms().Count(), 2);
    }
    flushDeletes();
    EXPECT_TRUE(openWindows().empty());
}

TEST_F(ThumbPropertyTest, ThumbnailListGetsPicturesWithoutWindows)
{
    forms::ImageList list;
    // Declared after the list, so it is destroyed before the list it points to.
    clsThumbManager manager;
    manager.setImgThumbnail(&list);
    ASSERT_TRUE(list.exists(QStringLiteral("NOTHUMB")));

    const QString logo = write(QStringLiteral("logo.ovl"), logoWith(1, 1, 1));
    const QString plain = write(QStringLiteral("plain.ovl"), sample::bytes(sample::plainStill(4, 8)));
    EXPECT_TRUE(manager.ProcessThumbnailFromFile({}, QStringLiteral("1"), QStringLiteral("logo.ovl"),
                                                 eThumbnailType::tThumbGroup, logo));
    EXPECT_FALSE(manager.ProcessThumbnailFromFile({}, QStringLiteral("2"), QStringLiteral("plain.ovl"),
                                                  eThumbnailType::tThumbGroup, plain));
    QByteArray head = logoWith(0, 0, 0).left(40000); // cut inside the thumbnail
    EXPECT_FALSE(manager.ProcessThumbnail({}, QStringLiteral("3"), QStringLiteral("cut.ovl"),
                                          eThumbnailType::tThumbGroup, head));
    // The buffer is emptied on failure as well as on success.
    EXPECT_TRUE(head.isEmpty());
    QByteArray remote = logoWith(0, 0, 0);
    // Pictures are stored by file name, not by key: keys "1" and "4" both write "logo.ovl". The
    // two refused files add no entry, which leaves 2.
    EXPECT_TRUE(manager.ProcessThumbnail({}, QStringLiteral("4"), QStringLiteral("logo.ovl"),
                                         eThumbnailType::tThumbGroup, remote));
    EXPECT_EQ(list.count(), 2); // "NOTHUMB" and logo.ovl, replaced by the second read
    EXPECT_EQ(list.find(QStringLiteral("logo.ovl"))->tag, QStringLiteral("THUMB"));
    EXPECT_EQ(list.find(QStringLiteral("logo.ovl"))->picture.size(), QSize(239, 134));
    EXPECT_EQ(manager.ThumbForms().Count(), 0);
    EXPECT_TRUE(openWindows().empty());
}

// A logo whose effects section has another tag than "FAD4" ("EFCT", as the units' own logos
// carry) shows its thumbnail and layout in Properties and its picture in Thumbnails View.
TEST_F(ThumbPropertyTest, ALogoWithAnotherEffectsTagShowsItsThumbnail)
{
    for (const char* tag : {"FAD4", "EFCT"}) {
        SCOPED_TRACE(tag);
        QByteArray bytes = logoWith(1, 1, 1);
        // Overwrites four bytes with four, so everything behind the tag keeps its offset.
        bytes.replace(8, 4, QByteArray(tag, 4));
        const QString name = QStringLiteral("%1.ovl").arg(QLatin1String(tag));
        const QString path = write(name, bytes);

        clsThumbManager properties;
        properties.ProcessThumbnailFromFile({}, QStringLiteral("p"), name, eThumbnailType::tProperty, path);
        ASSERT_EQ(openWindows().size(), 1u);
        frmThumbProperty* form = openWindows()[0];
        EXPECT_FALSE(form->Label1->isVisible()) << "No thumbnail info available";
        EXPECT_TRUE(form->Frame2->isVisibleTo(form));
        EXPECT_TRUE(form->SSTab1->isTabVisible(frmThumbProperty::TemperatureTab));
        form->cmdOK->click();
        // form is no longer valid from here on, and the next pass again expects exactly one open
        // window.
        flushDeletes();

        forms::ImageList list;
        clsThumbManager view;
        view.setImgThumbnail(&list);
        EXPECT_TRUE(view.ProcessThumbnailFromFile({}, QStringLiteral("1"), name, eThumbnailType::tThumbGroup, path));
        ASSERT_NE(list.find(name), nullptr);
        EXPECT_EQ(list.find(name)->tag, QStringLiteral("THUMB"));
        EXPECT_EQ(list.find(name)->picture.size(), QSize(239, 134));
        // From a unit: the downloaded head.
        QByteArray head = bytes;
        // The prefix makes a separate list entry; under the plain name the picture from the file
        // read would satisfy the checks below.
        EXPECT_TRUE(view.ProcessThumbnail({}, QStringLiteral("2"), QStringLiteral("unit-") + name,
                                          eThumbnailType::tThumbGroup, head));
        ASSERT_NE(list.find(QStringLiteral("unit-") + name), nullptr);
        EXPECT_EQ(list.find(QStringLiteral("unit-") + name)->tag, QStringLiteral("THUMB"));
    }
}

TEST_F(ThumbPropertyTest, WarningDialogRefusesItsCloseBoxAndRemembersTheTick)
{
    // Both folders are set before the settings object is made, so the test starts with no stored
    // answer and leaves the user's own settings alone.
    testsupport::ScopedEnv user("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
    testsupport::ScopedEnv machine("ORVANE_MACHINE_CONFIG_DIR", QFile::encodeName(dir.path() + "/machine"));
    orvanetalun::clsOrvansRegistry settings;
    settings.setAppName(QStringLiteral("Orvane TALUN Vova"));

    {
        frmThumbnailWarning dialog(settings);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Warning..."));
        dialog.show();
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        dialog.cmdOK->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.SwitchtoThumbnailView());
        // Called by hand, this stores the tick box: left unticked, it writes "0".
        dialog.Form_Unload();
        EXPECT_EQ(settings.GetSetting(QStringLiteral("Settings"), QStringLiteral("SwichToThumbnailView")),
                  QStringLiteral("0"));
    }

    // "Cancel" with the box ticked: no switch, but the question is not asked again.
    onNextModal([](QWidget* w) {
        auto* dialog = qobject_cast<frmThumbnailWarning*>(w);
        ASSERT_TRUE(dialog);
        dialog->chkThumbView->setChecked(true);
        dialog->cmdCancel->click();
    });
    // The handler has to be queued before this call, which blocks until the dialog is answered.
    // The result follows the button, the stored "1" follows the tick.
    EXPECT_FALSE(confirmThumbnailView(settings));
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Settings"), QStringLiteral("SwichToThumbnailView")),
              QStringLiteral("1"));
    EXPECT_TRUE(confirmThumbnailView(settings)); // no dialog: it would not be answered
}
