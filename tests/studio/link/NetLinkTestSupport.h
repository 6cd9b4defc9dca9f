/*
 * Stands in for the windows that the link code talks to, so tests can run without a real user
 * interface. The setters store what they are given in public fields, and the getters answer from
 * those same fields, so a test can prepare a state, run the code and read the result. The address
 * boxes also call back into LinkSettings once a test has connected the two. Each test takes a
 * settings store under its own program name, so saved values do not pass from one test to another.
 */
#pragma once
// Fakes of the main window for the link settings and network send tests.
#include "library/clsOrvansRegistry.h"
#include "studio/link/LinkSettings.h"
#include "studio/link/LinkView.h"
#include "studio/link/LogoControlMenus.h"
#include "studio/link/RemoteLinkView.h"
#include "studio/model/StudioState.h"

#include <QStringList>

#include <array>
#include <map>
#include <memory>

namespace netlinktest {

using unitlink::LinkMenu;
using unitlink::RemoteMenu;

// Calls with an empty body are accepted but leave no trace, so a test cannot check them through
// this class.
class FakeMainView : public unitlink::LinkView {
public:
    void SetStatusText(int panel, const QString& text) override
    {
        status[panel] = text;
        // The log keeps texts that were later overwritten, in order and with their panel: text X
        // on panel 1 is stored as "1:X".
        statusLog.append(QString::number(panel) + u':' + text);
    }
    QString StatusText(int panel) const override
    {
        auto it = status.find(panel);
        return it == status.end() ? QString() : it->second;
    }
    void SetStatusImage(int image) override { statusImage = image; }
    void RefreshStatusBar() override { ++statusRefreshes; }
    void SetCommInfo(int, const QString&) override {}
    void SetSerialLabel(const QString&) override {}
    // count comes first because at throws for a missing key; an entry that was never set reads as
    // not ticked.
    bool IsMenuChecked(LinkMenu item) const override { return checked.count(item) && checked.at(item); }
    void SetMenuChecked(LinkMenu item, bool on) override { checked[item] = on; }
    // The opposite default: an entry that was never set reads as enabled.
    bool IsMenuEnabled(LinkMenu item) const override { return !enabled.count(item) || enabled.at(item); }
    void SetMenuEnabled(LinkMenu item, bool on) override { enabled[item] = on; }
    void SetSendButtonEnabled(bool on) override { sendEnabled = on; }
    void SetMainWindowEnabled(bool) override {}
    void FocusMainWindow() override {}
    void RedrawMainWindow() override { ++redraws; }
    void HideProgressWindow() override
    {
        progressVisible = false;
        ++progressHidden;
    }
    void TickSendLogoCheck() override {}

    std::map<int, QString> status;
    QStringList statusLog;
    int statusImage = 0;
    int statusRefreshes = 0;
    std::map<LinkMenu, bool> checked;
    std::map<LinkMenu, bool> enabled;
    bool sendEnabled = true;
    int redraws = 0;
    int progressHidden = 0;
    bool progressVisible = false;
};

// Plays the remote transfer window: menu ticks, address boxes, progress and network status. Only
// the address boxes act on their own, by reporting a change of text.
class FakeRemoteView : public unitlink::RemoteLinkView {
public:
    bool IsRemoteMenuChecked(RemoteMenu item) const override
    {
        return remoteChecked.count(item) && remoteChecked.at(item);
    }
    void SetRemoteMenuChecked(RemoteMenu item, bool on) override { remoteChecked[item] = on; }
    void SetFlowCaption(const QString& caption) override { flowCaption = caption; }
    void SetRemoteFramesVisible(bool on) override { framesVisible = on; }
    QString AddressText(int index) const override { return address[size_t(index)]; }
    // A text box: at most 3 characters, and its change event on every change.
    void SetAddressText(int index, const QString& text) override
    {
        const QString t = text.left(3);
        // Setting the same text raises no event. This also ends the recursion when the change
        // handler writes a cleaned text back into the box.
        if (address[size_t(index)] == t)
            return;
        // Stored before the event is raised, so that the handler reads the new text through
        // AddressText.
        address[size_t(index)] = t;
        // Without a connected LinkSettings the box only stores its text.
        if (settings)
            settings->tIP_Change(index);
    }
    QString DialogFileName() const override { return dialogFileName; }
    void SetProgressMaximum(float m) override { progressMax = m; }
    void SetProgressValue(float v) override { progressValue = v; }
    void ShowTransferProgress(const QString& caption) override
    {
        progressCaption = caption;
        progressShown = true;
        ++progressShows;
    }
    void SetElapsedCaption(const QString& caption) override { elapsed = caption; }
    void SetNetworkStatusText(const QString& text) override { networkStatus = text; }
    void ShowGoodNetworkIcon() override { networkIcon = 8; }
    void ShowBadNetworkIcon() override { networkIcon = 9; }

    // Not owned. The test sets it, and the object has to live as long as texts are being changed.
    unitlink::LinkSettings* settings = nullptr;
    std::map<RemoteMenu, bool> remoteChecked;
    QString flowCaption;
    bool framesVisible = false;
    std::array<QString, 4> address{QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("1"),
                                   QStringLiteral("100")};
    QString dialogFileName;
    float progressMax = 100;
    float progressValue = 0;
    QString progressCaption;
    bool progressShown = false;
    int progressShows = 0;
    QString elapsed;
    QString networkStatus;
    int networkIcon = 0; // 8 good, 9 bad
};

// The indexes go straight into fixed arrays without a range check, so callers have to stay within
// 0 to 3 for GPI and 0 to 9 for the check list.
class FakeLogoControlView : public unitlink::LogoControlView {
public:
    bool IsGpiChecked(int index) const override { return gpi[size_t(index)]; }
    void SetGpiChecked(int index, bool on) override { gpi[size_t(index)] = on; }
    bool IsQuickSelectChecked(int number) const override { return quick[size_t(number)]; }
    void SetQuickSelectChecked(int number, bool on) override { quick[size_t(number)] = on; }
    void TickCheckListItem(int index) override { checkList[size_t(index)] = true; }

    std::array<bool, 4> gpi{};
    // Eleven places, so that a number serves directly as its index; place 0 stays unused.
    std::array<bool, 11> quick{}; // by number 1 to 10
    std::array<bool, 10> checkList{};
};

// A settings store of its own for each test.
inline std::shared_ptr<orvanetalun::clsOrvansRegistry> privateSettings()
{
    // The counter of an inline function is shared by all source files of the program, so two of
    // them never get the same name within one run.
    static int n = 0;
    auto store = std::make_shared<orvanetalun::clsOrvansRegistry>();
    store->setAppName(QStringLiteral("TessalineNetLinkTest%1").arg(++n));
    return store;
}

} // namespace netlinktest
