// The explorer following the device manager's events: progress records and the blinking
// indicator, state pictures after errors, thumbnails, schedule confirmations and the
// firmware question, which never waits inside the event.
#include "tests/manager/explorer/ExplorerWindowFixtures.h"

#include "manager/engine/Actions.h"
#include "manager/units/clsProgress.h"

#include <QLabel>

#include <algorithm>
#include <functional>

using namespace explorertest;
using manager::frmFTP;

namespace {

const QString kA = QStringLiteral("127.0.0.41");
const QString kB = QStringLiteral("127.0.0.42");

struct RecordingReports : manager::ExplorerReports {
    QStringList texts;
    int indicator = Green;
    int ready = 0;
    int errorIndications = 0;
    QStringList upgradeInfo;
    QStringList done, failed;
    void setStatusText(const QString& text) override { texts << text; }
    int IndicatorColor() const override { return indicator; }
    void setIndicatorColor(int value) override { indicator = value; }
    void SetToReady() override
    {
        ++ready;
        indicator = Green;
        texts << QStringLiteral("Ready");
    }
    void StartErrorIndication() override
    {
        ++errorIndications;
        flashing = true;
    }
    void StopErrorIndication() override { flashing = false; }
    bool flashing = false;
    void AddUpgradeInfo(const QString& line) override { upgradeInfo << line; }
    void SetUpgradeNodeDone(const QString& ip) override { done << ip; }
    void SetUpgradeNodeError(const QString& ip) override { failed << ip; }
};

class ExplorerEvents : public ExplorerWindowTest {
protected:
    void SetUp() override
    {
        writeUnits({{kA, QStringLiteral("Unit 41")}, {kB, QStringLiteral("Unit 42")}});
        auto s = setup();
        s.reports = &reports;
        ASSERT_TRUE(load(std::move(s)));
    }
    manager::clsDeviceManager& dm() { return *ftp().DeviceManager(); }
    manager::clsProgresses& progresses() { return ftp().ProgressManager()->Progresses(); }
    int32_t entryIcon(const QString& ip) { return int32_t(manager::UnitsManager->GetUnitInfo(ip)->StateIcon()); }

    RecordingReports reports;
};

} // namespace

TEST_F(ExplorerEvents, EveryTwentyFirstProgressEventTogglesTheIndicator)
{
    reports.indicator = manager::ExplorerReports::Unlit;
    for (int i = 0; i < 20; ++i)
        emit dm().DownloadProgress(kA, i, 0);
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Unlit);
    EXPECT_TRUE(reports.texts.isEmpty());
    emit dm().DownloadProgress(kA, 21, 0);
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Yellow);
    EXPECT_EQ(reports.texts, QStringList{QStringLiteral("Transferring Files...")});
    // uploads count on their own: 20 of them change nothing
    for (int i = 0; i < 20; ++i)
        emit dm().UploadProgress(kB, i, 100);
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Yellow);
    for (int i = 0; i < 21; ++i)
        emit dm().DownloadProgress(kA, i, 0);
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Unlit); // the 42nd
    // green or red become yellow
    for (int start : {int(manager::ExplorerReports::Green), int(manager::ExplorerReports::Red)}) {
        reports.indicator = start;
        for (int i = 0; i < 21; ++i)
            emit dm().DownloadProgress(kA, i, 0);
        EXPECT_EQ(reports.indicator, manager::ExplorerReports::Yellow);
    }
}

TEST_F(ExplorerEvents, PercentRoundsHalfToEvenToTwoPlaces)
{
    struct Case {
        double done, total;
        std::optional<float> percent;
    };
    const Case cases[] = {{512, 2048, 25.0f},  {1, 3, 33.33f},    {2, 3, 66.67f},
                          {1, 8000, 0.01f},    {5, 40000, 0.01f}, // 0.0125 to even
                          {15, 40000, 0.04f},                     // 0.0375 rounds up
                          {7, 0, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.done);
        const std::optional<float> got = frmFTP::TransferPercent(c.done, c.total);
        ASSERT_EQ(got.has_value(), c.percent.has_value());
        if (got) {
            EXPECT_FLOAT_EQ(*got, *c.percent);
        }
    }
}

