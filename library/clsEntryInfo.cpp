#include "library/clsEntryInfo.h"

#include "library/DefaultUnitLogin.h"

namespace orvanetalun {

clsEntryInfo::clsEntryInfo()
{
    Class_Initialize();
}

void clsEntryInfo::setStateIcon(eStateIcon value)
{
    stateIcon_ = value;
    switch (value) {
    case eStateIcon::tConnectedUnit: iconName_ = QStringLiteral("Hardware"); break;
    case eStateIcon::tUnitError: iconName_ = QStringLiteral("HardwareError"); break;
    case eStateIcon::tLogedOut: iconName_ = QStringLiteral("HardwareNotConnected"); break;
    case eStateIcon::tWarning: iconName_ = QStringLiteral("HardwareWarning"); break;
    default: break;
    }
}

void clsEntryInfo::Class_Initialize()
{
    setStateIcon(eStateIcon::tLogedOut);
    silentFirmwareUpgrade_ = false;
    silentFileUpload_ = false;
    assignDefaultUnitLogin(userName_, password_);
}

} // namespace orvanetalun
