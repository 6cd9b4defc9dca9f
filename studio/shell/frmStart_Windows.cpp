// The main window's single-instance helper windows: the check list and the
// progress window.
#include "studio/shell/frmStart.h"

#include "studio/link/frmProgress.h"
#include "studio/shell/frmCheckList.h"

// Builds the window on first use and returns the same one afterwards. The QPointer turns null when
// the window is destroyed, so the next call builds a new one instead of using a dead pointer.
frmCheckList& frmStart::checkList()
{
    QPointer<QWidget>& slot = windows[QStringLiteral("frmCheckList")];
    auto* list = qobject_cast<frmCheckList*>(slot.data());
    if (!list) {
        list = new frmCheckList(this);
        slot = list;
    }
    return *list;
}

// Creates the check list if there is none yet.
void frmStart::ResetCheckList()
{
    checkList().ResetCheckList();
}

unitlink::frmProgress& frmStart::progressWindow()
{
    QPointer<QWidget>& slot = windows[QStringLiteral("frmProgress")];
    auto* p = qobject_cast<unitlink::frmProgress*>(slot.data());
    if (!p) {
        p = new unitlink::frmProgress(this);
        slot = p;
    }
    return *p;
}
