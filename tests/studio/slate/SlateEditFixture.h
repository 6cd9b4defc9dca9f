/*
 * Gives a slate test a controller wired to fake controls, where a test raises an event on slate
 * and reads the outcome from s and host. The tool pointer lives outside the fixture, so
 * construction and destruction both reset it.
 */
#pragma once
// An empty slate on fake controls, with its own settings and a scripted colour dialog.
#include "studio/model/StudioState.h"
#include "studio/slate/SlateController.h"

#include "library/clsOrvansRegistry.h"
#include "platform/forms/MousePointer.h"
#include "tests/studio/slate/FakeSlateHost.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <memory>

class SlateEditFixture : public ::testing::Test {
protected:
    SlateEditFixture()
    {
        static int n = 0;
        settings->setAppName(QStringLiteral("TessalineSlateEditTest%1").arg(++n));
        s.SettingsRegistry = settings;
        // Only the placeholder in slot 0 remains, so the first object a test creates gets index 1.
        s.SlateObjects.assign(1, SlateObject{});
        s.CurSlateObject = -1;
        setToolPointer(forms::vbDefault);
    }
    ~SlateEditFixture() override { setToolPointer(forms::vbDefault); }

    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    StudioState s;
    FakeSlateHost host;
    SlateController slate{s, host};
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
};
