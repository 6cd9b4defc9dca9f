#pragma once
// Pop-up (context) menus: a QMenu shown at a point, modally, giving the action
// chosen. Showing goes through MenuService (Services.h), the Qt menu unless a
// test has put in a double. An action's key is its objectName.
#include "platform/forms/Services.h"

#include <QIcon>
#include <QPoint>
#include <QString>

#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace forms {

// One entry of a menu as it stood when it was shown, submenus flattened in order.
struct MenuEntryShown {
    QString key;       // the action's objectName
    QString caption;   // the action's text; "-" for a separator
    QString parentKey; // key of the submenu entry it opens in; empty at the top level
    bool separator = false;
    bool submenu = false; // opens a submenu rather than being chosen
    bool enabled = true;
    bool checked = false;
    QIcon icon; // null when the entry has none
};

struct MenuShown {
    std::vector<MenuEntryShown> entries;
    std::optional<QPoint> position; // global position asked for; none: at the mouse pointer

    // Captions of the top-level entries (or of one submenu's), in order.
    QStringList captions(const QString& parentKey = QString()) const;
    const MenuEntryShown* find(const QString& key) const;
};

// Describes a menu without showing it.
MenuShown describeMenu(const QMenu& menu, std::optional<QPoint> position = std::nullopt);
// The action under a key anywhere in the menu or its submenus; null when none. Falls
// back to the caption (with mnemonic marks removed) when no action has that key.
QAction* findMenuAction(const QMenu& menu, const QString& key);

class MenuService {
public:
    using ServiceType = MenuService;
    virtual ~MenuService() = default;
    // Shows the menu modally at a global position (none: at the mouse pointer) and
    // returns the action chosen, or null when the menu was dismissed.
    virtual QAction* popup(QMenu& menu, std::optional<QPoint> position) = 0;
    static MenuService& builtin();
};

// Shows a pop-up menu; the action chosen, or null when dismissed.
QAction* PopupMenu(QMenu& menu, std::optional<QPoint> position = std::nullopt);

} // namespace forms
