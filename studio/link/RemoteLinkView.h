#pragma once
// What the link settings and the network sends need of the main window beyond
// LinkView: the "Remote" and "FTP" menu items, the address boxes and frames,
// the file dialog's file name, the progress window as the unit's TCP replies
// drive it, the elapsed-time label and the network panel. The main window
// implements it over its controls; tests use a fake.
#include <QString>

namespace unitlink {

enum class RemoteMenu { Remote, FTP };

class RemoteLinkView {
public:
    virtual ~RemoteLinkView() = default;

    // Check marks of mnuRemote and mnuFTP.
    virtual bool IsRemoteMenuChecked(RemoteMenu item) const = 0;
    virtual void SetRemoteMenuChecked(RemoteMenu item, bool checked) = 0;
    // Caption of mnuFlow.
    virtual void SetFlowCaption(const QString& caption) = 0;
    // The address frame fRemote and the local network frame fPreview(2),
    // shown and hidden together.
    virtual void SetRemoteFramesVisible(bool visible) = 0;

    // The address boxes tIP(0) to tIP(3). A text box runs its change handler
    // (LinkSettings::tIP_Change) whenever its text changes, also when it is
    // set from code, so SetAddressText with a different text runs it.
    virtual QString AddressText(int index) const = 0;
    virtual void SetAddressText(int index, const QString& text) = 0;

    // Full path held by the main window's file dialog CD1.
    virtual QString DialogFileName() const = 0;

    // Progress window frmProgress (bar pBar).
    virtual void SetProgressMaximum(float maximum) = 0;
    virtual void SetProgressValue(float value) = 0;
    // Hides its Cancel button and its "%" and "of" labels, sets its caption
    // label pLabel, shows it without blocking and repaints it.
    virtual void ShowTransferProgress(const QString& caption) = 0;

    // Caption of the elapsed-time label lPCSerial.
    virtual void SetElapsedCaption(const QString& caption) = 0;

    // Network panel: status text txtNetworkStatus and the good and bad network pictures.
    virtual void SetNetworkStatusText(const QString& text) = 0;
    virtual void ShowGoodNetworkIcon() = 0;
    virtual void ShowBadNetworkIcon() = 0;
};

// The unit check's verdict (StudioState::HardwareCheckResult: 0 the maker's
// unit, 1 another server, 2 no answer) on the network panel: the good or bad
// network picture and the status text. Returns the text shown; empty, with
// nothing shown, for any other result.
QString ShowUnitCheckVerdict(RemoteLinkView& remote, qint32 result, const QString& address);

} // namespace unitlink
