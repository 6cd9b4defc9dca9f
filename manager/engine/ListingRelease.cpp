/*
 * Frees large listings in slices: release stores the listing and starts a zero-interval timer, and
 * freeSome empties listings until none is left and the timer stops.
 */
#include "manager/engine/ListingRelease.h"

#include <utility>

namespace manager {

ListingRelease::ListingRelease(QObject* parent) : QObject(parent)
{
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &ListingRelease::freeSome);
}

void ListingRelease::release(orvanetalun::clsEntriesPtr& listing)
{
    // The caller's pointer is emptied even when the listing is then freed right here.
    orvanetalun::clsEntriesPtr taken = std::exchange(listing, nullptr);
    // Shared elsewhere, or small: nothing long to free here.
    if (!taken || taken.use_count() > 1 || taken->Count() <= Batch)
        return;
    held_.push_back(std::move(taken));
    timer_.start();
}

int64_t ListingRelease::unfreed() const
{
    int64_t n = 0;
    for (const orvanetalun::clsEntriesPtr& listing : held_)
        n += listing->Count();
    return n;
}

void ListingRelease::freeSome()
{
    // One budget for all listings of a turn: after the last 904 entries of one, 3192 remain for
    // the next.
    int32_t budget = Batch;
    while (budget > 0 && !held_.empty()) {
        orvanetalun::clsEntries& listing = *held_.back();
        for (; budget > 0 && listing.Count() > 0; --budget)
            listing.Remove(listing.Count());
        if (listing.Count() == 0)
            held_.pop_back();
    }
    if (held_.empty())
        timer_.stop();
}

} // namespace manager
