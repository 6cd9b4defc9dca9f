/*
 * Keeps one record per unit whose properties window is open, keyed by address in the manager's
 * collection. Showing a unit creates the record, adds it and fills the window; the window's events
 * go to the record, which passes them to the manager with its address. Closing runs the same way
 * and ends with the record leaving the collection, so the order of release matters throughout.
 */
#include "manager/units/clsHardwareProperties.h"

#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/units/UnitFields.h"
#include "manager/units/frmHardwareProperties.h"

#include "platform/forms/WindowPlacement.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace manager {

// ---- clsHardwareProperties ----

clsHardwareProperties::~clsHardwareProperties()
{
    UnLoadForm();
}

// A null unit leaves the earlier one in place. On a new record UnitInfo() therefore stays null,
// which ShowUnitProperties uses to detect an unknown address.
void clsHardwareProperties::setUnitInfo(const orvanetalun::clsEntryInfoPtr& unit)
{
    if (!unit)
        return;
    unitInfo_ = unit;
    ipAddress_ = unit->IPAddress();
    addressParts_ = SplitAddress(ipAddress_);
}

// The window is made on the first call and reused later, but the log and all fields are filled
// again each time, replacing what was typed.
void clsHardwareProperties::Show()
{
    logText_ = parent_ ? parent_->readLog(ipAddress_) : QString();
    if (!form_) {
        // A window of the main window's own, kept in front of it.
        QWidget* owner = parent_ ? parent_->OwnerWindow() : nullptr;
        form_ = new frmHardwareProperties(owner ? owner->window() : nullptr);
        if (owner)
            forms::centreOnOwner(*form_, *owner->window());
        forms::keepInsideWorkArea(*form_);
    }
    form_->Parent = this;
    form_->show();
    for (std::size_t i = 0; i < 4; ++i)
        form_->txtIPAddress[i]->setText(addressParts_[i]);
    if (unitInfo_) {
        form_->txtName->setText(unitInfo_->EntryText());
        form_->txtLoginName->setText(unitInfo_->UserName());
        form_->txtPassword->setText(unitInfo_->Password());
    }
    form_->txtLog->setPlainText(logText_);
}

void clsHardwareProperties::UnLoadForm()
{
    if (!form_)
        return;
    frmHardwareProperties* form = form_;
    // The member is cleared before the window closes, so a call that comes back here during
    // close() returns at the check above. Clearing Parent stops the window from pointing at a
    // record that may soon be gone.
    form_ = nullptr;
    form->Parent = nullptr;
    form->close();
    // Deletion waits for the event loop because the window's own code may still be running when it
    // reports that it was closed.
    form->deleteLater();
}

void clsHardwareProperties::ClearLog()
{
    if (parent_)
        parent_->ReceiveEvents(PropertiesClearLog, ipAddress_);
}

void clsHardwareProperties::ReceiveEvents(int code)
{
    if (code == PropertiesApplied) {
        if (parent_)
            parent_->ReceiveEvents(PropertiesApplied, ipAddress_);
    } else if (code == PropertiesClosed) {
        UnLoadForm();
        // The window is unloaded before this call because the manager drops the record from its
        // collection in it. No member should be used after it.
        if (QPointer<clsHardwarePropertiesManager> manager = parent_)
            manager->ReceiveEvents(PropertiesClosed, ipAddress_); // may release this record
    }
}

// ---- clsHardwarePropertiesCol ----

clsHardwarePropertiesPtr clsHardwarePropertiesCol::Add(const clsHardwarePropertiesPtr& record, const QString& key)
{
    if (!record)
        vb::raise(vb::ErrObjectNotSet);
    // The record is in the collection before its window shows, so events from that window can find
    // it by address.
    items_.Add(record, key);
    record->Show();
    return record;
}

// ---- clsHardwarePropertiesManager ----

clsHardwarePropertiesManager::clsHardwarePropertiesManager(QObject* parent) : QObject(parent) {}

clsHardwarePropertiesManager::~clsHardwarePropertiesManager()
{
    UnloadAll();
}

QString clsHardwarePropertiesManager::readLog(const QString& ipAddress) const
{
    return logReader_ ? logReader_(logPath_, ipAddress) : QString();
}

void clsHardwarePropertiesManager::ShowUnitProperties(const QString& ipAddress)
{
    if (!UnitsManager)
        return;
    auto record = std::make_shared<clsHardwareProperties>();
    // The parent must be set before the record is added, since adding shows the window, which
    // takes its log and owner from the manager.
    record->setParent(this);
    record->setUnitInfo(UnitsManager->GetUnitInfo(ipAddress));
    // An unknown unit, or one whose window is open already, ends here; the new record is dropped
    // without ever having made a window.
    if (!record->UnitInfo() || col_.ItemExists(ipAddress))
        return;
    col_.Add(record, record->UnitInfo()->IPAddress());
}

void clsHardwarePropertiesManager::ReceiveEvents(int code, const QString& ipAddress)
{
    switch (code) {
    case PropertiesApplied:
        if (col_.ItemExists(ipAddress))
            emit SaveHardwareChanges(col_.Item(ipAddress)->UnitInfo());
        break;
    case PropertiesClosed:
        if (col_.ItemExists(ipAddress)) {
            // The record is still on the call stack: it is released once control is back
            // in the event loop.
            clsHardwarePropertiesPtr record = col_.Item(ipAddress);
            // The local pointer keeps the record alive past its removal, and with it the address,
            // which is a reference into the record when the call came from there. The empty lambda
            // then holds it until the timer fires.
            col_.Remove(ipAddress);
            QTimer::singleShot(0, this, [record] {});
        }
        break;
    case PropertiesClearLog: emit ClearLogRequested(ipAddress); break;
    default: break;
    }
}

void clsHardwarePropertiesManager::UnloadAll()
{
    // The collection counts from 1, and each pass removes the first record until none is left.
    // Removal comes before unloading, so a close event raised meanwhile finds no record to release
    // again.
    while (col_.Count() > 0) {
        clsHardwarePropertiesPtr record = col_.Item(1);
        col_.Remove(1);
        record->UnLoadForm();
    }
}

} // namespace manager
