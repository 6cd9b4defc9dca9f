/*
 * Restores a window's place from the settings store and writes it back when the window closes,
 * with twips in the store and pixels on the widget. The constructor does not load the place, so
 * Form_Load has to be called separately; closeEvent does the saving by itself.
 */
#include "manager/shell/frmControl.h"

#include "library/SettingsAccess.h"
#include "manager/shell/WindowSettings.h"
#include "platform/forms/Twips.h"

#include <QCloseEvent>

namespace {

const QString kSection = QStringLiteral("Settings");

} // namespace

frmControl::frmControl(const orvanetalun::clsOrvansRegistry& settings, QWidget* parent)
    : QWidget(parent), settings_(settings)
{
    setObjectName(QStringLiteral("frmControl"));
}

void frmControl::Form_Load()
{
    auto read = [this](const char* key, int fallback) {
        return manager::wholeNumberSetting(&settings_, kSection, QLatin1String(key), fallback);
    };
    setGeometry(forms::twipsToPixels(QRect(read("ControlLeft", 105), read("ControlTop", 60), read("ControlWidth", 2490),
                                           read("ControlHeight", 11745))));
}

void frmControl::Form_QueryUnload()
{
    // Leaves the last stored place untouched, so the next Form_Load restores that one and not a
    // minimised window's.
    if (isMinimized())
        return;
    const QRect twips = forms::pixelsToTwips(geometry());
    orvanetalun::writeSetting(&settings_, kSection, QStringLiteral("ControlLeft"), QString::number(twips.x()));
    orvanetalun::writeSetting(&settings_, kSection, QStringLiteral("ControlTop"), QString::number(twips.y()));
    orvanetalun::writeSetting(&settings_, kSection, QStringLiteral("ControlWidth"), QString::number(twips.width()));
    orvanetalun::writeSetting(&settings_, kSection, QStringLiteral("ControlHeight"), QString::number(twips.height()));
}

void frmControl::closeEvent(QCloseEvent* event)
{
    Form_QueryUnload();
    event->accept();
}
