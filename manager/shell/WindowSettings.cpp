/*
 * Reads a stored setting as a whole number with a fallback, and finds the widget whose geometry
 * stands for a window's position.
 */
#include "manager/shell/WindowSettings.h"

#include "library/SettingsAccess.h"
#include "platform/vb/Vb.h"

#include <QMdiSubWindow>

#include <cmath>

namespace manager {

int wholeNumberSetting(const orvanetalun::clsOrvansRegistry* settings, const QString& section, const QString& key,
                       int fallback)
{
    bool ok = false;
    const double value = orvanetalun::readSetting(settings, section, key).trimmed().toDouble(&ok);
    // Tested before vb::CLng, so a text such as "1e300" gives the fallback and never reaches the
    // conversion.
    if (!ok || !std::isfinite(value) || std::fabs(value) > 2147483647.0)
        return fallback;
    return vb::CLng(value);
}

QWidget* frameOf(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        return sub;
    return window;
}

} // namespace manager
