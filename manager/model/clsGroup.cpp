#include "manager/model/clsGroup.h"

namespace manager {

const orvanetalun::clsEntriesPtr& clsGroup::MembersList()
{
    if (!members_)
        members_ = std::make_shared<orvanetalun::clsEntries>();
    return members_;
}

clsGroupPtr clsGroups::Add(clsGroupPtr& group, const QString& sKey)
{
    if (!group)
        vb::raise(vb::ErrObjectNotSet);
    clsGroupPtr added = group;
    items_.Add(added, sKey);
    group.reset();
    return added;
}

} // namespace manager
