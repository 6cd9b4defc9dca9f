// The explorer's right-click menus, as shown through the menu service's double.
#include "manager/units/clsPopUpMenu.h"

#include "platform/vb/VbError.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QPixmap>

using namespace manager;

namespace {

// "caption|key|icon" or "caption|key|icon|parent"; an empty icon is none.
const QStringList kFile{"Download|popmnuFile1|1",  "Delete|popmnuFile2|3",          "-|popmnuFile3|",
                        "Cue|popmnuFile4|",        "Fade In|popmnuFile5|",          "Fade Out|popmnuFile6|",
                        "-|popmnuFile7|",          "Enable Schedule|popmnuFile11|", "Disable Schedule|popmnuFile12|",
                        "-|popmnuFile13|",         "Create Playlist|popmnuFile9|",  "-|popmnuFile10|",
                        "Properties|popmnuFile8|7"};
// Rows stand in the order the menu shows them, which is not the order of the numbers in their
// keys. The test compares by index, so a moved row fails even when its caption and key still
// match.
const QStringList kUnit{"Open|popmnuHardware1|2",
                        "Logout|popmnuHardware2|6",
                        "Flush Pending Actions|popmnuHardware4|",
                        "-|popmnuHardware18|",
                        "Add New Unit|popmnuHardware12|4",
                        "Remove Unit|popmnuHardware13|3",
                        "-|popmnuHardware14|",
                        "Send Crawl|popmnuHardware9|10",
                        "Dynamic Crawl|popmnuHardware16|10",
                        "Text Teasers|popmnuHardware17|12",
                        "Upgrade Firmware|popmnuHardware15|11",
                        "-|popmnuHardware10|",
                        "Properties|popmnuHardware11|7"};
const QStringList kFolder{"Open|popmnuFolder1|2"};
const QStringList kUnits{"Add New Unit|popmnuUnits1|4", "-|popmnuUnits2|", "Logout All|popmnuUnits3|8"};
const QStringList kGroups{"Add New Group|popmnuGroups1|4"};
const QStringList kGroup{"Add New Group|popmnuGroup1|4", "Remove Group|popmnuGroup6|3", "-|popmnuGroups4|",
                         "Send Crawl|popmnuGroups5|10", "Upgrade Firmware|popmnuGroups7|11"};
const QStringList kList{"Download Selected|popmnuListControl1|", "Download All|popmnuListControl2|",
                        "Delete All|popmnuListControl3|", "-|popmnuListControl4|", "Properties|popmnuListControl5|"};
// Submenu rows stay in the same flat list, after the row they hang from, and name that row's key
// in the fourth field. The doubled bar is needed: "Large
// Icons|popmnuLocalFileView1||popmnuLocalFile3" has an empty icon field, and with a single bar the
// parent key would be read as the icon.
const QStringList kLocal{"View|popmnuLocalFile3|9",
                         "Large Icons|popmnuLocalFileView1||popmnuLocalFile3",
                         "Small Icons|popmnuLocalFileView2||popmnuLocalFile3",
                         "List|popmnuLocalFileView3||popmnuLocalFile3",
                         "Details|popmnuLocalFileView4||popmnuLocalFile3",
                         "-|popmnuLocalFileView5||popmnuLocalFile3",
                         "Thumbnails View|popmnuLocalFileView6||popmnuLocalFile3",
                         "Logo Alignment|popmnuLocalFile6|",
                         "Left|popmnuLocalFileAlign1||popmnuLocalFile6",
                         "Center|popmnuLocalFileAlign2||popmnuLocalFile6",
                         "Right|popmnuLocalFileAlign3||popmnuLocalFile6",
                         "-|popmnuLocalFileAlign4||popmnuLocalFile6",
                         "Trim SD Logo|popmnuLocalFileAlign5||popmnuLocalFile6",
                         "Trim HD Logo|popmnuLocalFileAlign6||popmnuLocalFile6",
                         "12-Hour Clock|popmnuLocalFile8|",
                         "hh:MM:SS AM|popmnuLocalFileClock1||popmnuLocalFile8",
                         "hh:MM AM|popmnuLocalFileClock2||popmnuLocalFile8",
                         "hh:MM:SS|popmnuLocalFileClock3||popmnuLocalFile8",
                         "hh:MM|popmnuLocalFileClock4||popmnuLocalFile8",
                         "Set Schedule|popmnuLocalFile9|",
                         "-|popmnuLocalFile7|",
                         "Refresh|popmnuLocalFile4|",
                         "-|popmnuLocalFile5|",
                         "Properties|popmnuLocalFile1|7"};
const QStringList kThumbs{"Thumbnails View|popmnuAllThumbnails3|"};
// Stands for a menu without rows. Such a menu still has to reach the service, as one call with
// zero entries.
const QStringList kNone;

// One call of PopUpMenu and the rows it must show. The list is held by address, so several cases
// can share one table, and it must not be null because the loop dereferences it unchecked.
struct Row {
    int menuType;
    const char* rootKey;
    const QStringList* expected;
};

// The root key matters for some types and not for others. Type 3 shows kFile with or without one,
// while type 0 is chosen wholly by the key and by its exact case: "Units" has rows, "units" has
// none. "ListControl" gives kList for 7 and -1, kFile for 3 and nothing for 99.
const Row kRows[] = {
    {3, "", &kFile},
    {3, "ListControl", &kFile},
    {1, "Units", &kUnit},
    {2, "", &kFolder},
    {0, "Enterprise", &kNone},
    {0, "Units", &kUnits},
    {0, "units", &kNone},
    {0, "Groups", &kGroups},
    {0, "RecycleBin", &kNone},
    {0, "", &kNone},
    {4, "", &kGroup},
    {99, "Item", &kLocal},
    {99, "AllThumbnails", &kThumbs},
    {99, "ListControl", &kNone},
    {7, "ListControl", &kList},
    {-1, "ListControl", &kList},
    {5, "TreeControl", &kNone},
    {100, "", &kNone},
};

// Brings an icon to a fixed size and pixel format, because QImage's comparison also counts a
// different size or format as a difference.
QImage pixels(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

TEST(PopUpMenu, EveryMenuShowsItsTableThroughTheMenuService)
{
    // Each menu in the loop is given this list's address, so it is declared outside the loop and
    // outlives them all.
    forms::ImageList images;
    AddMenuPictures(images);
    ASSERT_EQ(images.count(), 13);
    // Icon numbers in the tables index this list from zero, so 11 is the picture that both
    // "Upgrade Firmware" rows must carry.
    EXPECT_EQ(images.images()[11].key, QStringLiteral("FirmwareUpgrade"));

    for (const Row& row : kRows) {
        SCOPED_TRACE(testing::Message() << row.menuType << " " << row.rootKey);
        // A new fake for each case keeps the call count at one. It is declared before the guard,
        // so the guard is destroyed first, while the fake still exists.
        forms::FakeMenu fake;
        forms::ServiceGuard guard(fake);
        clsPopUpMenu menu;
        menu.sethImageList(&images);
        EXPECT_EQ(menu.PopUpMenu(row.menuType, QString::fromLatin1(row.rootKey)), QString()); // dismissed
        ASSERT_EQ(fake.calls().size(), 1u);
        const std::vector<forms::MenuEntryShown>& shown = fake.last().menu.entries;
        // Stops the test before the loop below could index past the end of the expected list.
        ASSERT_EQ(shown.size(), size_t(row.expected->size()));
        for (size_t i = 0; i < shown.size(); ++i) {
            // Empty parts are kept by split, so "-|popmnuFile3|" still gives three fields and f[2]
            // can be read for every row. Only submenu rows have an f[3].
            const QStringList f = (*row.expected)[qsizetype(i)].split(QLatin1Char('|'));
            SCOPED_TRACE(f.join(QLatin1Char('|')).toStdString());
            const forms::MenuEntryShown& e = shown[i];
            EXPECT_EQ(e.caption, f[0]);
            EXPECT_EQ(e.separator, f[0] == QLatin1String("-"));
            EXPECT_EQ(e.key, f[1]);
            EXPECT_EQ(e.parentKey, f.size() > 3 ? f[3] : QString());
            EXPECT_TRUE(e.enabled);
            EXPECT_FALSE(e.checked);
            if (f[2].isEmpty()) {
                EXPECT_TRUE(e.icon.isNull());
            } else {
                ASSERT_FALSE(e.icon.isNull());
                // The picture is converted to the same format that pixels() returns, so the
                // comparison comes down to size and pixel values.
                const QImage expected =
                    images.images()[size_t(f[2].toInt())].picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                EXPECT_EQ(pixels(e.icon), expected);
            }
        }
    }
}

TEST(PopUpMenu, ReturnsTheChosenCaptionAndKeepsStoredTypeAndKey)
{
    forms::FakeMenu fake;
    forms::ServiceGuard guard(fake);
    // The answers are keys, used up one for each PopUpMenu call in this order. The empty one means
    // the menu was dismissed.
    fake.script({QStringLiteral("popmnuHardware15"), QStringLiteral("popmnuLocalFileAlign2"), QString(),
                 QStringLiteral("popmnuUnits3")});
    clsPopUpMenu menu;
    // The service answers with the key popmnuHardware15, and PopUpMenu turns it into the caption
    // of that row.
    EXPECT_EQ(menu.PopUpMenu(1), QStringLiteral("Upgrade Firmware"));
    EXPECT_EQ(menu.PopUpMenu(99, QStringLiteral("Item")), QStringLiteral("Center")); // from a submenu
    EXPECT_EQ(menu.MenuType(), 99);
    EXPECT_EQ(menu.RootKey(), QStringLiteral("Item"));
    // Without arguments the call falls back on type 99 and root key "Item", which the call before
    // it left stored.
    EXPECT_EQ(menu.PopUpMenu(), QString());
    EXPECT_EQ(fake.last().menu.entries.size(), kLocal.size());                             // stored type and key reused
    // The table gives "View" icon 9, but this menu was never handed an image list. The row must
    // then appear without a picture and the call must not fail.
    EXPECT_TRUE(fake.last().menu.find(QStringLiteral("popmnuLocalFile3"))->icon.isNull()); // no image list

    // Setting the type and key beforehand has the same effect as passing them: the "Units" menu of
    // type 0 appears, where popmnuUnits3 is "Logout All".
    menu.setMenuType(0);
    menu.setRootKey(QStringLiteral("Units"));
    menu.setPosition(QPoint(40, 50));
    EXPECT_EQ(menu.PopUpMenu(), QStringLiteral("Logout All"));
    EXPECT_EQ(fake.last().menu.position, QPoint(40, 50));
}

TEST(PopUpMenu, MenuTypeOutsideSixteenBitsRaisesOverflow)
{
    forms::FakeMenu fake;
    forms::ServiceGuard guard(fake);
    clsPopUpMenu menu;
    try {
        // 70000 lies above 32767, the largest signed sixteen-bit value. Error 6 is Visual Basic's
        // overflow.
        menu.PopUpMenu(70000.0);
        FAIL() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    // The range must be checked before anything is shown, so the service has received no call at
    // all.
    EXPECT_TRUE(fake.calls().empty());
}
