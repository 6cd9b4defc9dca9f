#pragma once
// The two folder routines of the manager: making a data folder and the folder
// browser behind the options dialog's Browse buttons.
#include <QString>

class QWidget;

namespace manager {

// Creates the folder when it does not exist; only its last level is made. A
// folder that cannot be made (its parent missing, no permission) is reported
// with "Unable to create the temporary folder." and the caller goes on.
void CreateFolderIfMissing(const QString& folderPath);

// The folder chosen in the folder browser, opened on the start folder, or an
// empty text on cancel. The owner is the window the dialog opens over.
QString BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder);

} // namespace manager
