// The name a file gets on a unit, from the studio's send roads and the manager alike.
#include "common/UnitFileName.h"

#include <gtest/gtest.h>

TEST(UnitFileName, StoredNameIsTheLastComponentWithoutItsUnitExtension)
{
    const std::pair<const char*, const char*> rows[] = {
        {"/home/u/Logos/fresh3.ovl", "fresh3"}, // the file a pick or a save leaves in the dialog
        {"fresh3", "fresh3"},                   // a bare name stays
        {"C:\\Logos\\NEW.OVL", "NEW"},          // a path of a Windows-made file
        {"/a/b\\Mixed.Ovl", "Mixed"},           // either separator, any case
        {"/a/my.logo.ovl", "my.logo"},          // only the last extension goes
        {"/a/sound.wav", "sound"},              // audio logos
        {"/a/keys.OKP", "keys"},
        {"/a/picture.bmp", "picture.bmp"}, // other extensions stay
        {"/a/LOGOOVL", "LOGOOVL"},
        {"/a/dir/", ""},
    };
    for (const auto& [path, stored] : rows)
        EXPECT_EQ(unitfiles::storedName(QString::fromLatin1(path)), QString::fromLatin1(stored)) << path;
}

TEST(UnitFileName, ADownloadedNameWithoutExtensionGetsTheLogoExtensionWhenStrippingIsOn)
{
    struct Row {
        const char* onUnit;
        const char* stripOn;
    };
    const Row rows[] = {
        {"fresh3", "fresh3.ovl"},   // what storedName made of fresh3.ovl
        {"NEW.OVL", "NEW.OVL"},     // stored before stripping was on
        {"notes.txt", "notes.txt"}, // kept its extension on the unit
        {"my.logo", "my.logo"},     // a dot: taken for an extension
        {"", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(unitfiles::downloadedName(QString::fromLatin1(r.onUnit), true), QString::fromLatin1(r.stripOn))
            << r.onUnit;
        EXPECT_EQ(unitfiles::downloadedName(QString::fromLatin1(r.onUnit), false), QString::fromLatin1(r.onUnit))
            << r.onUnit;
    }
}
