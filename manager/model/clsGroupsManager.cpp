/*
 * Reads and writes a groups list through a path built from the folder set in FileName, and makes
 * the unit and group collections when first asked for. Saving builds the whole text in memory and
 * checks it before the file is touched.
 */
#include "manager/model/clsGroupsManager.h"

#include "manager/model/clsVirudeUnitsManager.h"
#include "platform/charset/Charset.h"
#include "platform/fs/AtomicFile.h"

#include <QDir>

using orvanetalun::clsEntries;
using orvanetalun::clsEntriesPtr;
using orvanetalun::clsEntryInfoPtr;

namespace manager {

const clsEntriesPtr& clsGroupsManager::HardwareList()
{
    if (!hardwareList_)
        hardwareList_ = std::make_shared<clsEntries>();
    return hardwareList_;
}

const clsGroupsPtr& clsGroupsManager::Groups()
{
    if (!groups_)
        groups_ = std::make_shared<clsGroups>();
    return groups_;
}

QString clsGroupsManager::groupsFilePath() const
{
    return QDir(fileName_).filePath(kOldGroupsListFile);
}

bool clsGroupsManager::GetAllGroups()
{
    return readOldGroupsList(groupsFilePath(), groups_);
}

clsEntriesPtr clsGroupsManager::GetGroupsList()
{
    return groupEntriesOf(*Groups());
}

bool clsGroupsManager::SaveGroupsToFile()
{
    QString text;
    for (const clsGroupPtr& group : *Groups()) {
        // A group A with members x and y becomes the line "A,x,y,".
        text += group->GroupName() + u',';
        for (const QStringView member : group->MembersList()) {
            text += member;
            text += u',';
        }
        text += QLatin1String("\r\n");
    }
    // Tested before converting, so a character without a byte stops the save.
    if (!charset::isAnsi(text))
        return false;
    if (!fs::writeFileAtomically(groupsFilePath(), charset::toAnsi(text)))
        return false;
    // Reached only once the file is written, so a failed save stays marked as unsaved.
    dirty_ = false;
    return true;
}

} // namespace manager
