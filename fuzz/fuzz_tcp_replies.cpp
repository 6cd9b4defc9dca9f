// libFuzzer target of the TCP send's reply reader: any reply text from a unit,
// cut into any reads, is shown without a crash or undefined behaviour, every
// progress value the unit names reaches the progress window as a finite value
// within TcpRemoteSend's range, and the reply text held between reads stays
// bounded.
//
// The input is a script: each control byte delivers the next 1 to 64 bytes as
// one read.
#include "studio/link/TcpRemoteSend.h"

#include "fuzz/QuietLinkView.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace unitlink;

namespace {

class ProgressCheck : public RemoteLinkView {
public:
    bool IsRemoteMenuChecked(RemoteMenu) const override { return true; }
    void SetRemoteMenuChecked(RemoteMenu, bool) override {}
    void SetFlowCaption(const QString&) override {}
    void SetRemoteFramesVisible(bool) override {}
    QString AddressText(int) const override { return QStringLiteral("127"); }
    void SetAddressText(int, const QString&) override {}
    QString DialogFileName() const override { return {}; }
    void SetProgressMaximum(float maximum) override { check(maximum); }
    void SetProgressValue(float value) override { check(value); }
    void ShowTransferProgress(const QString&) override {}
    void SetElapsedCaption(const QString&) override {}
    void SetNetworkStatusText(const QString&) override {}
    void ShowGoodNetworkIcon() override {}
    void ShowBadNetworkIcon() override {}

private:
    static void check(float value)
    {
        if (!std::isfinite(value) || value < 0 || value > TcpRemoteSend::MaxProgressValue)
            __builtin_trap();
    }
};

QCoreApplication* g_app = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_app = new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StudioState state;
    fuzzing::QuietLinkView view;
    ProgressCheck remote;
    forms::FakeMessageBox box;
    forms::ServiceGuard guard(box);
    TcpRemoteSend send(state, view, remote);
    for (size_t at = 0; at < size;) {
        const size_t want = 1 + data[at] % 64;
        ++at;
        const size_t n = std::min(want, size - at);
        send.TakeReplyText(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(n)));
        at += n;
        if (send.HeldReplyBytes() >= TcpRemoteSend::MaxReplyBytes)
            __builtin_trap();
        for (const auto& [panel, text] : view.status)
            if (text.size() > TcpRemoteSend::MaxReplyBytes)
                __builtin_trap();
    }
    return 0;
}
