#pragma once
// Unit properties windows: at most one open window per unit. The manager (one per explorer)
// keeps a record per open window, keyed by IP address, and tells the explorer through its
// signals when a window applied changes to the store's entry or asked to clear the log.
#include "library/clsEntryInfo.h"
#include "platform/vb/Collection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace manager {

class clsHardwarePropertiesManager;
class frmHardwareProperties;

// Codes passed between a record and its manager.
enum PropertiesEvent : int {
    PropertiesClosed = 1,
    PropertiesApplied = 2,
    PropertiesClearLog = 3,
};

// One open properties window.
class clsHardwareProperties {
public:
    clsHardwareProperties() = default;
    // Detaches from its window and closes it.
    ~clsHardwareProperties();
    clsHardwareProperties(const clsHardwareProperties&) = delete;
    clsHardwareProperties& operator=(const clsHardwareProperties&) = delete;

    void ReceiveEvents(int code);

    // Setting an entry takes its address and splits it into the four boxes; none is ignored.
    void setUnitInfo(const orvanetalun::clsEntryInfoPtr& unit);
    const orvanetalun::clsEntryInfoPtr& UnitInfo() const { return unitInfo_; }

    void setParent(clsHardwarePropertiesManager* manager) { parent_ = manager; }
    clsHardwarePropertiesManager* Parent() const { return parent_; }

    void setIPAddress(const QString& value) { ipAddress_ = value; }
    const QString& IPAddress() const { return ipAddress_; }

    // Reads the unit's log once and shows the window, filled from the entry.
    void Show();
    void UnLoadForm();
    void ClearLog();

    frmHardwareProperties* window() const { return form_; }

private:
    QPointer<frmHardwareProperties> form_;
    QString ipAddress_;
    QPointer<clsHardwarePropertiesManager> parent_;
    orvanetalun::clsEntryInfoPtr unitInfo_;
    QString logText_;
    std::array<QString, 4> addressParts_;
};

using clsHardwarePropertiesPtr = std::shared_ptr<clsHardwareProperties>;

// The open windows' records, keyed by IP address.
class clsHardwarePropertiesCol {
public:
    using Storage = vb::Collection<clsHardwarePropertiesPtr>;

    // Adds the record (without a key when the key is empty), shows its window and returns it.
    clsHardwarePropertiesPtr Add(const clsHardwarePropertiesPtr& record, const QString& key);
    clsHardwarePropertiesPtr Item(int position) const { return items_.Item(position); }
    clsHardwarePropertiesPtr Item(const QString& key) const { return items_.Item(key); }
    int32_t Count() const { return items_.Count(); }
    void Remove(int position) { items_.Remove(position); }
    void Remove(const QString& key) { items_.Remove(key); }
    bool ItemExists(const QString& key) const { return items_.Exists(key); }
    Storage::const_iterator begin() const { return items_.begin(); }
    Storage::const_iterator end() const { return items_.end(); }

private:
    Storage items_;
};

class clsHardwarePropertiesManager : public QObject {
    Q_OBJECT
public:
    // The text of a unit's log: the folder of the per-unit logs and the unit's address.
    using LogReader = std::function<QString(const QString& logPath, const QString& ipAddress)>;

    explicit clsHardwarePropertiesManager(QObject* parent = nullptr);
    ~clsHardwarePropertiesManager() override;

    const QString& LogPath() const { return logPath_; }
    void setLogPath(const QString& value) { logPath_ = value; }

    clsHardwarePropertiesCol& PropertiesCol() { return col_; }

    // How a window reads the unit's log; without one the log shows empty.
    void setLogReader(LogReader reader) { logReader_ = std::move(reader); }
    QString readLog(const QString& ipAddress) const;

    // Opens the properties window of a unit of the store. Nothing happens for an address the
    // store does not know or whose window is open already.
    void ShowUnitProperties(const QString& ipAddress);

    void ReceiveEvents(int code, const QString& ipAddress);

    // The window the properties windows open centred on (its top-level window); none: where
    // the system puts them, inside the work area.
    void setOwnerWindow(QWidget* owner) { owner_ = owner; }
    QWidget* OwnerWindow() const { return owner_; }

    // Closes every open window (the explorer closing).
    void UnloadAll();

signals:
    void SaveHardwareChanges(orvanetalun::clsEntryInfoPtr unit);
    void ClearLogRequested(const QString& ipAddress);

private:
    QString logPath_;
    clsHardwarePropertiesCol col_;
    LogReader logReader_;
    QPointer<QWidget> owner_;
};

} // namespace manager
