#pragma once
// For the benchmarks that drive the studio's main window offscreen, as a user's studio runs.
#include "bench/BenchSupport.h"
#include "library/clsOrvansRegistry.h"
#include "studio/shell/frmStart.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <optional>

namespace benchsupport {

// The settings of a fresh studio on `standard` ("1" 625, "2" 1080i) and the 7300 series, in a
// folder of its own.
inline void prepareStudio7300Settings(const QString& configHome, const QString& standard)
{
    prepareStudioSettings(configHome, standard);
    orvanetalun::clsOrvansRegistry store;
    store.setAppName(QStringLiteral("Tessaline"));
    store.SaveSetting(QStringLiteral("Settings"), QStringLiteral("Platform"), QStringLiteral("7300"));
}

// Starts the main window once and closes it: the settings its start writes are then there.
inline void startStudioOnce()
{
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard(box);
    auto w = std::make_unique<frmStart>();
    w->Form_Load();
    w->finishStart();
    QApplication::processEvents();
}

// The settings folder of a run: the one `--settings <folder>` at the front of the arguments
// names (taken off them), else one of its own made for the run and removed after it.
class SettingsFolder {
public:
    SettingsFolder(int& argc, char**& argv)
    {
        if (argc >= 3 && std::strcmp(argv[1], "--settings") == 0) {
            // Absolute, or the settings would not go there.
            path_ = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
            named_ = true;
            argv[2] = argv[0];
            argv += 2;
            argc -= 2;
        } else {
            path_ = own_.emplace().path();
        }
        fresh_ = !(named_ && QFileInfo::exists(path_ + QStringLiteral("/Orvane")));
    }
    // Settings for the run: a named folder that a studio has started in already is used as it
    // is, as a user's is; any other is prepared for `standard` on the 7300 series.
    void use(const QString& standard) const
    {
        if (fresh_)
            prepareStudio7300Settings(path_, standard);
        else
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(path_));
    }
    bool named() const { return named_; }
    // No studio has started in it yet.
    bool fresh() const { return fresh_; }

private:
    std::optional<QTemporaryDir> own_;
    QString path_;
    bool named_ = false;
    bool fresh_ = true;
};

// The main window started and shown as a user starts the studio, with the message boxes
// answered No (no send offer taken) and the file dialogs answered by `dialogs`.
struct StartedStudio {
    StartedStudio()
    {
        box.setDefaultAnswer(forms::vbNo);
        window->Form_Load();
        if (window->unloaded())
            return;
        window->show();
        window->finishStart();
        QApplication::processEvents();
    }
    bool started() const { return !window->unloaded(); }

    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{box};
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    std::unique_ptr<frmStart> window = std::make_unique<frmStart>();
};

} // namespace benchsupport