TEST_F(ExplorerEvents, ProgressRecordsLiveFromFirstEventToCompletion)
{
    const manager::clsFTPConnectionPtr c = connect(kA);
    ASSERT_EQ(c, dm().FTPConnections().Item(kA));
    c->setCurrentFileName(QStringLiteral("LOGO.OVL"));
    emit dm().UploadProgress(kA, 512, 2048);
    ASSERT_TRUE(progresses().ItemExists(kA));
    manager::clsProgressPtr record = progresses().Item(kA);
    EXPECT_EQ(record->Operation(), manager::ActionUpload);
    EXPECT_EQ(record->FileName(), QStringLiteral("LOGO.OVL"));
    EXPECT_FLOAT_EQ(record->PercentDone(), 25.0f);
    EXPECT_TRUE(record->window()->isVisible());
    emit dm().UploadProgress(kA, 1, 3);
    EXPECT_FLOAT_EQ(record->PercentDone(), 33.33f);
    emit dm().UploadProgress(kA, 9, 0); // a total of 0 leaves the percentage
    EXPECT_FLOAT_EQ(record->PercentDone(), 33.33f);

    // a download takes its total from the connection's size text, the same record
    c->setCurrentFileSize(QStringLiteral("2048"));
    emit dm().DownloadProgress(kA, 1024, 77);
    EXPECT_EQ(progresses().Count(), 1);
    EXPECT_EQ(record->Operation(), manager::ActionDownload);
    EXPECT_FLOAT_EQ(record->PercentDone(), 50.0f);
    for (const char* size : {"", "lots", "0"}) {
        c->setCurrentFileSize(QString::fromLatin1(size));
        emit dm().DownloadProgress(kA, 2000, 0);
        EXPECT_FLOAT_EQ(record->PercentDone(), 50.0f) << size;
    }
    QPointer<manager::frmProgress> window(record->window());
    record.reset();
    emit dm().DownLoadComplete(kA);
    EXPECT_FALSE(progresses().ItemExists(kA));
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_EQ(reports.ready, 1);
    // a completion without a record only sets ready; a download refreshes the local pane
    struct Pane : FakeLocalPane {
        int refreshed = 0;
        void RefreshFileView() override { ++refreshed; }
    } refreshing;
    host.pane = &refreshing;
    emit dm().DownLoadComplete(kB);
    emit dm().UploadComplete(kB);
    EXPECT_EQ(refreshing.refreshed, 1);
    EXPECT_EQ(reports.ready, 3);
    // an unknown unit: a record still opens, the file name stays empty
    emit dm().UploadProgress(QStringLiteral("127.0.0.99"), 1, 2);
    EXPECT_TRUE(progresses().ItemExists(QStringLiteral("127.0.0.99")));
}

TEST_F(ExplorerEvents, ErrorsSetStatePicturesOnNodeAndEntry)
{
    // the units' folders, as a listing leaves them
    for (const QString& ip : {kA, kB}) {
        auto folder = orvanetalun::clsEntryInfo::create();
        folder->setEntryType(orvanetalun::eEntryType::tFolder);
        folder->setIPAddress(ip);
        folder->setPath(QStringLiteral("LOGOS"));
        folder->setKey(ip + QStringLiteral("LOGOS"));
        folder->setEntryText(QStringLiteral("LOGOS"));
        folder->setParent(vb::ObjectRef(node(ip)));
        orvanetalun::clsEntries listing;
        listing.Add(folder, ip + QStringLiteral("LOGOS"));
        tree().AddNode(listing);
    }
    ASSERT_TRUE(node(kA + QStringLiteral("LOGOS")));

    emit dm().FTPError(kA, 3, QStringLiteral("550 no"));
    EXPECT_EQ(reports.errorIndications, 1);
    EXPECT_EQ(node(kA)->StateIcon(), int32_t(orvanetalun::eStateIcon::tWarning));
    EXPECT_EQ(entryIcon(kA), int32_t(orvanetalun::eStateIcon::tWarning));
    EXPECT_TRUE(node(kA + QStringLiteral("LOGOS"))) << "a warning keeps the folders";

    emit dm().FTPError(kB, 8, QStringLiteral("down"));
    EXPECT_EQ(node(kB)->StateIcon(), int32_t(orvanetalun::eStateIcon::tUnitError));
    EXPECT_EQ(entryIcon(kB), int32_t(orvanetalun::eStateIcon::tUnitError));
    EXPECT_TRUE(node(kB + QStringLiteral("LOGOS"))) << "a unit down keeps its folders: the next command logs in";
    EXPECT_EQ(tree().NodePicture(kB), QStringLiteral("HardwareError"));

    ftp().ClearErrorLogos();
    EXPECT_EQ(node(kA)->StateIcon(), int32_t(orvanetalun::eStateIcon::tConnectedUnit));
    EXPECT_EQ(entryIcon(kA), int32_t(orvanetalun::eStateIcon::tConnectedUnit));
    EXPECT_EQ(node(kB)->StateIcon(), int32_t(orvanetalun::eStateIcon::tUnitError));

    // a unit in neither the tree nor the store changes nothing
    emit dm().FTPError(QStringLiteral("127.0.0.99"), 8, QString());
    EXPECT_EQ(reports.errorIndications, 3);
}

