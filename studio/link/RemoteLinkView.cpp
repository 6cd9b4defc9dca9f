#include "studio/link/RemoteLinkView.h"

namespace unitlink {

QString ShowUnitCheckVerdict(RemoteLinkView& remote, qint32 result, const QString& address)
{
    QString text;
    switch (result) {
    case 0:
        text = QStringLiteral("Orvane Hardware Status: Ready");
        remote.ShowGoodNetworkIcon();
        remote.SetNetworkStatusText(text);
        return text;
    case 1:
        text = QStringLiteral("Hardware at IP address ") + address
               + QStringLiteral(" is not a valid Orvane hardware. Check the proper IP address in the front panel");
        break;
    case 2:
        // No greeting came within the check's time.
        text = QStringLiteral("Unknown hardware detected at IP address ") + address
               + QStringLiteral(". No unit answered at ") + address + u'.';
        break;
    default: return text;
    }
    remote.ShowBadNetworkIcon();
    remote.SetNetworkStatusText(text);
    return text;
}

} // namespace unitlink
