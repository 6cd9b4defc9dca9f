/*
 * Two setters store into public maps, and the matching getters read back the last value written
 * for that key. The remaining setters discard their arguments, so no later call can observe them.
 */
#pragma once
// A link view for fuzz targets: it keeps the status texts and menu ticks the link sets and
// shows nothing.
#include "studio/link/LinkView.h"

#include <map>

namespace fuzzing {

class QuietLinkView : public unitlink::LinkView {
public:
    void SetStatusText(int panel, const QString& text) override { status[panel] = text; }
    QString StatusText(int panel) const override
    {
        // Looks up with find because operator[] is not const and would insert; a panel never set
        // reads as a null QString.
        const auto it = status.find(panel);
        return it == status.end() ? QString() : it->second;
    }
    void SetStatusImage(int) override {}
    void SetCommInfo(int, const QString&) override {}
    void SetSerialLabel(const QString&) override {}
    // The count test must come first, since at() throws for an item never set; such an item reads
    // as unticked.
    bool IsMenuChecked(unitlink::LinkMenu item) const override { return checked.count(item) && checked.at(item); }
    void SetMenuChecked(unitlink::LinkMenu item, bool on) override { checked[item] = on; }
    // Stays true even after SetMenuEnabled(item, false), which keeps nothing.
    bool IsMenuEnabled(unitlink::LinkMenu) const override { return true; }
    void SetMenuEnabled(unitlink::LinkMenu, bool) override {}
    void SetSendButtonEnabled(bool) override {}
    void SetMainWindowEnabled(bool) override {}
    void FocusMainWindow() override {}
    void HideProgressWindow() override {}
    void TickSendLogoCheck() override {}

    std::map<int, QString> status;
    std::map<unitlink::LinkMenu, bool> checked;
};

} // namespace fuzzing