TEST_F(ExplorerEvents, ConfirmationsAndTheFirmwareQuestionDoNotWait)
{
    box.setHoldOpen(true);
    emit dm().SchedualeEnableComplete(kA);
    emit dm().SchedualeDisableComplete(kA);
    ASSERT_EQ(box.openCount(), 2);
    EXPECT_EQ(box.openRequest(0).text, QStringLiteral("Schedule was enabled successfully."));
    EXPECT_EQ(box.openRequest(0).icon, forms::vbInformation);
    EXPECT_EQ(box.openRequest(1).text, QStringLiteral("Schedule was disabled successfully."));
    box.answerOpen(forms::vbOK);
    box.answerOpen(forms::vbOK);

    emit dm().FirmwareUpgradeQuestion(kA, 1, 32, 5);
    ASSERT_EQ(box.openCount(), 1);
    const forms::MsgBoxRequest& q = box.openRequest();
    EXPECT_TRUE(q.text.startsWith(QStringLiteral("Firmware type selected ")));
    EXPECT_TRUE(q.text.contains(QStringLiteral(" not combatable with product ")));
    EXPECT_TRUE(q.text.endsWith(QStringLiteral(". Do you want to continue the firmware upgrade?")));
    EXPECT_EQ(q.buttons, forms::vbYesNo);
    EXPECT_EQ(q.icon, forms::vbQuestion);
    // events go on while it is open
    emit dm().UploadProgress(kB, 1, 2);
    EXPECT_TRUE(progresses().ItemExists(kB));
    // the unit's connection has gone meanwhile: the answer finds nothing and does nothing
    EXPECT_TRUE(box.answerOpen(forms::vbNo));
    EXPECT_TRUE(reports.upgradeInfo.isEmpty());

    // the window closes while a question is open: the late answer is harmless
    emit dm().FirmwareUpgradeQuestion(kA, 1, 32, 5);
    box.setDefaultAnswer(forms::vbNo);
    ASSERT_TRUE(ftp().Form_QueryUnload());
    window.reset();
    EXPECT_TRUE(box.answerOpen(forms::vbYes));
}

TEST_F(ExplorerEvents, FirmwareReportsGoToTheUpgradeWindow)
{
    emit dm().FirmwareUpgradeDone(kA, 2);
    emit dm().FirmwareUpgradeError(kB, 3, 1, 2,
                                   QStringLiteral("Firmware upgrade aborted due to incompatible firmware file."));
    EXPECT_EQ(reports.upgradeInfo,
              (QStringList{QStringLiteral("Firmware in ") + kA + QStringLiteral(" was upgraded successfully. "),
                           QStringLiteral("Error in ") + kB
                               + QStringLiteral(": Firmware upgrade aborted due to incompatible firmware file.")}));
    EXPECT_EQ(reports.done, QStringList{kA});
    EXPECT_EQ(reports.failed, QStringList{kB});
}

TEST_F(ExplorerEvents, ThumbnailEventsBlinkAndFillTheList)
{
    reports.indicator = manager::ExplorerReports::Unlit;
    emit dm().ThumbnailProgress(kA, 1, 2);
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Yellow);
    emit dm().ThumbnailProgress(kA, 1, 2);
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Unlit);
    EXPECT_EQ(reports.texts.last(), QStringLiteral("Preparing thumbnails, please wait..."));
    emit dm().ThumbnailComplete(kA);
    EXPECT_EQ(reports.texts.last(), QStringLiteral("Ready"));

    // a list thumbnail of a head that is no logo: the row shows the no-thumbnail picture
    auto file = orvanetalun::clsEntryInfo::create();
    file->setEntryType(orvanetalun::eEntryType::tFile);
    file->setIPAddress(kA);
    file->setKey(kA + QStringLiteral("X.OVL"));
    file->setEntryText(QStringLiteral("X.OVL"));
    orvanetalun::clsEntries files;
    const QString key = kA + QStringLiteral("X.OVL");
    files.Add(file, key);
    list().AddItem(files);
    list().SetListForThumbnailView();
    emit dm().ThumbnailDownloaded(kA, key, QStringLiteral("X.OVL"), 1, QByteArray("not a logo"));
    EXPECT_EQ(list().RowPicture(key), QStringLiteral("NOTHUMB"));
}

