/*
 * Lets a test run the real main window while what surrounds it is replaced by recorders. The start
 * method fills the links and hands them to load, which builds the window, replaces its showModal
 * and only then runs Form_Load. The requests the window makes end up in string lists that the test
 * compares afterwards, and plain fields set by the test supply the answers the window gets back.
 * The link, modal and connection callbacks hold a pointer to the fixture, so the window must not
 * outlive it.
 */
#pragma once
// A main window with a recording explorer link, its own settings and data
// folder, and the modal services answered by doubles.
#include "library/clsOrvansRegistry.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/model/ManagerState.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/shell/frmMain.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"
#include "tests/support/platform/shell/ShellTestDoubles.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>

#include <map>
#include <memory>

namespace shelltest {

// The explorer and local pane as bare windows holding the controls the default
// layout places; every command is recorded.
class FakeExplorer : public manager::ExplorerPanes {
public:
    explicit FakeExplorer(frmMain& main) : main_(main) {}

    void ShowExplorer() override
    {
        calls << QStringLiteral("ShowExplorer");
        // A repeated call is still recorded but builds nothing, so at most one pane exists at a
        // time.
        if (explorer_)
            return;
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("frmFTP"));
        w->setWindowTitle(QStringLiteral("FTP List"));
        for (const char* name : {"treevFTP", "listvFTP"}) {
            auto* v = new QTreeView(w);
            v->setObjectName(QLatin1String(name));
        }
        auto* label = new QLabel(QStringLiteral(" Listing of:"), w);
        label->setObjectName(QStringLiteral("lblFTPList"));
        auto* logo = new QLabel(w);
        logo->setObjectName(QStringLiteral("imgLogo"));
        logo->setGeometry(0, 0, 60, 20);
        // Set before addChildWindow, so a call to Explorer() made while the window is being added
        // already finds the pane.
        explorer_ = w;
        main_.addChildWindow(w)->resize(500, 300);
        main_.mnuFTPList->setChecked(true);
    }
    void CloseExplorer() override
    {
        calls << QStringLiteral("CloseExplorer");
        // The pane may be gone already; the call is still recorded and the menu item unchecked.
        // What gets closed is the frame around the pane, which is its parent widget.
        if (explorer_)
            explorer_->parentWidget()->close();
        // The QPointer clears itself only when the widget is really destroyed. Without this line
        // Explorer() would go on returning the closed pane until then, and ShowExplorer would
        // return early instead of building a new one.
        explorer_ = nullptr; // deleted later
        main_.mnuFTPList->setChecked(false);
    }
    void ShowLocalPane() override
    {
        calls << QStringLiteral("ShowLocalPane");
        if (local_)
            return;
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("frmLocal"));
        w->setWindowTitle(QStringLiteral("Local List"));
        auto* combo = new QComboBox(w);
        combo->setObjectName(QStringLiteral("cmboLocal"));
        auto* folders = new QTreeView(w);
        folders->setObjectName(QStringLiteral("foldervLocal"));
        folders->move(0, 40);
        auto* files = new QListView(w);
        files->setObjectName(QStringLiteral("filevLocal"));
        local_ = w;
        main_.addChildWindow(w)->resize(500, 300);
        main_.mnuLocalList->setChecked(true);
    }
    void CloseLocalPane() override
    {
        calls << QStringLiteral("CloseLocalPane");
        if (local_)
            local_->parentWidget()->close();
        local_ = nullptr;
        main_.mnuLocalList->setChecked(false);
    }
    QWidget* Explorer() const override { return explorer_; }
    QWidget* LocalPane() const override { return local_; }
    // Null until someone fills deviceManager, as the explorer link in start does.
    manager::clsDeviceManager* DeviceManager() override { return deviceManager.get(); }
    manager::UnitsViewsHost* UnitsViews() override { return nullptr; }
    void LoadUnitsList(const QString& fileName) override { calls << QStringLiteral("LoadUnitsList ") + fileName; }
    void ClearErrorLogos() override { calls << QStringLiteral("ClearErrorLogos"); }
    void DownloadSelectedFiles() override { calls << QStringLiteral("DownloadSelectedFiles"); }
    void DeleteSelectedFiles() override { calls << QStringLiteral("DeleteSelectedFiles"); }
    void LogoutAllUnits() override { calls << QStringLiteral("LogoutAllUnits"); }
    // The argument becomes part of the recorded text: mode 2 gives "OpenSelectedFiles 2".
    void OpenSelectedFiles(int mode) override { calls << QStringLiteral("OpenSelectedFiles %1").arg(mode); }
    Node CurrentNode() override { return node; }
    // Recorded under a shorter word than the method's name, so a test must look for "View 2", not
    // "setListView 2".
    void setListView(qint16 view) override { calls << QStringLiteral("View %1").arg(view); }
    bool InThumbnailMode() override { return thumbnailMode; }
    qint32 ListType() override { return listType; }
    qint32 ListFileCount() override { return fileCount; }
    void SetListForThumbnailView() override
    {
        calls << QStringLiteral("SetListForThumbnailView");
        // InThumbnailMode answers from this flag, so it follows whichever of this method and
        // RestoreItems ran last.
        thumbnailMode = true;
    }
    void RestoreItems() override
    {
        calls << QStringLiteral("RestoreItems");
        thumbnailMode = false;
    }

    qint32 fileCount = 2;
    QStringList calls;
    std::unique_ptr<manager::clsDeviceManager> deviceManager;
    Node node;
    bool thumbnailMode = false;
    qint32 listType = 1;

