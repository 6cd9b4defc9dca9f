#pragma once
// The settings tree that stands in for the registry: a per-user and a machine-wide tree of keys
// with text values.
//
// - Key paths join names with "\" ("Software\Orvane\Tessaline\File"); one trailing "\" is
//   ignored, an empty level elsewhere makes the path invalid. Names of keys and values are
//   matched without regard to case; a key or value keeps the case it was first created with.
// - A value has a name and a text, which may be of zero length. The empty name is the key's
//   unnamed default value.
// - Subkeys are listed sorted by name without regard to case, values in order of creation.
// - Only the Software branch is kept. Each Software\<Company>\<App> key and everything below it
//   is one text file (format in RegistryTree.h):
//       per user:     $XDG_CONFIG_HOME/Orvane/<App>.conf for the company Orvane,
//                     $XDG_CONFIG_HOME/Orvane/companies/<Company>/<App>.conf for any other;
//       machine-wide: the same layout below /etc/xdg/Orvane, or below $ORVANE_MACHINE_CONFIG_DIR
//                     when that is set. The machine-wide tree is read-only.
//   File and folder names are looked up without regard to case. The levels above (the root,
//   Software, Software\<Company>) hold subkeys only, no values.
// - Reads need read access only and take no lock. A write locks the folder's ".lock" file
//   (flock), reads the file again inside the lock, and replaces it atomically, so two processes
//   keep each other's values. A file whose owner-write permission is cleared is read-only. A
//   write that fails reports it and leaves the previous file as it was.
#include <QList>
#include <QString>
#include <QStringList>

namespace registry {

enum class Hive { CurrentUser, LocalMachine };

enum class Status {
    Ok,
    NotFound,     // the key or value does not exist
    AccessDenied, // read-only tree, file or folder; a level that cannot hold values
    InvalidName,  // an empty level in a key path
    HasSubkeys,   // a key with subkeys cannot be deleted
    IoError,      // a file or folder could not be read or written
};

// Promise: a held write never replaces a value another process wrote after this one last read
// it, and nothing is held that another file needs (Key::setValueNow writes such a value at once).
//
// While one of these is alive, writes to the per-user tree are held: every read in this
// process sees them at once, and each file they change is written once, when the last one
// ends or flushHeldWrites() runs. That write takes the lock, reads the file again and makes
// the held changes on it in their order, so values another process wrote meanwhile are kept:
// a held change of a value is left out when the file no longer holds what this process saw
// there before it (another program set or deleted it since), and a held change that no
// longer applies (its key deleted meanwhile) is dropped. A change the hold does not keep
// (removing a key, listing a company's programs) writes what is held first. A write that
// fails when the hold ends goes to the log; a caller that holds writes ends the hold with
// flushHeldWrites() and tells the user when it fails. For a start-up that stores many values
// before its window is on the screen. Callers: the studio's and the manager's start-ups.
class HeldWrites {
public:
    HeldWrites();
    ~HeldWrites();
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;
};

// Writes what is held now; holding goes on while a HeldWrites is alive. Ok when every file
// was written, else the first failure.
Status flushHeldWrites();

// A short English text for the status, for logs and messages.
QString statusText(Status status);

// Folders the two trees live in (without a trailing "/").
QString userRoot();
QString machineRoot();

// The file that holds the key (it need not exist); empty for the levels above the files and
// for paths outside the Software branch.
QString filePathFor(Hive hive, const QString& keyPath);

struct NamedValue {
    QString name; // empty: the unnamed default value
    QString data;
};

// An open key. It remembers where the key is; every call reads the tree as the file now
// holds it (a file is parsed again only when it is no longer the same file), so a key
// deleted meanwhile reports NotFound.
class Key {
public:
    Key() = default;

    // Opens an existing key.
    static Status open(Hive hive, const QString& path, Key* key);
    // Opens a key, creating every missing level first.
    static Status create(Hive hive, const QString& path, Key* key);
    // Deletes a key and its values; refused with HasSubkeys when it has subkeys.
    static Status remove(Hive hive, const QString& path);

    bool isOpen() const { return open_; }
    Hive hive() const { return hive_; }
    QString path() const { return levels_.join(u'\\'); }
    void close() { open_ = false; }

    Status value(const QString& name, QString* data) const;
    Status setValue(const QString& name, const QString& data) const;
    // Writes the value (creating the key's missing levels) to its file at once, synced, also
    // while writes are held: for a value that a file written at once depends on.
    Status setValueNow(const QString& name, const QString& data) const;
    Status deleteValue(const QString& name) const;
    Status subkeyNames(QStringList* names) const;
    Status values(QList<NamedValue>* values) const;
    // Deletes the subkey of that name (a relative path may name a deeper key).
    Status deleteSubkey(const QString& name) const;

private:
    Hive hive_ = Hive::CurrentUser;
    QStringList levels_;
    bool open_ = false;
};

} // namespace registry
