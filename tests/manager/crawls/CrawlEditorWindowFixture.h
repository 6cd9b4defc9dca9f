/*
 * Gives a window test a fresh editor and what it depends on. The constructor points the
 * configuration folder into a temporary directory and fills the settings, setup() packs the
 * current members into the window's start values, and open() and closeWindow() bracket the
 * window's life. Settings and units are shared pointers, so a window opened later in the same test
 * finds what an earlier one saved. Members such as fontFolders_ are read when setup() runs, so a
 * test changes them before open().
 */
#pragma once
// The crawl editor window in an MDI area of 1200 x 800 pixels, with its own settings, folder
// and dialog and message box doubles.
#include "manager/crawls/frmCrawlEditor.h"

#include "UnitListFixture.h"
#include "library/clsOrvansRegistry.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

class CrawlEditorWindow : public ::testing::Test {
protected:
    // The main window's client area: 1200 x 800 pixels.
    static constexpr int kMainWidth = 18000, kMainHeight = 12000;

    CrawlEditorWindow() : config_("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))))
    {
        settings_->setAppName(QStringLiteral("Orvane TALUN Vova"));
        settings_->SaveSetting("Crawl", "UseEnhancedFont", "0");
        // At 15 units a pixel, 1200 x 800 gives kMainWidth 18000 and kMainHeight 12000; the two
        // pairs must change together.
        area_.resize(1200, 800);
        area_.show();
    }

    frmCrawlEditor::Setup setup() const
    {
        frmCrawlEditor::Setup s;
        s.settings = settings_;
        s.appDataFolder = dir_.path();
        s.crawlFilesFolder = dir_.filePath(QStringLiteral("Crawl"));
        s.units = units_;
        s.mainWidth = kMainWidth;
        s.mainHeight = kMainHeight;
        s.fontFolders = fontFolders_;
        // The flag is captured by value: changing stripExtension_ later does not reach a window
        // that is already open.
        s.stripExtensionOn = [strip = stripExtension_] { return strip; };
        s.deviceManager = [dm = deviceManager_] { return dm; };
        return s;
    }

    frmCrawlEditor* open()
    {
        auto* w = new frmCrawlEditor(setup());
        area_.addSubWindow(w)->show();
        return w;
    }

    static void closeWindow(frmCrawlEditor* w)
    {
        // addSubWindow() made the QMdiSubWindow the parent of w. Closing comes first so that the
        // window's saving steps run; the delete then destroys w as a child, so the caller must not
        // use w afterwards.
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        sub->close();
        delete sub;
    }

    // The font list from a catalogue of DejaVu Sans and DejaVu Sans Bold.
    bool useCatalogue()
    {
        // QFile::copy refuses an existing target, so a second call in one test returns false.
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
            if (!QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + name,
                             fonts_.filePath(QString::fromLatin1(name))))
                return false;
        settings_->SaveSetting("Crawl", "UseEnhancedFont", "1");
        fontFolders_ = {fonts_.path()};
        return true;
    }

    QString setting(const char* key) const { return settings_->GetSetting("Crawl", key, "<none>"); }

    static QAction* action(QToolBar* bar, const char* key) { return bar->findChild<QAction*>(key); }

    // Declaration order counts here: config_ is built from dir_, and settings_ is created only
    // after config_ has set the environment variable.
    QTemporaryDir dir_;
    QTemporaryDir fonts_;
    testsupport::ScopedEnv config_;
    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings_ = std::make_shared<orvanetalun::clsOrvansRegistry>();
    QStringList fontFolders_;
    orvanetalun::clsEntriesPtr units_ = unitfixtures::unitList({"127.0.0.11", "127.0.0.12", "127.0.0.13"});
    manager::clsDeviceManager* deviceManager_ = nullptr;
    bool stripExtension_ = false;
    QMdiArea area_;
    forms::FakeCommonDialogs dialogs_;
    // Declared after the double it installs, so it is destroyed first.
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard_{dialogs_};
    forms::FakeMessageBox boxes_;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard_{boxes_};
};