// A failure ends the unit's transfer and closes its window, as its completion would; the unit's
// picture keeps the failure, and its next transfer has a window of its own again.
TEST_F(ExplorerEvents, AFailedTransferEndsItsWindow)
{
    const manager::clsFTPConnectionPtr c = connect(kA);
    c->setCurrentFileName(QStringLiteral("LOGO.OVL"));
    const QString kB = QStringLiteral("127.0.0.52");
    emit dm().UploadProgress(kA, 1024, 4096);
    emit dm().UploadProgress(kB, 1024, 4096);
    ASSERT_TRUE(progresses().ItemExists(kA));
    QPointer<manager::frmProgress> shown = progresses().Item(kA)->window();
    ASSERT_TRUE(shown && shown->isVisible());
    emit dm().FTPError(kA, 3, QStringLiteral("File System Error."));
    EXPECT_FALSE(progresses().ItemExists(kA));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!shown || !shown->isVisible());
    EXPECT_EQ(node(kA)->StateIcon(), int32_t(orvanetalun::eStateIcon::tWarning));
    // Another unit's transfer goes on with its window.
    ASSERT_TRUE(progresses().ItemExists(kB));
    EXPECT_TRUE(progresses().Item(kB)->window()->isVisible());

    // The unit's next transfer opens a window again and ends it as usual.
    emit dm().UploadProgress(kA, 4096, 4096);
    ASSERT_TRUE(progresses().ItemExists(kA));
    EXPECT_EQ(progresses().Item(kA)->window()->lblOperation->text(), QStringLiteral("Uploading File:"));
    EXPECT_TRUE(progresses().Item(kA)->window()->isVisible());
    emit dm().UploadComplete(kA);
    EXPECT_FALSE(progresses().ItemExists(kA));
}

// A failure that names no work of its unit (raised outside any action) stands past every
// success of that unit, with its text, the red lamp and the flashing panel; only the user's
// Clear Warnings ends it, and with it every other unit's failure.
TEST_F(ExplorerEvents, AFailureOfNoKnownWorkStandsPastEverySuccessUntilTheUserClearsIt)
{
    struct Road {
        const char* name;
        std::function<void(manager::clsDeviceManager&, const QString&)> succeed;
    };
    const Road roads[] = {
        {"login", [](manager::clsDeviceManager& d, const QString& ip) { emit d.LoginComplete(ip); }},
        {"listing", [](manager::clsDeviceManager& d, const QString& ip) { emit d.ListComplete(ip); }},
        {"upload", [](manager::clsDeviceManager& d, const QString& ip) { emit d.UploadComplete(ip); }},
        {"download", [](manager::clsDeviceManager& d, const QString& ip) { emit d.DownLoadComplete(ip); }},
        {"fade in", [](manager::clsDeviceManager& d, const QString& ip) { emit d.FadeInComplete(ip); }},
        {"firmware", [](manager::clsDeviceManager& d, const QString& ip) { emit d.FirmwareUpgradeDone(ip, 2); }},
    };
    connect(kA);
    connect(kB);
    const QString refused = QStringLiteral("Error Login: #530 530 Login incorrect.");
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        emit dm().FTPError(kA, 3, refused);
        ASSERT_TRUE(reports.flashing);
        ASSERT_EQ(reports.texts.last(), refused);
        EXPECT_EQ(reports.indicator, manager::ExplorerReports::Red);
        road.succeed(dm(), kA);
        EXPECT_TRUE(reports.flashing);
        EXPECT_EQ(reports.indicator, manager::ExplorerReports::Red);
        EXPECT_EQ(node(kA)->StateIcon(), int32_t(orvanetalun::eStateIcon::tWarning));
        EXPECT_TRUE(std::none_of(reports.texts.begin(), reports.texts.end(), [](const QString& t) {
            return t == QStringLiteral("Ready");
        })) << reports.texts.join(u'\n').toStdString();

        emit dm().FTPError(kB, 8, QStringLiteral("Unit 42 is down."));
        ftp().ClearErrorLogos();
        EXPECT_FALSE(reports.flashing);
        EXPECT_EQ(reports.texts.last(), QStringLiteral("Ready"));
        EXPECT_EQ(reports.indicator, manager::ExplorerReports::Green);
        EXPECT_EQ(node(kA)->StateIcon(), int32_t(orvanetalun::eStateIcon::tConnectedUnit));
        EXPECT_EQ(node(kB)->StateIcon(), int32_t(orvanetalun::eStateIcon::tUnitError)) << "down, and still shown so";
        reports.texts.clear();
    }
    // A success on a unit with no failure leaves another unit's error text as it is.
    emit dm().FTPError(kB, 3, QStringLiteral("550 no"));
    emit dm().LoginComplete(kA);
    EXPECT_EQ(reports.texts.last(), QStringLiteral("550 no"));
    EXPECT_TRUE(reports.flashing);
}

// A reply of several lines reaches the status bar and the unit's tool tip as one line.
TEST_F(ExplorerEvents, AReplyOfSeveralLinesIsShownOnOneLine)
{
    emit dm().FTPError(
        kA, 3, QStringLiteral("Unit 127.0.0.41: Error Login: #530 530-Too many clients.\r\n530 Try later.\r\n"));
    const QString shown = QStringLiteral("Unit 127.0.0.41: Error Login: #530 530-Too many clients. 530 Try later.");
    EXPECT_EQ(reports.texts.last(), shown);
    EXPECT_EQ(tree().node(node(kA)->ControlKey())->toolTip(0), shown);
}
