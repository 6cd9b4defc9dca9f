// The start-up as the program runs it: the window goes on the screen after the platform is
// accepted, and the rest of the start-up runs by itself on the event loop's next turns. Once
// it has, the window holds what the start-up's order leaves, worked out here from the
// stored page, standard and series.
#include "tests/studio/shell/ShellFixture.h"

#include "studio/shell/StatusPanels.h"
#include "tests/support/TestSupport.h"

#include "common/HeldSettings.h"
#include "platform/registry/Registry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QThread>

namespace {

struct StartCase {
    const char* page;     // File/Page
    const char* standard; // File/Standard
    const char* platform; // Settings/Platform
};

// The page and standard the start-up's order leaves: the pages 4, 3, 1, 0 and the stored
// one are selected in turn (an index the options do not hold leaves Logo); on the 7200
// series the Slate page takes the standard the switch has set down to 525 when it is 1080i
// or 720p, but 1080i is the designed selection, so selecting it runs no switch and the page
// finds none set; the series mode, last, leaves Temperature && Clocks for Logo; the
// Animation page takes 1080i, or 525 on the 7200.
std::pair<int, int> expectedPageAndStandard(const StartCase& c)
{
    const bool series7200 = QLatin1String(c.platform) == QLatin1String("7200");
    int page = QByteArray(c.page).toInt();
    if (page < 0 || page > 4)
        page = 0;
    int standard = QByteArray(c.standard).toInt();
    if (series7200 && standard == 3)
        standard = 0; // the cycle's Slate page
    if (page == 2)
        standard = series7200 ? 0 : 2;
    if (series7200 && page == 4)
        page = 0;
    return {page, standard};
}

} // namespace

TEST_F(ShellTest, TheStartFinishesByItselfOnceTheWindowIsShownWithWhatItsOrderLeaves)
{
    const StartCase cases[] = {
        {"0", "2", "7300"}, {"4", "1", "7300"}, {"2", "0", "7300"}, {"9", "3", "7300"}, {"1", "2", "7200"},
        {"1", "3", "7200"}, {"4", "1", "7200"}, {"0", "3", "7200"}, {"2", "1", "7200"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("page %1, standard %2, %3 series").arg(c.page, c.standard, c.platform).toStdString());
        SetUp();
        put("File", "Page", c.page);
        put("File", "Standard", c.standard);
        put("Settings", "Platform", c.platform);

        auto w = std::make_unique<frmStart>();
        w->Form_Load();
        ASSERT_FALSE(w->unloaded());
        EXPECT_TRUE(w->startPending());
        w->show();
        QElapsedTimer waited;
        waited.start();
        while (w->startPending() && waited.elapsed() < testsupport::kEventWaitMs) {
            QApplication::processEvents();
            QThread::msleep(2);
        }
        ASSERT_FALSE(w->startPending());

        const auto [page, standard] = expectedPageAndStandard(c);
        const bool series7200 = QLatin1String(c.platform) == QLatin1String("7200");
        EXPECT_EQ(w->selectedView(), page);
        EXPECT_EQ(w->state().CurrentPage, page);
        EXPECT_EQ(w->selectedStandard(), standard);
        EXPECT_EQ(w->state().VideoStandard, standard);
        EXPECT_EQ(w->mnuSeries[0]->isChecked(), !series7200);
        EXPECT_EQ(w->mnuSeries[1]->isChecked(), series7200);
        EXPECT_EQ(w->oView[4]->isEnabled(), !series7200);
        EXPECT_EQ(w->sbStatus->panelText(5),
                  series7200 ? QStringLiteral("7200 Series Mode") : QStringLiteral("7300 Series Mode"));
        // The lists and tables the rest fills.
        EXPECT_GT(w->cFontList->count(), 0);
        EXPECT_EQ(w->cFontList->currentIndex(), 0);
        EXPECT_EQ(w->cPointSize->currentIndex(), 0);
        EXPECT_EQ(w->cLogoList->currentIndex(), 0);
        EXPECT_EQ(w->cKeyList->currentIndex(), 0);
        ASSERT_EQ(w->state().SlateObjects.size(), 1u);
        EXPECT_EQ(w->state().AnimFillFiles.size(), 1u);
        EXPECT_EQ(w->state().CurrentFilePath, QStringLiteral("unsaved"));
        EXPECT_EQ(w->lPCSerial->text(), QStringLiteral("Elapsed Time = 00:00:00"));
        EXPECT_TRUE(w->state().ThumbnailsOn);
        EXPECT_TRUE(w->updatesEnabled());
        // What it stored is in the file itself, the page shown and the series among it.
        const QByteArray file = testsupport::readFile(registry::userRoot() + QStringLiteral("/Tessaline.conf"));
        EXPECT_TRUE(file.contains("ThumbnailFlag=1"));
        EXPECT_TRUE(file.contains("Page=" + QByteArray::number(page)));
        EXPECT_TRUE(file.contains(QByteArray("Platform=") + c.platform));
        EXPECT_TRUE(box_.calls().empty());
        w.reset();
    }
}

// The settings the start-up held cannot be written when it ends (the settings folder's lock
// cannot be taken): the user is told once, in a box, and the window works on.
TEST_F(ShellTest, AFailedWriteOfTheHeldSettingsIsSaidOnce)
{
    auto w = std::make_unique<frmStart>();
    w->Form_Load();
    ASSERT_TRUE(w->startPending());
    const QString lock = registry::userRoot() + QStringLiteral("/.lock");
    QFile::remove(lock);
    ASSERT_TRUE(QDir().mkpath(lock));
    w->show();
    w->finishStart();
    EXPECT_FALSE(w->startPending());
    EXPECT_FALSE(w->unloaded());
    const QString said = heldSettingsFailureText(registry::statusText(registry::Status::IoError));
    EXPECT_EQ(box_.texts().count(said), 1) << box_.texts().join(u'\n').toStdString();
    QDir(lock).removeRecursively();
    w.reset();
}

TEST_F(ShellTest, AWindowClosedBeforeItsStartFinishedRunsNoMoreOfIt)
{
    auto w = std::make_unique<frmStart>();
    w->Form_Load();
    ASSERT_TRUE(w->startPending());
    w->show();
    w->close();
    EXPECT_FALSE(w->startPending());
    EXPECT_TRUE(w->unloaded());
    w->finishStart();
    // The series mode, the start-up's last step, never ran: neither series is ticked.
    EXPECT_FALSE(w->mnuSeries[0]->isChecked() || w->mnuSeries[1]->isChecked());
    // The shut-down's placement reached the file.
    EXPECT_TRUE(testsupport::readFile(registry::userRoot() + QStringLiteral("/Tessaline.conf")).contains("frmWidth="));
}
