#include "platform/forms/PopupMenu.h"

#include "platform/forms/MousePointer.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace forms {

namespace {

void describe(const QMenu& menu, const QString& parentKey, std::vector<MenuEntryShown>& out)
{
    for (QAction* action : menu.actions()) {
        MenuEntryShown entry;
        entry.key = action->objectName();
        entry.parentKey = parentKey;
        entry.separator = action->isSeparator();
        entry.caption = entry.separator ? QStringLiteral("-") : action->text();
        entry.enabled = action->isEnabled();
        entry.checked = action->isChecked();
        entry.icon = action->icon();
        QMenu* sub = action->menu();
        entry.submenu = sub != nullptr;
        out.push_back(entry);
        if (sub)
            describe(*sub, entry.key, out);
    }
}

QAction* find(const QMenu& menu, const QString& key, bool byCaption)
{
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        if (byCaption ? QString(action->text()).remove(QLatin1Char('&')) == key : action->objectName() == key)
            return action;
        if (QMenu* sub = action->menu()) {
            if (QAction* inner = find(*sub, key, byCaption))
                return inner;
        }
    }
    return nullptr;
}

class QtMenuService final : public MenuService {
public:
    QAction* popup(QMenu& menu, std::optional<QPoint> position) override
    {
        ModalArrow arrow;
        return menu.exec(position.value_or(QCursor::pos()));
    }
};

} // namespace

QStringList MenuShown::captions(const QString& parentKey) const
{
    QStringList out;
    for (const MenuEntryShown& e : entries) {
        if (e.parentKey == parentKey)
            out << e.caption;
    }
    return out;
}

const MenuEntryShown* MenuShown::find(const QString& key) const
{
    for (const MenuEntryShown& e : entries) {
        if (e.key == key)
            return &e;
    }
    return nullptr;
}

MenuShown describeMenu(const QMenu& menu, std::optional<QPoint> position)
{
    MenuShown shown;
    shown.position = position;
    describe(menu, QString(), shown.entries);
    return shown;
}

QAction* findMenuAction(const QMenu& menu, const QString& key)
{
    if (key.isEmpty())
        return nullptr;
    if (QAction* action = find(menu, key, false))
        return action;
    return find(menu, key, true);
}

MenuService& MenuService::builtin()
{
    static QtMenuService service;
    return service;
}

QAction* PopupMenu(QMenu& menu, std::optional<QPoint> position)
{
    return ServiceSlot<MenuService>::current().popup(menu, position);
}

} // namespace forms
