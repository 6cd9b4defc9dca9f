// The main window as host of the clock, temperature and date logos: the
// text-logo choice boxes and the analog clock window.
#include "studio/shell/frmStart.h"

#include <QCheckBox>

Qt::CheckState frmStart::textChoiceState(int index) const
{
    return ChkText[static_cast<size_t>(index)]->checkState();
}

void frmStart::setTextChoiceState(int index, Qt::CheckState state)
{
    ChkText[static_cast<size_t>(index)]->setCheckState(state);
}

void frmStart::unloadAnalogClockWindow()
{
    unloadWindow(QStringLiteral("frmAnalogClock"));
}

std::map<QString, QPointer<QWidget>>& frmStart::windowList()
{
    return windows;
}

QWidget* frmStart::windowOwner()
{
    return this;
}

void frmStart::refreshTextElement(int)
{
    // The text logo samples on the panes come with the text logo elements.
}

void frmStart::changeTextColor(int)
{
}
