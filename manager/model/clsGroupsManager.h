#pragma once
// A groups list kept in the old comma-separated format (GroupsList.txt): one line a group,
// its name and each member's address, every field followed by a comma.
#include "library/clsEntries.h"
#include "manager/model/clsGroup.h"

#include <QString>

namespace manager {

class clsGroupsManager {
public:
    // The units the groups refer to; an empty collection is made when none is set.
    const orvanetalun::clsEntriesPtr& HardwareList();
    void setHardwareList(orvanetalun::clsEntriesPtr value) { hardwareList_ = std::move(value); }

    // The groups, keyed by name; an empty collection is made when none is set.
    const clsGroupsPtr& Groups();
    void setGroups(clsGroupsPtr value) { groups_ = std::move(value); }

    // The folder holding GroupsList.txt.
    const QString& FileName() const { return fileName_; }
    void setFileName(const QString& value) { fileName_ = value; }

    bool DirtyGroupsFlag() const { return dirty_; }
    void setDirtyGroupsFlag(bool value) { dirty_ = value; }

    // Reads GroupsList.txt of FileName into Groups. False when it cannot be read or a line is
    // malformed; Groups is then unchanged.
    bool GetAllGroups();

    // One group entry (EntryType 4) per group, as the units store gives them.
    orvanetalun::clsEntriesPtr GetGroupsList();

    // Writes every group to GroupsList.txt of FileName through the atomic writer and clears
    // DirtyGroupsFlag. False, with the file and the flag as they were, when it cannot be
    // written or a name or address has no Windows-1252 byte.
    bool SaveGroupsToFile();

    // The path GetAllGroups and SaveGroupsToFile use.
    QString groupsFilePath() const;

private:
    orvanetalun::clsEntriesPtr hardwareList_;
    clsGroupsPtr groups_;
    QString fileName_;
    bool dirty_ = false;
};

} // namespace manager
