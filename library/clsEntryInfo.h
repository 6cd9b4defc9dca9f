#pragma once
// One unit, group, folder or file entry: the record the network manager passes around for
// everything it shows or moves, and the record of a dropped file.
//
// Entries are shared objects: create them with std::make_shared<clsEntryInfo>() (or
// clsEntryInfo::create()) and pass std::shared_ptr<clsEntryInfo> around.
//
// Property style: each property `Name` is a getter `Name()` and a setter `setName(value)`. Every
// setter stores its value unchanged (a text never set reads as the null QString); the one side effect is
// setStateIcon(), which also sets IconName for the states 1 to 4.
#include "library/Enumerations.h"
#include "platform/vb/ObjectRef.h"

#include <QString>

#include <memory>
#include <utility>

namespace orvanetalun {

class clsEntryInfo {
public:
    static constexpr const char* ClassId = "{9ABACBA2-1A37-4C53-A100-A433D0BEC220}";
    static constexpr const char* InterfaceId = "{9F2B12C7-20AE-4AE0-97EF-DCAD515516CD}";

    // A new entry: StateIcon tLogedOut, IconName "HardwareNotConnected", the library's default
    // unit login (DefaultUnitLogin.h), every other text empty, numbers 0, flags false, no Parent.
    clsEntryInfo();
    // Copies hold the same texts, their own (a copy of a file entry shares nothing with it).
    clsEntryInfo(const clsEntryInfo& other);
    clsEntryInfo& operator=(const clsEntryInfo& other);
    clsEntryInfo(clsEntryInfo&&) noexcept = default;
    clsEntryInfo& operator=(clsEntryInfo&&) noexcept = default;
    ~clsEntryInfo();

    static std::shared_ptr<clsEntryInfo> create() { return std::make_shared<clsEntryInfo>(); }

    bool SilentFileUpload() const { return silentFileUpload_; }
    void setSilentFileUpload(bool value) { silentFileUpload_ = value; }

    bool SilentFirmwareUpgrade() const { return silentFirmwareUpgrade_; }
    void setSilentFirmwareUpgrade(bool value) { silentFirmwareUpgrade_ = value; }

    eUnitName BinFileType() const { return binFileType_; }
    void setBinFileType(eUnitName value) { binFileType_ = value; }

    const QString& IconName() const { return iconName_; }
    void setIconName(const QString& value) { iconName_ = value; }

    eStateIcon StateIcon() const { return stateIcon_; }
    // Stores the state; 1 to 4 also set IconName to "Hardware", "HardwareError",
    // "HardwareNotConnected" or "HardwareWarning"; other values leave IconName as it is.
    void setStateIcon(eStateIcon value);

    const QString& SourceFilePath() const { return cold_ ? cold_->sourceFilePath : noText(); }
    void setSourceFilePath(const QString& value) { setCold(&Cold::sourceFilePath, value); }

    const QString& SourceFileName() const { return cold_ ? cold_->sourceFileName : noText(); }
    void setSourceFileName(const QString& value) { setCold(&Cold::sourceFileName, value); }

    const QString& SourceFileIP() const { return cold_ ? cold_->sourceFileIP : noText(); }
    void setSourceFileIP(const QString& value) { setCold(&Cold::sourceFileIP, value); }

    const QString& DestFilePath() const { return cold_ ? cold_->destFilePath : noText(); }
    void setDestFilePath(const QString& value) { setCold(&Cold::destFilePath, value); }

    const QString& DestFileName() const { return cold_ ? cold_->destFileName : noText(); }
    void setDestFileName(const QString& value) { setCold(&Cold::destFileName, value); }

    const QString& DestFileIP() const { return cold_ ? cold_->destFileIP : noText(); }
    void setDestFileIP(const QString& value) { setCold(&Cold::destFileIP, value); }

    const QString& IPAddress() const { return ipAddress_; }
    void setIPAddress(const QString& value) { ipAddress_ = value; }
    void setIPAddress(QString&& value) { ipAddress_ = std::move(value); }

    const QString& Password() const { return password_; }
    void setPassword(const QString& value) { password_ = value; }
    void setPassword(QString&& value) { password_ = std::move(value); }

    const QString& UserName() const { return userName_; }
    void setUserName(const QString& value) { userName_ = value; }
    void setUserName(QString&& value) { userName_ = std::move(value); }

    const QString& ConnectionName() const { return cold_ ? cold_->connectionName : noText(); }
    void setConnectionName(const QString& value) { setCold(&Cold::connectionName, value); }

    eFileType FileType() const { return fileType_; }
    void setFileType(eFileType value) { fileType_ = value; }

    const QString& EntryText() const { return entryText_; }
    void setEntryText(const QString& value) { entryText_ = value; }
    void setEntryText(QString&& value) { entryText_ = std::move(value); }

    const QString& Path() const { return path_; }
    void setPath(const QString& value) { path_ = value; }

    // The object this entry belongs to (another entry, a tree record, ...); a counted reference,
    // read back as the same object: entry->Parent().as<clsEntryInfo>().
    const vb::ObjectRef& Parent() const { return parent_; }
    void setParent(const vb::ObjectRef& value) { parent_ = value; }

    const QString& Key() const { return key_; }
    void setKey(const QString& value) { key_ = value; }

    eEntryType EntryType() const { return entryType_; }
    void setEntryType(eEntryType value) { entryType_ = value; }

    const QString& Size() const { return cold_ ? cold_->size : noText(); }
    void setSize(const QString& value) { setCold(&Cold::size, value); }

    // Puts StateIcon, IconName, SilentFirmwareUpgrade, SilentFileUpload, UserName and Password
    // back to their values at creation; the other fields stay.
    void Class_Initialize();

private:
    // The fields of files and folders, which unit and member entries leave empty: held apart,
    // made when one of them is first given a text, so that an entry of a unit or a group member
    // stays small (a units list holds hundreds of thousands of members).
    struct Cold {
        QString sourceFilePath;
        QString sourceFileName;
        QString sourceFileIP;
        QString destFilePath;
        QString destFileName;
        QString destFileIP;
        QString connectionName;
        QString size;
    };
    static const QString& noText();
    void setCold(QString Cold::*field, const QString& value)
    {
        if (!cold_) {
            if (value.isNull())
                return; // what the getter gives already
            cold_ = std::make_unique<Cold>();
        }
        (*cold_).*field = value;
    }

    bool silentFileUpload_ = false;
    bool silentFirmwareUpgrade_ = false;
    eStateIcon stateIcon_ = eStateIcon::tLogedOut;
    eEntryType entryType_ = eEntryType::tRoot;
    eUnitName binFileType_ = fromInt<eUnitName>(0);
    eFileType fileType_ = fromInt<eFileType>(0);
    QString iconName_;
    QString ipAddress_;
    QString password_;
    QString userName_;
    QString entryText_;
    QString path_;
    QString key_;
    vb::ObjectRef parent_;
    std::unique_ptr<Cold> cold_;
};

using clsEntryInfoPtr = std::shared_ptr<clsEntryInfo>;

} // namespace orvanetalun
