#pragma once
// The right-click menus of the units explorer and the local files pane. The
// caller names the kind of menu (a menu type and, for some types, a root key);
// the class builds that menu's fixed entries, shows it through the menu service
// and returns the caption of the entry chosen. It carries out no command.
#include "platform/forms/ImageList.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace manager {

// One entry of a menu: caption "-" is a separator; an entry with a parent opens in
// the parent's submenu; image is a 0-based position in the menu image list, -1 for none.
struct PopUpMenuEntry {
    QString caption;
    QString key;
    QString parent;
    int image = -1;
};

// Positions of the menu image list, in the order AddMenuPictures adds them.
enum MenuPicture : int {
    mpDelete = 0,
    mpDownLoad,
    mpOpen,
    mpDeleteUnit,
    mpAdd,
    mpHelp,
    mpLogOff,
    mpProperties,
    mpLogOutAll,
    mpView,
    mpCrawl,
    mpFirmwareUpgrade,
    mpAnimText,
};

// Keys of the menu image list, in order ("Delete", "DownLoad", ... "AnimText").
QStringList MenuPictureKeys();
// Adds a drawn size × size picture for each of MenuPictureKeys().
void AddMenuPictures(forms::ImageList& list, int size = 16);

class clsPopUpMenu {
public:
    clsPopUpMenu();
    ~clsPopUpMenu();
    clsPopUpMenu(const clsPopUpMenu&) = delete;
    clsPopUpMenu& operator=(const clsPopUpMenu&) = delete;

    // The image list the menus take their icons from; none shows no icons.
    void sethImageList(const forms::ImageList* list) { imageList_ = list; }
    const forms::ImageList* hImageList() const { return imageList_; }

    qint16 MenuType() const { return menuType_; }
    void setMenuType(qint16 type) { menuType_ = type; }
    const QString& RootKey() const { return rootKey_; }
    void setRootKey(const QString& key) { rootKey_ = key; }

    // Where the menu opens, in global coordinates; none (the default) opens it at the
    // mouse pointer.
    void setPosition(std::optional<QPoint> position) { position_ = position; }

    // Builds the menu of the given (or else the stored) menu type and root key, shows it
    // and returns the chosen entry's caption; empty when the menu was dismissed. A menu
    // type outside the 16-bit range raises error 6.
    QString PopUpMenu(std::optional<double> menuType = std::nullopt, std::optional<QString> rootKey = std::nullopt);

    // The entries of the menu a menu type and root key select, in order; empty for none.
    static std::vector<PopUpMenuEntry> Entries(qint16 menuType, const QString& rootKey);

private:
    std::unique_ptr<QMenu> menu_;
    const forms::ImageList* imageList_ = nullptr;
    qint16 menuType_ = 0;
    QString rootKey_;
    std::optional<QPoint> position_;
};

} // namespace manager
