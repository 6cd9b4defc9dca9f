#pragma once
// The explorer's tree and list as the unit dialogs see them.
#include "manager/units/UnitsViewsHost.h"

#include <QPointer>

namespace manager {

class clsFTPTree;
class clsFTPList;

class ExplorerUnitsViews : public UnitsViewsHost {
public:
    ExplorerUnitsViews(clsFTPTree* tree, clsFTPList* list) : tree_(tree), list_(list) {}

    void AddTreeNodes(const orvanetalun::clsEntriesPtr& entries) override;
    int ListType() const override;
    void AddListItems(const orvanetalun::clsEntriesPtr& entries, bool append) override;

private:
    QPointer<clsFTPTree> tree_;
    QPointer<clsFTPList> list_;
};

} // namespace manager
