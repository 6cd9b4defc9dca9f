/*
 * Each right-click menu is a fixed table of entries, built on first use and then shared by
 * reference. A call to PopUpMenu settles the menu type and root key, lets select pick the table,
 * turns its rows into actions of a new QMenu and shows it. The chosen action is traced back to its
 * row through its object name, which holds the row's key, and the row's caption is the result. The
 * pictures are drawn in code, and their numbers tie together the MenuPicture enum, the key list
 * and the image list, so all three must keep the same order.
 */
#include "manager/units/clsPopUpMenu.h"

#include "platform/forms/PopupMenu.h"
#include "platform/vb/Vb.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <iterator>

namespace manager {

namespace {

const QString kSeparator = QStringLiteral("-");

using MenuEntries = std::vector<PopUpMenuEntry>;

// Makes a top-level entry: the empty parent puts it in the menu itself. The text is read as
// Latin-1, so a caption with characters outside that set would come out wrong.
PopUpMenuEntry item(const char* caption, const char* key, int image = -1)
{
    return {QString::fromLatin1(caption), QString::fromLatin1(key), QString(), image};
}

// Makes an entry of a submenu. The parent is the key of another row of the same table, and that
// row has to come first; these entries carry no picture.
PopUpMenuEntry sub(const char* caption, const char* key, const char* parent)
{
    return {QString::fromLatin1(caption), QString::fromLatin1(key), QString::fromLatin1(parent), -1};
}

// Rows appear in table order; the numbers in the keys play no part in it. The static table lives
// until the program ends, so the reference stays valid while a menu is open.
const MenuEntries& fileMenu()
{
    static const MenuEntries entries{
        item("Download", "popmnuFile1", mpDownLoad),
        item("Delete", "popmnuFile2", mpDeleteUnit),
        item("-", "popmnuFile3"),
        item("Cue", "popmnuFile4"),
        item("Fade In", "popmnuFile5"),
        item("Fade Out", "popmnuFile6"),
        item("-", "popmnuFile7"),
        item("Enable Schedule", "popmnuFile11"),
        item("Disable Schedule", "popmnuFile12"),
        item("-", "popmnuFile13"),
        item("Create Playlist", "popmnuFile9"),
        item("-", "popmnuFile10"),
        item("Properties", "popmnuFile8", mpProperties),
    };
    return entries;
}

// The caller receives a caption and not a key, so rewording one here changes what PopUpMenu
// returns. Two rows may share a picture, as the two crawl entries do, but two rows with the same
// caption could not be told apart.
const MenuEntries& unitMenu()
{
    static const MenuEntries entries{
        item("Open", "popmnuHardware1", mpOpen),
        item("Logout", "popmnuHardware2", mpLogOff),
        item("Flush Pending Actions", "popmnuHardware4"),
        item("-", "popmnuHardware18"),
        item("Add New Unit", "popmnuHardware12", mpAdd),
        item("Remove Unit", "popmnuHardware13", mpDeleteUnit),
        item("-", "popmnuHardware14"),
        item("Send Crawl", "popmnuHardware9", mpCrawl),
        item("Dynamic Crawl", "popmnuHardware16", mpCrawl),
        item("Text Teasers", "popmnuHardware17", mpAnimText),
        item("Upgrade Firmware", "popmnuHardware15", mpFirmwareUpgrade),
        item("-", "popmnuHardware10"),
        item("Properties", "popmnuHardware11", mpProperties),
    };
    return entries;
}

const MenuEntries& folderMenu()
{
    static const MenuEntries entries{item("Open", "popmnuFolder1", mpOpen)};
    return entries;
}

const MenuEntries& unitsRootMenu()
{
    static const MenuEntries entries{
        item("Add New Unit", "popmnuUnits1", mpAdd),
        item("-", "popmnuUnits2"),
        item("Logout All", "popmnuUnits3", mpLogOutAll),
    };
    return entries;
}

const MenuEntries& groupsRootMenu()
{
    static const MenuEntries entries{item("Add New Group", "popmnuGroups1", mpAdd)};
    return entries;
}

// Keys need to be unique within one table only, since a choice is looked up in the table it was
// shown from. The two spellings of the key prefix here therefore do no harm.
const MenuEntries& groupMenu()
{
    static const MenuEntries entries{
        item("Add New Group", "popmnuGroup1", mpAdd),
        item("Remove Group", "popmnuGroup6", mpDeleteUnit),
        item("-", "popmnuGroups4"),
        item("Send Crawl", "popmnuGroups5", mpCrawl),
        item("Upgrade Firmware", "popmnuGroups7", mpFirmwareUpgrade),
    };
    return entries;
}

const MenuEntries& remoteListMenu()
{
    static const MenuEntries entries{
        item("Download Selected", "popmnuListControl1"), item("Download All", "popmnuListControl2"),
        item("Delete All", "popmnuListControl3"),        item("-", "popmnuListControl4"),
        item("Properties", "popmnuListControl5"),
    };
    return entries;
}

// The rows "View", "Logo Alignment" and "12-Hour Clock" become submenus merely because later rows
// name their keys as parent. Each stands before its children, as PopUpMenu registers a submenu
// only when it reaches that row.
const MenuEntries& localFileMenu()
{
    static const MenuEntries entries{
        item("View", "popmnuLocalFile3", mpView),
        sub("Large Icons", "popmnuLocalFileView1", "popmnuLocalFile3"),
        sub("Small Icons", "popmnuLocalFileView2", "popmnuLocalFile3"),
        sub("List", "popmnuLocalFileView3", "popmnuLocalFile3"),
        sub("Details", "popmnuLocalFileView4", "popmnuLocalFile3"),
        sub("-", "popmnuLocalFileView5", "popmnuLocalFile3"),
        sub("Thumbnails View", "popmnuLocalFileView6", "popmnuLocalFile3"),
        item("Logo Alignment", "popmnuLocalFile6"),
        sub("Left", "popmnuLocalFileAlign1", "popmnuLocalFile6"),
        sub("Center", "popmnuLocalFileAlign2", "popmnuLocalFile6"),
        sub("Right", "popmnuLocalFileAlign3", "popmnuLocalFile6"),
        sub("-", "popmnuLocalFileAlign4", "popmnuLocalFile6"),
        sub("Trim SD Logo", "popmnuLocalFileAlign5", "popmnuLocalFile6"),
        sub("Trim HD Logo", "popmnuLocalFileAlign6", "popmnuLocalFile6"),
        item("12-Hour Clock", "popmnuLocalFile8"),
        sub("hh:MM:SS AM", "popmnuLocalFileClock1", "popmnuLocalFile8"),
        sub("hh:MM AM", "popmnuLocalFileClock2", "popmnuLocalFile8"),
        sub("hh:MM:SS", "popmnuLocalFileClock3", "popmnuLocalFile8"),
        sub("hh:MM", "popmnuLocalFileClock4", "popmnuLocalFile8"),
        item("Set Schedule", "popmnuLocalFile9"),
        item("-", "popmnuLocalFile7"),
        item("Refresh", "popmnuLocalFile4"),
        item("-", "popmnuLocalFile5"),
        item("Properties", "popmnuLocalFile1", mpProperties),
    };
    return entries;
}

const MenuEntries& localThumbnailsMenu()
{
    static const MenuEntries entries{item("Thumbnails View", "popmnuAllThumbnails3")};
    return entries;
}

const MenuEntries& noMenu()
{
    static const MenuEntries entries;
    return entries;
}

// Types 1 to 4 ignore the root key. Types 0 and 99 need one of their known keys, compared with
// case, so type 0 with "units" gives the empty table.
const MenuEntries& select(qint16 menuType, const QString& rootKey)
{
    switch (menuType) {
    case 3: return fileMenu();
    case 1: return unitMenu();
    case 2: return folderMenu();
    case 0:
        if (rootKey == QLatin1String("Units"))
            return unitsRootMenu();
        if (rootKey == QLatin1String("Groups"))
            return groupsRootMenu();
        return noMenu();
    case 4: return groupMenu();
    case 99:
        if (rootKey == QLatin1String("Item"))
            return localFileMenu();
        if (rootKey == QLatin1String("AllThumbnails"))
            return localThumbnailsMenu();
        return noMenu();
    // Here the root key alone decides: type 5 or -1 with "ListControl" both give the remote list's
    // menu.
    default: return rootKey == QLatin1String("ListControl") ? remoteListMenu() : noMenu();
    }
}

// One colour per MenuPicture value, thirteen in all. The remainder wraps larger numbers, so 13
// takes the colour of 0; a negative index would read before the array and must not be passed.
QColor pictureColour(int index)
{
    static const QColor colours[] = {
        QColor(200, 30, 30), QColor(30, 120, 200), QColor(230, 190, 60),  QColor(160, 20, 60), QColor(30, 160, 60),
        QColor(60, 60, 200), QColor(120, 80, 40),  QColor(110, 110, 110), QColor(90, 40, 120), QColor(0, 150, 150),
        QColor(230, 120, 0), QColor(80, 160, 220), QColor(200, 60, 180),
    };
    return colours[index % int(std::size(colours))];
}

// Draws a rounded tile with a white sign on a transparent ground, scaled from the size. For size
// 16 the margin is 2, the tile 12 × 12, its centre (7, 7), the arm r is 4 and the white pen 1
// wide.
QImage drawPicture(int index, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // At least 1, so that a size below 8 still leaves a border; the same number rounds the
    // corners.
    const int m = qMax(1, size / 8);
    const QRect body(m, m, size - 2 * m, size - 2 * m);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(pictureColour(index));
    p.drawRoundedRect(body, m, m);
    p.setPen(QPen(Qt::white, qMax(1, size / 10)));
    const QPoint c = body.center();
    const int r = body.width() / 3;
    switch (index) {
    case mpDelete:
    case mpDeleteUnit:
        p.drawLine(c + QPoint(-r, -r), c + QPoint(r, r));
        p.drawLine(c + QPoint(-r, r), c + QPoint(r, -r));
        break;
    case mpDownLoad:
    case mpFirmwareUpgrade: {
        // Vertical coordinates grow downwards, so 1 puts the arrow's tip at the bottom for a
        // download and -1 puts it at the top for an upgrade.
        const int dir = index == mpDownLoad ? 1 : -1;
        p.drawLine(c + QPoint(0, -r * dir), c + QPoint(0, r * dir));
        p.drawLine(c + QPoint(-r, 0), c + QPoint(0, r * dir));
        p.drawLine(c + QPoint(r, 0), c + QPoint(0, r * dir));
        break;
    }
    case mpAdd:
        p.drawLine(c + QPoint(-r, 0), c + QPoint(r, 0));
        p.drawLine(c + QPoint(0, -r), c + QPoint(0, r));
        break;
    // The remaining pictures share a single bar and differ by colour alone.
    default: p.drawLine(c + QPoint(-r, 0), c + QPoint(r, 0)); break;
    }
    return image;
}

} // namespace

// The position in this list is the picture number handed to drawPicture and used by the menu
// tables, so a new key belongs at the end of both this list and the enum.
QStringList MenuPictureKeys()
{
    return {QStringLiteral("Delete"),     QStringLiteral("DownLoad"),   QStringLiteral("Open"),
            QStringLiteral("DeleteUnit"), QStringLiteral("Add"),        QStringLiteral("Help"),
            QStringLiteral("LogOff"),     QStringLiteral("Properties"), QStringLiteral("LogOutAll"),
            QStringLiteral("View"),       QStringLiteral("Crawl"),      QStringLiteral("FirmwareUpgrade"),
            QStringLiteral("AnimText")};
}

// The tables' image numbers count from the start of the image list, so they match only if the list
// was empty before this call.
void AddMenuPictures(forms::ImageList& list, int size)
{
    const QStringList keys = MenuPictureKeys();
    for (int i = 0; i < keys.size(); ++i)
        list.add(keys[i], drawPicture(i, size));
}

clsPopUpMenu::clsPopUpMenu() : menu_(std::make_unique<QMenu>()) {}

// Defined here because deleting the menu needs the full QMenu type, which the header only
// declares.
clsPopUpMenu::~clsPopUpMenu() = default;

// Hands out a copy, so a caller may change it without touching the shared table.
std::vector<PopUpMenuEntry> clsPopUpMenu::Entries(qint16 menuType, const QString& rootKey)
{
    return select(menuType, rootKey);
}

// Arguments that are given replace the stored values and stay in force for later calls without
// arguments.
QString clsPopUpMenu::PopUpMenu(std::optional<double> menuType, std::optional<QString> rootKey)
{
    // The conversion runs before anything is stored: when it raises an error, the type, the root
    // key and the previous menu are all unchanged.
    if (menuType)
        menuType_ = vb::CInt(*menuType);
    if (rootKey)
        rootKey_ = *rootKey;
    // A fresh menu each time: no entry or submenu survives from the last call.
    menu_ = std::make_unique<QMenu>();

    const MenuEntries& entries = select(menuType_, rootKey_);
    QHash<QString, QMenu*> submenus;
    for (const PopUpMenuEntry& e : entries) {
        // A parent key not registered yet falls back to the top-level menu, so a child placed
        // before its parent would show up there instead of in the submenu.
        QMenu* parent = e.parent.isEmpty() ? menu_.get() : submenus.value(e.parent, menu_.get());
        QAction* action = nullptr;
        if (e.caption == kSeparator) {
            action = parent->addSeparator();
        } else {
            // An entry opens a submenu when some row names its key as parent. Keys must not be
            // empty: an empty one would equal the empty parent of the top-level rows and turn its
            // entry into a submenu.
            const bool opensSubmenu =
                std::any_of(entries.begin(), entries.end(), [&](const PopUpMenuEntry& o) { return o.parent == e.key; });
            if (opensSubmenu) {
                QMenu* submenu = parent->addMenu(e.caption);
                submenus.insert(e.key, submenu);
                // The action that stands for the submenu in its parent, so that it receives its
                // key and icon below like a plain entry.
                action = submenu->menuAction();
            } else {
                action = parent->addAction(e.caption);
            }
        }
        // The key travels with the action and is read back once the user has chosen.
        action->setObjectName(e.key);
        // An image number beyond the list, or no list at all, leaves the entry without an icon
        // instead of failing.
        if (e.image >= 0 && imageList_ && e.image < imageList_->count())
            action->setIcon(QIcon(QPixmap::fromImage(imageList_->images()[size_t(e.image)].picture)));
    }

    // No action comes back when the menu is dismissed; the key then stays empty, the search is
    // skipped and the result is an empty caption.
    QAction* chosen = forms::PopupMenu(*menu_, position_);
    const QString key = chosen ? chosen->objectName().trimmed() : QString();
    QString caption;
    if (!key.isEmpty()) {
        for (const PopUpMenuEntry& e : entries) {
            if (e.key == key)
                caption = e.caption;
        }
    }
    return caption;
}

} // namespace manager
