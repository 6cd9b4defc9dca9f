/*
 * Supplies the pane, status and yield methods that two host interfaces have in common, as a
 * template deriving from whichever interface it is given. The pane getters return references to
 * surfaces held here, so what a command draws or moves can still be read by the test afterwards.
 */
#pragma once
// The part the formatting and key host fakes share: real pane surfaces, the
// status bar as a list and a counted DoEvents.
#include "platform/gdi/PictureSurface.h"

#include <QString>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace formatting::test {

template <class Host>
class FakePaneHost : public Host {
public:
    std::array<gdi::PictureSurface, 2> picture5, pictKey, pictCombo, pictPixnew, pictPixnewKey, pictPixnewCombo;
    gdi::PictureSurface scanLine;
    std::vector<std::pair<QString, int>> statuses;
    std::function<void()> onDoEvents;
    int doEventsCount = 0;

    // Valid indexes are 0 and 1; at() throws for others.
    gdi::PictureSurface& Picture5(int i) override { return picture5.at(std::size_t(i)); }
    gdi::PictureSurface& PictKey(int i) override { return pictKey.at(std::size_t(i)); }
    gdi::PictureSurface& PictCombo(int i) override { return pictCombo.at(std::size_t(i)); }
    gdi::PictureSurface& PictPixnew(int i) override { return pictPixnew.at(std::size_t(i)); }
    gdi::PictureSurface& PictPixnewKey(int i) override { return pictPixnewKey.at(std::size_t(i)); }
    gdi::PictureSurface& PictPixnewCombo(int i) override { return pictPixnewCombo.at(std::size_t(i)); }
    gdi::PictureSurface& pScanLine() override { return scanLine; }

    void setStatus(const QString& text, int image) override { statuses.emplace_back(text, image); }
    void doEvents() override
    {
        // Counted before the callback runs, so a callback sees 1 on the first yield. It may call
        // commands again, which lets a test try re-entry.
        ++doEventsCount;
        if (onDoEvents)
            onDoEvents();
    }
};

} // namespace formatting::test
