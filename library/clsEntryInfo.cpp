#include "library/clsEntryInfo.h"

#include "library/DefaultUnitLogin.h"

namespace orvanetalun {

clsEntryInfo::clsEntryInfo()
{
    Class_Initialize();
}

clsEntryInfo::clsEntryInfo(const clsEntryInfo& other)
    : silentFileUpload_(other.silentFileUpload_), silentFirmwareUpgrade_(other.silentFirmwareUpgrade_),
      stateIcon_(other.stateIcon_), entryType_(other.entryType_), binFileType_(other.binFileType_),
      fileType_(other.fileType_), iconName_(other.iconName_), ipAddress_(other.ipAddress_), password_(other.password_),
      userName_(other.userName_), entryText_(other.entryText_), path_(other.path_), key_(other.key_),
      parent_(other.parent_), cold_(other.cold_ ? std::make_unique<Cold>(*other.cold_) : nullptr)
{}

clsEntryInfo& clsEntryInfo::operator=(const clsEntryInfo& other)
{
    if (this != &other) {
        clsEntryInfo copy(other);
        *this = std::move(copy);
    }
    return *this;
}

clsEntryInfo::~clsEntryInfo() = default;

const QString& clsEntryInfo::noText()
{
    static const QString empty;
    return empty;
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
