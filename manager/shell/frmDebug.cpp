/*
 * Shows trace lines in a list and ties itself to the shared state: the constructor puts a callback
 * to AddLine into state_.debugWindow, and closing or destroying the window clears it, because it
 * captures this. The state must therefore outlive the window. The default placement is only
 * computed here and applied by the host.
 */
#include "manager/shell/frmDebug.h"

#include "library/SettingsAccess.h"
#include "manager/model/ManagerState.h"
#include "manager/shell/WindowSettings.h"
#include "platform/forms/Twips.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("Settings");

} // namespace

frmDebug::frmDebug(manager::ManagerState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("frmDebug"));
    setWindowTitle(QStringLiteral("Debug Window"));
    lstDebug = new QListWidget(this);
    lstDebug->setObjectName(QStringLiteral("lstDebug"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lstDebug);
    state_.debugWindow = [this](const QString& line) { AddLine(line); };
}

frmDebug::~frmDebug()
{
    // Later lines are dropped.
    state_.debugWindow = nullptr;
}

QRect frmDebug::placementTwips(const QSize& areaPixels) const
{
    // In debug mode an inner height of 9000 twips gives a default top of 2 * 9000 / 3 = 6000 and a
    // height of 3000. Each of the four values falls back by itself.
    const int d = state_.DebugMode ? 3 : 2;
    const long long innerWidth = forms::pixelsToTwips(areaPixels.width());
    const long long innerHeight = forms::pixelsToTwips(areaPixels.height());
    auto read = [this](const QString& key, long long fallback) {
        return manager::wholeNumberSetting(state_.SettingsRegistry.get(), kSection, key, int(fallback));
    };
    return QRect(read(QStringLiteral("DebugLeft"), 0), read(QStringLiteral("DebugTop"), 2 * innerHeight / d),
                 read(QStringLiteral("DebugWidth"), innerWidth), read(QStringLiteral("DebugHeight"), innerHeight / d));
}

void frmDebug::AddLine(const QString& text)
{
    lstDebug->addItem(text);
    lstDebug->setCurrentRow(lstDebug->count() - 1);
}

void frmDebug::Form_QueryUnload()
{
    // Inside a child window area the sub-window carries the position; this widget's own geometry
    // is relative to it.
    QWidget* frame = manager::frameOf(this);
    if (frame->isMinimized() || !state_.SettingsRegistry)
        return;
    const QRect twips = forms::pixelsToTwips(frame->geometry());
    orvanetalun::writeSetting(state_.SettingsRegistry.get(), kSection, QStringLiteral("DebugLeft"),
                              QString::number(twips.x()));
    orvanetalun::writeSetting(state_.SettingsRegistry.get(), kSection, QStringLiteral("DebugTop"),
                              QString::number(twips.y()));
    orvanetalun::writeSetting(state_.SettingsRegistry.get(), kSection, QStringLiteral("DebugWidth"),
                              QString::number(twips.width()));
    orvanetalun::writeSetting(state_.SettingsRegistry.get(), kSection, QStringLiteral("DebugHeight"),
                              QString::number(twips.height()));
}

void frmDebug::closeEvent(QCloseEvent* event)
{
    Form_QueryUnload();
    // Cleared here and not only in the destructor, since a closed window can live on until its
    // deletion.
    state_.debugWindow = nullptr;
    event->accept();
}
