#pragma once
// The animated text window's links to the program: its units come from a
// unit picker tree, its sends go to the device manager's action queue.
#include "manager/crawls/AnimTextLinks.h"

#include <functional>

namespace manager {

class clsCheckedTree;
class clsDeviceManager;

class CheckedTreeUnits : public crawls::AnimTextUnits {
public:
    explicit CheckedTreeUnits(clsCheckedTree& tree) : tree_(tree) {}
    QWidget* widget() override;
    orvanetalun::clsEntriesPtr CheckedNodes() override;
    // Stops at the first unit that has no node.
    void CheckNodes(const orvanetalun::clsEntries& units) override;

private:
    clsCheckedTree& tree_;
};

class DeviceManagerSender : public crawls::AnimTextSender {
public:
    explicit DeviceManagerSender(clsDeviceManager& dm) : dm_([&dm] { return &dm; }) {}
    // The device manager of the moment; nothing is queued while there is none.
    explicit DeviceManagerSender(std::function<clsDeviceManager*()> dm) : dm_(std::move(dm)) {}
    void QueueLogoState(const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files) override;
    void QueueUpload(const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files,
                     std::shared_ptr<const UploadSources> sources) override;

private:
    std::function<clsDeviceManager*()> dm_;
};

} // namespace manager