private:
    frmMain& main_;
    // A pane destroyed by Qt, for instance along with the main window, leaves null here and not a
    // dangling pointer.
    QPointer<QWidget> explorer_;
    QPointer<QWidget> local_;
};

// Whatever should affect loading, such as stored settings, ownAnimText or answerModal, has to be
// set before start or load, because Form_Load runs inside them.
class MainFixture : public ::testing::Test {
protected:
    // The whole folder named by XDG_CONFIG_HOME is deleted, so the test run must point it at a
    // throwaway place. A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        // A fresh settings store and data folder for each test.
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).removeRecursively();
        ASSERT_TRUE(data_.isValid());
        state.AppDataFolder = data_.path() + QStringLiteral("/Orvane TALUN Vova");
        ASSERT_TRUE(QDir().mkpath(state.AppDataFolder));
        state.SettingsRegistry = std::make_shared<orvanetalun::clsOrvansRegistry>();
        state.SettingsRegistry->setAppName(QStringLiteral("Orvane TALUN Vova"));
        // This manager is global and would otherwise carry units from one test into the next.
        manager::UnitsManager.reset();
    }
    void TearDown() override
    {
        // Runs after the test body, so a window held in a local variable there is already
        // destroyed.
        manager::UnitsManager.reset();
        manager::releaseWhatWasLeft(); // a store a closed program left
    }

    // The window, loaded, with the recording explorer (whose device manager writes
    // under the data folder) unless withExplorer is false.
    std::unique_ptr<frmMain> start(bool withExplorer = true)
    {
        manager::ShellLinks links;
        if (withExplorer) {
            links.explorer = [this](frmMain& main) {
                auto e = std::make_unique<FakeExplorer>(main);
                e->deviceManager = std::make_unique<manager::clsDeviceManager>(state.AppDataFolder, hooks());
                // Only an observer: the returned unique_ptr owns the explorer, so this pointer is
                // valid no longer than that object. It stays null until the window calls the link.
                explorer = e.get();
                return e;
            };
        }
        links.options = [this](frmMain&) { opened << QStringLiteral("options"); };
        links.crawlEditor = [this](frmMain&) { opened << QStringLiteral("crawlEditor"); };
        links.firmwareUpgrade = [this](frmMain&) { opened << QStringLiteral("firmwareUpgrade"); };
        // With ownAnimText set the link is left empty, and "animText" is then never added to
        // opened.
        if (!ownAnimText)
            links.animText = [this](frmMain&) { opened << QStringLiteral("animText"); };
        return load(std::move(links));
    }

    // The window with these links, its dialogs recorded and answered by answerModal, loaded.
    std::unique_ptr<frmMain> load(manager::ShellLinks links)
    {
        auto w = std::make_unique<frmMain>(state, std::move(links));
        // Installed before Form_Load, so a dialog raised during loading is recorded too and does
        // not block the test.
        w->showModal = [this](QDialog& dialog) {
            // The name comes from the dialog's actual class and includes its namespace, as in
            // "manager::frmAddHardware".
            modal << dialog.metaObject()->className();
            if (answerModal)
                answerModal(dialog);
            // The caller sees a cancelled dialog whatever answerModal did. A test that needs
            // another result has to replace showModal after loading.
            return int(QDialog::Rejected);
        };
        w->Form_Load();
        return w;
    }

    // Connections that never go on line, in the states given by address.
    manager::ConnectionHooks hooks()
    {
        manager::ConnectionHooks h;
        // Starting does nothing, so a connection changes state only through the map read below.
        h.start = [](manager::clsFTPConnection&) {};
        h.state = [this](manager::clsFTPConnection& c) {
            // Looked up again at each query, so a test can change an address's state while the
            // window is open. An address not in the map counts as closed.
            auto it = connectionStates.find(c.IPAddress());
            return it == connectionStates.end() ? qint32(manager::ConnectionClosed) : it->second;
        };
        return h;
    }

    QString get(const QString& section, const QString& key) const
    {
        // Without a settings store this reads as empty, the same as a stored empty value; put
        // needs the store that SetUp makes.
        return state.SettingsRegistry ? state.SettingsRegistry->GetSetting(section, key) : QString();
    }
    void put(const QString& section, const QString& key, const QString& value) const
    {
        state.SettingsRegistry->SaveSetting(section, key, value);
    }

    // Declared first and so destroyed last: the folder is removed only after the other members are
    // gone.
    QTemporaryDir data_;
    manager::ManagerState state;
    FakeExplorer* explorer = nullptr;
    QStringList opened;
    bool ownAnimText = false; // the main window's own animated text window
    QStringList modal;
    std::function<void(QDialog&)> answerModal;
    std::map<QString, qint32> connectionStates;
    forms::FakeMessageBox box;
    // Members are destroyed in reverse order, so each guard goes before the double it refers to.
    // Keep every double declared above its guard.
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{box};
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogsGuard{dialogs};
    shell::RecordingDocumentOpener opener;
    forms::ServiceGuard<shell::DocumentOpener> openerGuard{opener};
};

} // namespace shelltest
