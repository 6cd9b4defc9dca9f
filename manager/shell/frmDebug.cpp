#include "manager/shell/frmDebug.h"

#include "library/clsOrvansRegistry.h"
#include "manager/model/ManagerState.h"
#include "platform/forms/Twips.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kSection = QStringLiteral("Settings");

// The window whose frame holds the placement: the area's sub-window when there is one.
QWidget* frameOf(QWidget* w)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        return sub;
    return w;
}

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
    const int d = state_.DebugMode ? 3 : 2;
    const long long innerWidth = forms::pixelsToTwips(areaPixels.width());
    const long long innerHeight = forms::pixelsToTwips(areaPixels.height());
    auto read = [this](const QString& key, long long fallback) {
        const QString text = state_.SettingsRegistry
                                 ? state_.SettingsRegistry->GetSetting(kSection, key, QString::number(fallback))
                                 : QString::number(fallback);
        try {
            return vb::CLng(vb::Val(text));
        } catch (const vb::VbError&) {
            return int(fallback);
        }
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
    QWidget* frame = frameOf(this);
    if (frame->isMinimized() || !state_.SettingsRegistry)
        return;
    const QRect twips = forms::pixelsToTwips(frame->geometry());
    state_.SettingsRegistry->SaveSetting(kSection, QStringLiteral("DebugLeft"), QString::number(twips.x()));
    state_.SettingsRegistry->SaveSetting(kSection, QStringLiteral("DebugTop"), QString::number(twips.y()));
    state_.SettingsRegistry->SaveSetting(kSection, QStringLiteral("DebugWidth"), QString::number(twips.width()));
    state_.SettingsRegistry->SaveSetting(kSection, QStringLiteral("DebugHeight"), QString::number(twips.height()));
}

void frmDebug::closeEvent(QCloseEvent* event)
{
    Form_QueryUnload();
    state_.debugWindow = nullptr;
    event->accept();
}
