#pragma once
// Lets go of listings a batch of entries at a time from the event loop, so that freeing a
// folder of 100,000 entries never holds the window for one long turn. A listing still held
// elsewhere only loses this reference; the last reference is emptied from its end, a batch at
// each turn, and freed once empty. Used by the explorer for the listings it has shown or let go
// of (frmFTP::DeviceManager_ListComplete), and by a unit session for the entries a listing that
// failed had read as its lines came (clsFTPConnection).
#include "library/clsEntries.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <vector>

namespace manager {

class ListingRelease : public QObject {
public:
    // Entries freed at one turn of the event loop.
    static constexpr int32_t Batch = 4096;

    explicit ListingRelease(QObject* parent = nullptr);

    // Takes the reference; the caller's pointer is empty afterwards.
    void release(orvanetalun::clsEntriesPtr& listing);
    // Entries held and not freed yet.
    int64_t unfreed() const;

private:
    void freeSome();

    std::vector<orvanetalun::clsEntriesPtr> held_;
    QTimer timer_;
};

} // namespace manager
