#pragma once
// For the benchmarks that drive the studio's main window offscreen, as a user's studio runs.
#include "bench/BenchSupport.h"
#include "library/clsOrvansRegistry.h"
#include "studio/shell/frmStart.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QApplication>
#include <QString>

#include <memory>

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
    QApplication::processEvents();
}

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
