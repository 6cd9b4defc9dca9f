#include "common/HeldSettings.h"

#include "platform/forms/MsgBox.h"
#include "platform/registry/Registry.h"

bool endHeldWrites(std::unique_ptr<registry::HeldWrites>& held, const QString& title)
{
    if (!held)
        return true;
    const registry::Status status = registry::flushHeldWrites();
    held.reset();
    if (status == registry::Status::Ok)
        return true;
    forms::MsgBox(heldSettingsFailureText(registry::statusText(status)), forms::vbExclamation, title);
    return false;
}

QString heldSettingsFailureText(const QString& reason)
{
    return QStringLiteral("The settings could not be saved (%1). Those stored since the program started are lost.")
        .arg(reason);
}
