#pragma once
// The units explorer as the explorer benchmarks open it: a data folder of their own, a units
// list of fake units, and the window on the live engine.
#include "manager/explorer/ExplorerReports.h"
#include "manager/explorer/frmFTP.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "tests/peers/FtpPeer.h"

#include "library/clsOrvansRegistry.h"

#include <QDir>
#include <QSize>
#include <QString>

#include <memory>
#include <utility>

namespace benchexplorer {

// The window's reports, kept: its indicator, and how often the indicator changed.
struct Reports : manager::ExplorerReports {
    int indicator = Green;
    int toggles = 0;
    void setStatusText(const QString&) override {}
    int IndicatorColor() const override { return indicator; }
    void setIndicatorColor(int value) override
    {
        indicator = value;
        ++toggles;
    }
    void SetToReady() override { indicator = Green; }
    void StartErrorIndication() override {}
    void AddUpgradeInfo(const QString&) override {}
    void SetUpgradeNodeDone(const QString&) override {}
    void SetUpgradeNodeError(const QString&) override {}
};

// The settings of the explorer's runs; the units list is saved under their key too.
inline std::shared_ptr<orvanetalun::clsOrvansRegistry> explorerSettings()
{
    auto settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    settings->setAppName(QStringLiteral("ExplorerBench"));
    return settings;
}

// The folders a start of the explorer writes to, under dataFolder, and the settings there too.
inline void prepareDataFolder(const QString& dataFolder)
{
    QDir data(dataFolder);
    for (const char* folder : {"Logs", "DailyLogs", "Temp", "config"})
        data.mkpath(QString::fromLatin1(folder));
    qputenv("XDG_CONFIG_HOME", data.filePath(QStringLiteral("config")).toLocal8Bit());
}

inline orvanetalun::clsEntryInfoPtr unitEntry(int n)
{
    return manager::makeUnitEntry(testpeers::unitAddress(n), QStringLiteral("Unit %1").arg(n), QStringLiteral("Orvane"),
                                  QStringLiteral("bench"));
}

// "Units.xml" in dataFolder: the fake units 1 to count.
inline bool saveUnitsList(const QString& dataFolder, int count)
{
    manager::clsVirudeUnitsManager store;
    store.setPasswordCipher(manager::UnitPasswordCipher::fromSettings(*explorerSettings()));
    for (int n = 1; n <= count; ++n)
        store.HardwareList()->Add(unitEntry(n), testpeers::unitAddress(n));
    return store.SaveUnitsListToFile(QDir(dataFolder).filePath(QStringLiteral("Units.xml")), manager::UnitsFileCurrent);
}

// The explorer on the units list of dataFolder, loaded and shown; null when it did not load.
inline std::unique_ptr<manager::frmFTP> openExplorer(const QString& dataFolder, quint16 ftpPort, Reports& reports,
                                                     QSize size)
{
    manager::frmFTP::Setup s;
    s.settings = explorerSettings();
    s.settings->SaveSetting(QStringLiteral("Data"), QStringLiteral("UnitsListPath"),
                            QDir(dataFolder).filePath(QStringLiteral("Units.xml")));
    s.appDataFolder = dataFolder;
    s.programFolder = dataFolder;
    s.ftpPort = ftpPort;
    s.reports = &reports;
    auto ftp = std::make_unique<manager::frmFTP>(std::move(s));
    ftp->resize(size);
    if (!ftp->Form_Load())
        return nullptr;
    ftp->show();
    return ftp;
}

} // namespace benchexplorer
