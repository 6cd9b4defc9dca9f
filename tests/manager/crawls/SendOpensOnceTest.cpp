// The crawl editor's and the animated text window's sends, with the device manager and the fake
// units in another process: the logo is opened once, checked through that open file, and those
// bytes are what the unit stores, whatever another program puts in its place after the press.
#include "CrawlEditorWindowFixture.h"
#include "FakeCrawlUnits.h"

#include "AnimTextFixtures.h"
#include "manager/crawls/frmAnimText.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/shell/AnimTextAdapters.h"
#include "manager/units/clsCheckedTree.h"
#include "tests/manager/model/FileOpens.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

using namespace crawleditor;
using orvanetalun::clsEntries;

// The Send opens the crawl logo it wrote once (the system sees one open), checks it through that
// open file and uploads those bytes. Another program that puts another file of the same size, a
// link or a FIFO in its place after the press changes nothing the unit stores; one that cuts it
// there ends the upload unfinished, with one message naming the file.
TEST_F(CrawlEditorWindow, SendUploadsTheLogoItCheckedThroughItsOneOpen)
{
    crawlfixtures::FakeCrawlUnits units({QStringLiteral("127.0.0.76")});
    if (!units.start())
        GTEST_SKIP() << "the fake units did not start";
    deviceManager_ = units.dm.get();
    units_ = units.store->HardwareList();
    const QString ip = units.ips[0];
    ASSERT_TRUE(units.connect(ip));
    QStringList errors;
    QObject listening;
    QObject::connect(units.dm.get(), &manager::clsDeviceManager::FTPError, &listening,
                     [&](const QString&, qint32, const QString& message) { errors << message; });
    struct Case {
        const char* name;
        const char* change; // a shell script run on the logo's path ($1) once the press is past
        bool stored;
    };
    const Case cases[] = {
        {"left alone", "", true},
        {"replaced by a file of its size",
         "head -c \"$(stat -c %s \"$1\")\" /dev/urandom > \"$1.new\" && mv \"$1.new\" \"$1\"", true},
        {"made a link", "printf 'x' > \"$1.other\" && ln -s \"$1.other\" \"$1.new\" && mv \"$1.new\" \"$1\"", true},
        {"made a FIFO", "mkfifo \"$1.new\" && mv \"$1.new\" \"$1\"", true},
        {"cut", "truncate -s 100 \"$1\"", false},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString name = QStringLiteral("Crawl0%1").arg(++n);
        const QString path = setup().crawlFilesFolder + u'/' + name + QStringLiteral(".ovl");
        ASSERT_TRUE(QDir().mkpath(setup().crawlFilesFolder));
        fileopens::FileOpens opens(path);
        ASSERT_TRUE(opens.watching());
        frmCrawlEditor* w = open();
        w->txtFileName->setText(name);
        w->setEntryText(QStringLiteral("HELLO ") + QString::fromLatin1(k.name));
        w->AddCrawlUnits(units_.get());
        errors.clear();
        w->cmdSend->click();
        EXPECT_TRUE(boxes_.calls().empty()) << boxes_.texts().join(u'|').toStdString();
        const QByteArray written = testsupport::readFile(path);
        ASSERT_FALSE(written.isEmpty());
        if (*k.change) {
            ASSERT_EQ(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromLatin1(k.change),
                                                               QStringLiteral("sh"), path}),
                      0);
        }
        const QString transfer = QStringLiteral("TRANSFER STOR ") + name + u' ';
        ASSERT_TRUE(testpeers::waitUntil(
            [&] {
                return (!units.peer.commands(ip).filter(transfer).isEmpty() || !errors.isEmpty())
                       && units.dm->Actions().Count() == 0;
            },
            testsupport::kEventWaitMs))
            << units.peer.commands(ip).join(u'|').toStdString();
        const QString outcome = units.peer.commands(ip).filter(transfer).join(u'|');
        if (k.stored) {
            EXPECT_TRUE(outcome.endsWith(QStringLiteral(" complete"))) << outcome.toStdString();
            EXPECT_EQ(units.peer.unitFileBytes(ip, name), written);
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        } else {
            // Not stored whole: refused before its STOR, or cut short with the unit told so.
            EXPECT_TRUE(outcome.isEmpty() || outcome.endsWith(QStringLiteral(" cut"))) << outcome.toStdString();
            // One message for the upload, naming the file (the fade in that needed it says so apart).
            ASSERT_TRUE(testpeers::waitUntil([&] { return !errors.isEmpty(); }, testsupport::kEventWaitMs));
            const QStringList upload = errors.filter(QStringLiteral("Error Uploading file"));
            ASSERT_EQ(upload.size(), 1) << errors.join(u'|').toStdString();
            EXPECT_TRUE(upload[0].contains(path)) << upload[0].toStdString();
        }
        if (!*k.change) {
            EXPECT_EQ(opens.opensSinceWritten(), 1);
        }
        closeWindow(w);
    }
}

