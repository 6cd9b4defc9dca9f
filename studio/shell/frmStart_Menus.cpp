// The shell's menu commands: help, about, effects, the font and thumbnail
// options, the zoom of the 1080i view and the product series.
#include "common/frmAbout.h"
#include "library/SettingsAccess.h"
#include "studio/logofile/frmEffects.h"
#include "studio/shell/AppInfo.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmCheckList.h"
#include "studio/shell/frmStart.h"
#include "studio/shell/frmStart_Standards.h"

#include "library/clsFontManager.h"
#include "library/clsOrvansRegistry.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/shell/DocumentOpener.h"

#include <QAction>
#include <QCoreApplication>

namespace {

constexpr int kZoomButton = 6;

} // namespace

void frmStart::mnuContents_Click()
{
    // The help file is looked for beside the program and in its installed data
    // folder only, never in the current folder.
    const QString path = helpFilePath();
    if (path.isEmpty()) {
        // No help file ships with the program: reinstalling would bring none.
        forms::MsgBox(QStringLiteral("The help file TessalineHelp.HLP was not found beside Tessaline or in its data "
                                     "folder. This version of Tessaline comes without a help file."),
                      forms::vbOKOnly | forms::vbExclamation);
        return;
    }
    if (!shell::openDocument(path))
        forms::MsgBox(QStringLiteral("The help file ") + path + QStringLiteral(" could not be opened."),
                      forms::vbOKOnly | forms::vbExclamation);
}

void frmStart::mnuCheckList_Click()
{
    // The check list window belongs to the shell's helper windows; it opens
    // above the main window, once, centred on it.
    QWidget& list = checkList();
    if (!list.isVisible())
        forms::centreOnOwner(list, *this);
    list.show();
    list.raise();
}

void frmStart::mnuAbout_Click()
{
    if (!aboutWindow) {
        const QString program = orvanetalun::readSetting(state_.SettingsRegistry.get(), QStringLiteral("Settings"),
                                                         QStringLiteral("SystemInfoProgram"));
        aboutWindow = new frmAbout(studio::aboutTexts(), program);
        aboutWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    aboutWindow->show();
    aboutWindow->raise();
}

void frmStart::mnuEffects_Click()
{
    const bool isNew =
        windows.find(QStringLiteral("frmEffects")) == windows.end() || !windows[QStringLiteral("frmEffects")];
    frmEffects& effects = frmEffects::instance(windows, this);
    if (isNew) {
        // Accepting the effects ticks "Set Effects" on the check list.
        connect(&effects, &frmEffects::EffectsAccepted, this, [this] { checkList().setValue(2, 1); });
    }
    effects.show();
    effects.raise();
}

void frmStart::mnuEnhancedFontsSupport_Click()
{
    StudioState& s = state_;
    mnuEnhancedFontsSupport->setChecked(!mnuEnhancedFontsSupport->isChecked());
    const bool on = mnuEnhancedFontsSupport->isChecked();
    orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("ACLK"), QStringLiteral("UseEnhancedFont"),
                              on ? QStringLiteral("1") : QStringLiteral("0"));
    const int mode = on ? 1 : 0;
    const int loaded = s.FontManager ? static_cast<int>(s.FontManager->EnhancedFont()) : mode;
    if (mode != loaded)
        forms::MsgBox(QStringLiteral("Font changes will take effect next time you run Tessaline"),
                      forms::vbOKOnly | forms::vbInformation);
}

void frmStart::mnuSaveThumbnails_Click()
{
    StudioState& s = state_;
    mnuSaveThumbnails->setChecked(!mnuSaveThumbnails->isChecked());
    s.ThumbnailsOn = mnuSaveThumbnails->isChecked();
    orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("Settings"), QStringLiteral("ThumbnailFlag"),
                              s.ThumbnailsOn ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmStart::mnuZoom_Click()
{
    ToolStrip* bar = Toolbar1[1];
    if (!bar->value(kZoomButton)) {
        bar->setValue(kZoomButton, true);
        orvanetalun::writeSetting(state_.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Zoom"),
                                  QStringLiteral("1"));
    } else {
        bar->setValue(kZoomButton, false);
        orvanetalun::writeSetting(state_.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Zoom"),
                                  QStringLiteral("0"));
    }
    StandardsController(*this).setStandard();
}
