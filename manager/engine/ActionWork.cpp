#include "manager/engine/ActionWork.h"

#include "manager/model/FileNames.h"

#include <algorithm>

namespace manager {

namespace {

// The name a file goes by on the unit: uploads and the commands on a unit's logos name the
// destination, downloads and deletes the source.
bool namesDestination(qint32 action)
{
    return action == ActionUpload || action == ActionFadeIn || action == ActionFadeOut || action == ActionCue
           || action == ActionState || action == ActionScheduleEnable || action == ActionScheduleDisable;
}

} // namespace

ActionWork workOf(clsAction& action, bool stripExtension)
{
    ActionWork work;
    work.action = action.Action;
    for (const orvanetalun::clsEntryInfoPtr& e : *action.Files()) {
        if (!e || e->EntryType() != orvanetalun::eEntryType::tFile)
            continue;
        QString name = namesDestination(action.Action) ? e->DestFileName() : e->SourceFileName();
        if (action.Action == ActionUpload && stripExtension)
            name = clsStripExtension::StripExtension(name);
        work.files << name.toUpper();
    }
    return work;
}

bool sessionAction(qint32 action)
{
    return action == ActionLogin || action == ActionLogout || action == ActionChangeFolder || action == ActionFolderUp;
}

bool sameWorkDone(const ActionWork& failed, const ActionWork& done)
{
    if (!failed.known() || failed.action != done.action)
        return false;
    return std::all_of(failed.files.begin(), failed.files.end(),
                       [&](const QString& name) { return done.files.contains(name); });
}

} // namespace manager
