// The window's send road against two fake units of tests/peers, through a sender that
// drives one FTP session per unit as the action queue will: the state query, then the upload.
#include "manager/crawls/frmAnimText.h"

#include "AnimTextFixtures.h"
#include "library/clsOrvansRegistry.h"
#include "manager/model/UploadSources.h"
#include "platform/net/FtpClient.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace crawls;
using namespace animtextfixtures;
using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;

namespace {

struct TickedUnits : AnimTextUnits {
    QWidget* widget() override { return nullptr; }
    orvanetalun::clsEntriesPtr CheckedNodes() override
    {
        auto units = std::make_shared<clsEntries>();
        for (const auto& name : names) {
            auto unit = std::make_shared<clsEntryInfo>();
            unit->setIPAddress(QStringLiteral("127.0.0.1"));
            unit->setEntryText(name);
            units->Add(unit, name);
        }
        return units;
    }
    void CheckNodes(const clsEntries&) override {}
    QStringList names;
};

// One session per unit: login, the queued state queries, the uploads, logout.
class LoopbackSender : public AnimTextSender {
public:
    explicit LoopbackSender(std::map<QString, quint16> ports) : ports_(std::move(ports)) {}

    // Only notes the commands, under the unit's name. Nothing is sent until QueueUpload opens a
    // session, so the queries must be queued before the upload they belong to.
    void QueueLogoState(const clsEntries& units, const clsEntries& files) override
    {
        for (const auto& unit : units)
            for (const auto& file : files)
                states_[unit->EntryText()] << QStringLiteral("STATE ") + file->DestFileName();
    }

    // Stores the files the window opened and checked, as the device manager's upload does.
    void QueueUpload(const clsEntries& units, const clsEntries& files,
                     std::shared_ptr<const UploadSources> sources) override
    {
        for (const auto& unit : units) {
            const QString name = unit->EntryText();
            auto client = std::make_unique<net::FtpClient>();
            // at() throws for a unit that has no port in the map.
            client->setPort(ports_.at(name));
            client->setTimeouts({5000, 5000, 5000});
            QObject::connect(client.get(), &net::FtpClient::Trace,
                             [this, name](const QString& line) { trace[name] << line; });
            QObject::connect(client.get(), &net::FtpClient::Error, [this, name](qint32, const QString& text) {
                errors << name + QStringLiteral(": ") + text;
            });
            // A session counts as finished when its logout is done. That is the last command
            // queued, so the count reaches the number of units only after the uploads.
            QObject::connect(client.get(), &net::FtpClient::Progress,
                             [this](qint32 op, qint32 status, const QString&, qint64, qint64) {
                                 if (op == net::FtpOpLogout && status == net::FtpStatusFinished)
                                     ++finished;
                             });
            // Login, queries, stores and logout are lined up here in the order the unit must see
            // them; the session then runs on while the test waits.
            client->Login(unit->IPAddress(), QStringLiteral("anonymous"), QStringLiteral("animtext"));
            for (const auto& site : states_.value(name))
                client->Site(site);
            for (const auto& file : files) {
                // A file the window has already opened is sent through that handle with its
                // recorded length; any other goes by its path. sources may be null.
                const auto opened = sources ? sources->find(file->SourceFilePath()) : nullptr;
                if (opened && opened->file)
                    client->Store(file->DestFileName(), opened->file, opened->length, file->SourceFilePath());
                else
                    client->Store(file->DestFileName(), file->SourceFilePath());
            }
            client->Logout();
            // Kept in a member, for the session goes on after this method returns and would end
            // with its client.
            clients_.push_back(std::move(client));
        }
        // The queries belong to this upload; left in place, they would be sent again with the next
        // one.
        states_.clear();
    }

    std::map<QString, QStringList> trace;
    QStringList errors;
    int finished = 0;

private:
    std::map<QString, quint16> ports_;
    QHash<QString, QStringList> states_;
    // Declared last and so destroyed first: the signal handlers write to trace, errors and
    // finished, which must outlive the clients.
    std::vector<std::unique_ptr<net::FtpClient>> clients_;
};

// Gives the first match, or -1 when no line starts that way.
qsizetype indexOfLine(const QStringList& lines, const QString& start)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(start))
            return i;
    return -1;
}

} // namespace

TEST(AnimTextSend, TwoUnitsGetTheStateQueryThenTheLogo)
{
    testpeers::FtpPeer unitA, unitB;
    ASSERT_TRUE(unitA.start());
    ASSERT_TRUE(unitB.start());

    QTemporaryDir dir;
    const QString templates = dir.filePath(QStringLiteral("Templates"));
    QDir().mkpath(templates);
    ASSERT_TRUE(writeFile(templates + QStringLiteral("/QRT_Lidmark1.ovl"),
                          templateFile(section("TGRD", groupData({record("New Text")})))));

    auto settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    settings->setAppName(QStringLiteral("AnimTextSendTest"));
    settings->SaveSetting(QStringLiteral("Crawl"), QStringLiteral("UseEnhancedFont"), QStringLiteral("0"));
    TickedUnits units;
    units.names = {QStringLiteral("A"), QStringLiteral("B")};
    LoopbackSender sender({{QStringLiteral("A"), unitA.port()}, {QStringLiteral("B"), unitB.port()}});

    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> guard(dialogs);
    frmAnimText::Setup setup;
    setup.settings = settings;
    setup.appDataFolder = dir.path();
    setup.templatesFolder = templates;
    setup.units = &units;
    setup.sender = &sender;
    // The setup holds bare pointers to units and sender; both are declared before the window and
    // so outlive it.
    frmAnimText w(std::move(setup));
    // The window has loaded the template by now. The new text makes the logo sent differ from the
    // template file.
    w.LogoManager().AnimTextGroups()->Item(1)->AnimTextElements()->Item(1)->setAnimText(QStringLiteral("ABC"));

    const QString out = dir.filePath(QStringLiteral("Teaser.ovl"));
    // Set before the click, because the handler asks for the output file while it runs.
    dialogs.answerFile(out);
    w.Command8_Click();
    // An error ends the wait too, so a failed session shows its text below and not just a timeout.
    ASSERT_TRUE(testpeers::waitUntil([&] { return sender.finished == 2 || !sender.errors.isEmpty(); },
                                     testsupport::kEventWaitMs));
    EXPECT_TRUE(sender.errors.isEmpty()) << sender.errors.join(QLatin1Char('\n')).toStdString();

    const QByteArray logo = testsupport::readFile(out);
    // Without this check an empty file here and on the units would pass as equal.
    ASSERT_FALSE(logo.isEmpty());
    for (auto* unit : {&unitA, &unitB}) {
        EXPECT_EQ(unit->fileBytes(QStringLiteral("Teaser.ovl")), logo);
    }
    for (const auto& name : units.names) {
        const QStringList& lines = sender.trace[name];
        const qsizetype state = indexOfLine(lines, QStringLiteral("> SITE STATE Teaser.ovl"));
        const qsizetype stor = indexOfLine(lines, QStringLiteral("> STOR Teaser.ovl"));
        // A missing query gives -1, which would pass the next check as lying before STOR, so it is
        // ruled out first.
        EXPECT_GE(state, 0) << name.toStdString();
        EXPECT_GT(stor, state) << name.toStdString();
        // The query must also have been answered: "> " starts the lines sent, "< " the lines
        // received.
        EXPECT_GE(indexOfLine(lines, QStringLiteral("< 200 STATE:")), 0) << name.toStdString();
    }
}
