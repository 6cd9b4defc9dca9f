#pragma once
// The animated text window's links to the program: its units come from a
// unit picker tree, its sends go to the device manager's action queue.
#include "manager/crawls/AnimTextLinks.h"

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
    explicit DeviceManagerSender(clsDeviceManager& dm) : dm_(dm) {}
    void QueueLogoState(const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files) override;
    void QueueUpload(const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files) override;

private:
    clsDeviceManager& dm_;
};

} // namespace manager