namespace {

// The units of the units store, as the window's tree gives them ticked.
struct StoreUnits : crawls::AnimTextUnits {
    explicit StoreUnits(orvanetalun::clsEntriesPtr all) : all_(std::move(all)) {}
    QWidget* widget() override { return nullptr; }
    orvanetalun::clsEntriesPtr CheckedNodes() override { return std::make_shared<clsEntries>(*all_); }
    void CheckNodes(const clsEntries&) override {}
    orvanetalun::clsEntriesPtr all_;
};

} // namespace

// Send opens the logo it wrote once (the system sees one open), checks it through that open file
// and the device manager's upload sends those bytes: a link put in its place after the press
// changes nothing the unit stores, and a cut there ends the upload with one message.
TEST(AnimTextSendOpens, TheUnitStoresTheLogoCheckedThroughItsOneOpen)
{
    crawlfixtures::FakeCrawlUnits units({QStringLiteral("127.0.0.77")});
    if (!units.start())
        GTEST_SKIP() << "the fake units did not start";
    const QString ip = units.ips[0];
    QStringList errors;
    QObject listening;
    QObject::connect(units.dm.get(), &manager::clsDeviceManager::FTPError, &listening,
                     [&](const QString&, qint32, const QString& message) { errors << message; });

    QTemporaryDir dir;
    const QString templates = dir.filePath(QStringLiteral("Templates"));
    QDir().mkpath(templates);
    ASSERT_TRUE(
        animtextfixtures::writeFile(templates + QStringLiteral("/QRT_Lidmark1.ovl"),
                                    animtextfixtures::templateFile(animtextfixtures::section(
                                        "TGRD", animtextfixtures::groupData({animtextfixtures::record("New Text")})))));
    auto settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    settings->setAppName(QStringLiteral("AnimTextSendTest"));
    settings->SaveSetting(QStringLiteral("Crawl"), QStringLiteral("UseEnhancedFont"), QStringLiteral("0"));
    StoreUnits ticked(units.store->HardwareList());
    manager::DeviceManagerSender sender([&] { return units.dm.get(); });
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> guard(dialogs);
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard(box);

    const struct {
        const char* name;
        const char* change; // a shell script run on the logo's path ($1) once the press is past
        bool stored;
    } cases[] = {
        {"left alone", "", true},
        {"made a link", "printf 'x' > \"$1.other\" && ln -s \"$1.other\" \"$1.new\" && mv \"$1.new\" \"$1\"", true},
        {"cut", "truncate -s 100 \"$1\"", false},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        frmAnimText::Setup setup;
        setup.settings = settings;
        setup.appDataFolder = dir.path();
        setup.templatesFolder = templates;
        setup.units = &ticked;
        setup.sender = &sender;
        frmAnimText w(std::move(setup));
        w.LogoManager().AnimTextGroups()->Item(1)->AnimTextElements()->Item(1)->setAnimText(
            QStringLiteral("ABC %1").arg(++n));
        // Stored without its extension (the units' setting in these fakes).
        const QString name = QStringLiteral("Teaser%1").arg(n);
        const QString out = dir.filePath(name + QStringLiteral(".ovl"));
        fileopens::FileOpens opens(out);
        ASSERT_TRUE(opens.watching());
        dialogs.answerFile(out);
        errors.clear();
        w.Command8_Click();
        EXPECT_TRUE(box.calls().empty()) << box.texts().join(u'|').toStdString();
        const QByteArray written = testsupport::readFile(out);
        ASSERT_FALSE(written.isEmpty());
        if (*k.change) {
            ASSERT_EQ(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromLatin1(k.change),
                                                               QStringLiteral("sh"), out}),
                      0);
        }
        const QString transfer = QStringLiteral("TRANSFER STOR ") + name + u' ';
        ASSERT_TRUE(testpeers::waitUntil(
            [&] {
                return (!units.peer.commands(ip).filter(transfer).isEmpty() || !errors.isEmpty())
                       && units.dm->Actions().Count() == 0;
            },
            testsupport::kEventWaitMs))
            << units.peer.commands(ip).join(u'|').toStdString();
        const QString outcome = units.peer.commands(ip).filter(transfer).join(u'|');
        if (k.stored) {
            EXPECT_TRUE(outcome.endsWith(QStringLiteral(" complete"))) << outcome.toStdString();
            EXPECT_EQ(units.peer.unitFileBytes(ip, name), written);
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        } else {
            EXPECT_TRUE(outcome.isEmpty() || outcome.endsWith(QStringLiteral(" cut"))) << outcome.toStdString();
            ASSERT_TRUE(testpeers::waitUntil([&] { return !errors.isEmpty(); }, testsupport::kEventWaitMs));
            ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
            EXPECT_TRUE(errors[0].contains(out)) << errors[0].toStdString();
        }
        if (!*k.change) {
            EXPECT_EQ(opens.opensSinceWritten(), 1);
        }
    }
}
