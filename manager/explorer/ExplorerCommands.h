#pragma once
// The commands on the units explorer's selection and on the units store: the common end of
// the main window's tool bar, the explorer's pop-up menus and its drop rules. A command reads
// the list's selection, builds the entries an action needs, asks where a deletion is at
// stake and hands the work to the action builders; store commands change the store, the tree
// and the list at once and mark the store changed.
#include "library/clsEntries.h"

#include <QString>

namespace manager {

class clsGroup;
class frmFTP;

// The selected files of the list, deleted on their unit after "Delete selected files?".
void DeleteSelectedFiles(frmFTP& ftp);
// The selected files of the list, copied into the local files pane's folder.
void DownloadSelectedFiles(frmFTP& ftp);
// The folder of the local files pane; while the pane is closed, the one it would open with.
QString GetLocalFolder(frmFTP& ftp);
// The store's entries of the group's members; members no longer in the store are left out.
orvanetalun::clsEntriesPtr GetGroupUnits(clsGroup& group);
// Removes a group from the store and the tree, after confirmation.
void RemoveSelectedGroup(frmFTP& ftp, const QString& groupName);
// Removes a unit from the store, from every group and from the tree, after confirmation.
void DeleteHardware(frmFTP& ftp, const QString& ipAddress);
// A logout for every connection of the device manager.
void LogoutAllUnits(frmFTP& ftp);
// Thumbnails: type 2 (property windows) for the selected files, 1 for every row of the list.
void PrepareDownLoadThumbnail(frmFTP& ftp, int32_t thumbnailType);
// One site command action for the selected files.
void ScheduleEnableSelected(frmFTP& ftp);
void ScheduleDisableSelected(frmFTP& ftp);
void FadeInSelected(frmFTP& ftp);
void FadeOutSelected(frmFTP& ftp);
void CueSelected(frmFTP& ftp);

} // namespace manager
