#pragma once
// The units and groups store of the network manager and its units list file (Units.xml).
//
// There is one store while the program runs, kept in the global UnitsManager. Every window
// that needs a unit's address, name or login asks it; the entries are shared objects, so a
// caller that changes an entry's fields changes the store.
//
// Reading is all or nothing: the lists are read into new collections and take the place of
// the old ones only when the whole file was read, so a failed read leaves both lists as they
// were. Writing goes through the atomic writer, so a failed write keeps the previous file.
#include "library/clsEntries.h"
#include "manager/model/UnitPasswordCipher.h"
#include "manager/model/clsGroup.h"
#include "platform/xml/XmlDocument.h"

#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <unordered_map>

namespace manager {

inline const QString kUnitsListFileName = QStringLiteral("Units.xml");
inline const QString kOldHardwareListFile = QStringLiteral("HardwareList.txt");
inline const QString kOldGroupsListFile = QStringLiteral("GroupsList.txt");

// What SaveUnitsListToFile writes.
enum UnitsFileContent : int {
    UnitsFileCurrent = 1,
    UnitsFileSample = 2,
};

// Error numbers of the units list reader.
enum UnitsListError : int {
    ErrUnitsList = 1501,  // GetHardwareList
    ErrUnitsPart = 1502,  // the Units element
    ErrGroupsPart = 1503, // the Groups element
};

class clsVirudeUnitsManager {
public:
    // The unit the sample file holds.
    static inline const QString kSampleUnitAddress = QStringLiteral("192.168.0.100");
    static inline const QString kSampleUnitName = QStringLiteral("Logo Inserter Unit 1");
    static inline const QString kSampleGroupName = QStringLiteral("My Office Group");
    // The longest unit name the store takes on add, in characters.
    static constexpr int kMaxUnitNameLength = 256;

    clsVirudeUnitsManager() = default;

    // The units, keyed by IP address, in file order; made empty on first read when none.
    const orvanetalun::clsEntriesPtr& HardwareList();
    // The groups, keyed by name; made empty on first read when none.
    const clsGroupsPtr& Groups();

    bool DirtyUnitsFlag() const { return dirty_; }
    void setDirtyUnitsFlag(bool value) { dirty_ = value; }

    const QString& FileName() const { return fileName_; }
    void setFileName(const QString& value) { fileName_ = value; }

    // Reads the file named by FileName into HardwareList and Groups, in one pass over the
    // file. Raises vb::VbError 1501 with the description of the first fault; then both lists
    // are unchanged. A document element other than TalunData (in any case) changes nothing
    // and raises nothing.
    void GetHardwareList();

    // The addresses of the units whose stored password did not decode under this user's key
    // at the last read. Their entries hold an empty password; the stored text is written back
    // unchanged until a new password is set for the unit.
    const QStringList& UnreadablePasswords() const { return unreadablePasswords_; }

    // True when the file at path is not the one this store last read or wrote there: another
    // file (device, inode), another size or modification time. False for a path the store has
    // not read or written, and for a file removed since (writing it loses nothing).
    bool FileChangedOnDisk(const QString& path) const;

    // The stored entry itself, or none.
    orvanetalun::clsEntryInfoPtr GetUnitInfo(const QString& ipAddress);

    // One new group entry (EntryType 4) per group, in order, keyed by the group name.
    orvanetalun::clsEntriesPtr GetGroupsList();

    // Writes the file (content UnitsFileCurrent or UnitsFileSample). True on success, which
    // clears DirtyUnitsFlag; on failure the flag and the file at path are left as they were.
    bool SaveUnitsListToFile(const QString& path, int content);

    // Reads the two old comma-separated lists and, when both were read, writes the units list
    // file at unitsListPath. True when all of it succeeded.
    bool ImportOldUnits(const QString& oldUnitsPath, const QString& oldGroupsPath, const QString& unitsListPath);

    // Settles the units list file at start-up. storedPath is the setting Data/UnitsListPath
    // ("*" when none). When it names an existing file, that is the path. Otherwise the path
    // is appDataFolder/Units.xml: a readable units list there is used as it is; one that
    // cannot be read is kept beside as Units.xml.bad; then the file is made by importing the
    // old lists of programFolder when both are there, else (or when the import fails) by
    // writing the sample. Returns the path to use, or an empty text when no file could be
    // made; storing a new path in the setting is the caller's.
    QString SettleUnitsListFile(const QString& storedPath, const QString& appDataFolder, const QString& programFolder);

    // The reason of the last failed save or import, for a debug line.
    const QString& lastError() const { return lastError_; }

    // The cipher of the stored passwords. Without one set, the key is taken from the settings
    // store of the running program (made there at first use).
    void setPasswordCipher(const UnitPasswordCipher& cipher) { cipher_ = cipher; }

private:
    const UnitPasswordCipher& cipher();
    QByteArray BuildUnitsXml();
    QByteArray BuildSampleUnitsXml();
    bool ReadOldUnitsList(const QString& path, orvanetalun::clsEntriesPtr& units);
    void rememberFile(const QString& path);
    // The stored text to write for an entry's password: its kept text while the entry's
    // password is still the empty one it was read with.
    std::optional<QString> storedPassword(const orvanetalun::clsEntryInfo& entry);

    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
    };
    // A password that did not decode: the entry and the text read for it.
    struct KeptPassword {
        orvanetalun::clsEntryInfoPtr entry;
        QString stored;
    };

    orvanetalun::clsEntriesPtr hardwareList_;
    clsGroupsPtr groups_;
    bool dirty_ = false;
    QString fileName_;
    QString lastError_;
    std::optional<UnitPasswordCipher> cipher_;
    QStringList unreadablePasswords_;
    std::unordered_map<const orvanetalun::clsEntryInfo*, KeptPassword> keptPasswords_;
    QString stampPath_;
    std::optional<FileStamp> stamp_;
};

// Reads an old comma-separated groups list ("name,address,address,..." a line). False when
// the file cannot be read or a line is malformed; groups is then left as it was.
bool readOldGroupsList(const QString& path, clsGroupsPtr& groups);

// One new group entry (EntryType 4) per group, in order, keyed by the group name.
orvanetalun::clsEntriesPtr groupEntriesOf(clsGroups& groups);

// The one store of the running program.
extern std::shared_ptr<clsVirudeUnitsManager> UnitsManager;

// Leaves the store to the process's end: it is never released, so that a program that ends does
// no work on each of its units and members; its memory goes with the process, and stays
// reachable until then (a leak checker counts none of it as lost). For a program's last road
// alone: the manager's main window closing, a tool's last step. Callers: frmFTP's close while
// the program ends, bench_units_store_start.
void leaveToTheProcessEnd(std::shared_ptr<clsVirudeUnitsManager> store);
// Lets go of the stores left to the process's end, when the end did not come after all (a window
// refused to close after the explorer had closed). Caller: frmMain's close.
void releaseWhatWasLeft();

// A unit entry as the store keeps it: Path = IPAddress = Key = address, EntryType 1, no Parent.
orvanetalun::clsEntryInfoPtr makeUnitEntry(const QString& address, const QString& name, const QString& userName,
                                           const QString& password);

} // namespace manager
