#pragma once
// What the animated text window needs of the rest of the program: the units to send to and
// the queue that sends. The shell hands the window a units source built on the unit picker
// tree and a sender on the device manager's action queue; tests hand it fakes.
#include "library/clsEntries.h"

#include <memory>

class UploadSources;

class QWidget;

namespace crawls {

// The units of the window's unit tree.
class AnimTextUnits {
public:
    virtual ~AnimTextUnits() = default;
    // The tree's widget, placed in the window's "Units" frame; none for a source without one.
    virtual QWidget* widget() = 0;
    // A new list of the ticked units, in tree order, with their login; empty when none is.
    virtual orvanetalun::clsEntriesPtr CheckedNodes() = 0;
    // Ticks the nodes of these units, in list order; the first unit without a node ends it.
    virtual void CheckNodes(const orvanetalun::clsEntries& units) = 0;
};

// The action queue. Both calls queue and return at once; results show in the units explorer
// and the logs.
class AnimTextSender {
public:
    virtual ~AnimTextSender() = default;
    // Asks each unit for the state of each file (site command "STATE " and the file's name).
    // An empty unit list queues nothing.
    virtual void QueueLogoState(const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files) = 0;
    // Uploads each file's SourceFilePath under its DestFileName to each unit, from the files as
    // sources opened and checked them (uploadRefusal): those bytes, not a later open's.
    virtual void QueueUpload(const orvanetalun::clsEntries& units, const orvanetalun::clsEntries& files,
                             std::shared_ptr<const UploadSources> sources) = 0;
};

} // namespace crawls
