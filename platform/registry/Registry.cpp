#include "platform/registry/Registry.h"

#include "platform/fs/AtomicFile.h"
#include "platform/log/Logging.h"
#include "platform/registry/RegistryTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace registry {

using detail::sameName;
using detail::Tree;
using detail::TreeNode;
using detail::TreeValue;

namespace {

const QString kSoftware = QStringLiteral("Software");
const QString kOwnCompany = QStringLiteral("Orvane");
const QString kCompaniesFolder = QStringLiteral("companies");
const QString kFileSuffix = QStringLiteral(".conf");
const QString kLockFile = QStringLiteral(".lock");

// Levels of a key path; false for an empty level.
bool splitPath(const QString& path, QStringList* levels)
{
    levels->clear();
    if (path.isEmpty())
        return true;
    QStringList parts = path.split(u'\\');
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    for (const QString& p : parts)
        if (p.isEmpty())
            return false;
    *levels = parts;
    return true;
}

QString rootOf(Hive hive)
{
    return hive == Hive::CurrentUser ? userRoot() : machineRoot();
}

// The entry of the folder whose decoded name matches without regard to case; an entry of the
// exact name is preferred. Empty when there is none.
QString findEntry(const QString& dir, const QString& name, bool wantFolder)
{
    const QString exact = detail::encodeFileName(name) + (wantFolder ? QString() : kFileSuffix);
    const QFileInfo exactInfo(dir + u'/' + exact);
    if (wantFolder ? exactInfo.isDir() : exactInfo.isFile())
        return exactInfo.filePath();
    const QDir d(dir);
    const auto filter = (wantFolder ? QDir::Dirs : QDir::Files) | QDir::Hidden | QDir::NoDotAndDotDot;
    const QStringList entries = d.entryList(filter, QDir::Name);
    for (QString entry : entries) {
        const QString full = entry;
        if (!wantFolder) {
            if (!entry.endsWith(kFileSuffix))
                continue;
            entry.chop(kFileSuffix.size());
        }
        if (sameName(detail::decodeFileName(entry), name))
            return dir + u'/' + full;
    }
    return {};
}

// Names of the entries of a folder (files of the settings suffix, or folders), decoded.
QStringList listEntries(const QString& dir, bool folders)
{
    QStringList names;
    const auto filter = (folders ? QDir::Dirs : QDir::Files) | QDir::Hidden | QDir::NoDotAndDotDot;
    for (QString entry : QDir(dir).entryList(filter, QDir::Name)) {
        if (!folders) {
            if (!entry.endsWith(kFileSuffix) || entry.size() == kFileSuffix.size())
                continue;
            entry.chop(kFileSuffix.size());
        }
        const QString name = detail::decodeFileName(entry);
        if (std::none_of(names.begin(), names.end(), [&](const QString& n) { return sameName(n, name); }))
            names.append(name);
    }
    return names;
}

void sortNames(QStringList* names)
{
    std::stable_sort(names->begin(), names->end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

// Where a key of the Software branch lives.
struct Place {
    QString companyDir; // levels >= 2
    QString file;       // levels >= 3: the file found, or the one to create
    QStringList inner;  // levels below Software\<Company>\<App>
};

QString companyDir(Hive hive, const QString& company)
{
    QString root = rootOf(hive);
    if (sameName(company, kOwnCompany))
        return root;
    const QString base = root + u'/' + kCompaniesFolder;
    const QString found = findEntry(base, company, true);
    return found.isEmpty() ? base + u'/' + detail::encodeFileName(company) : found;
}

Place placeOf(Hive hive, const QStringList& levels)
{
    Place p;
    if (levels.size() >= 2)
        p.companyDir = companyDir(hive, levels[1]);
    if (levels.size() >= 3) {
        p.file = findEntry(p.companyDir, levels[2], false);
        if (p.file.isEmpty())
            p.file = p.companyDir + u'/' + detail::encodeFileName(levels[2]) + kFileSuffix;
        p.inner = levels.mid(3);
    }
    return p;
}

bool inSoftware(const QStringList& levels)
{
    return levels.isEmpty() || sameName(levels[0], kSoftware);
}

void setIn(TreeNode& node, const QString& name, const QString& data, bool* changed)
{
    if (TreeValue* v = node.value(name)) {
        *changed = v->data != data;
        v->data = data;
    } else {
        node.values.append({name, data});
        *changed = true;
    }
}

// The parsed tree of a file read before, kept while the file is still the
// same one: same device, inode, size, and modification and change times.
// Programs read their settings far more often than anything writes them, and
// every write here puts a new file in place.
struct CachedTree {
    struct stat identity {};
    std::shared_ptr<const Tree> tree;
};

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
           && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::mutex treeCacheMutex;
QHash<QString, CachedTree> treeCache;

Status readTree(const QString& file, Tree* tree);
Status readFileTree(const QString& file, std::shared_ptr<const Tree>* tree);
Status readSharedTree(const QString& file, std::shared_ptr<const Tree>* tree);

// A file this program writes or removes is read afresh next time, whatever
// its new identity.
void forgetTree(const QString& file)
{
    const std::lock_guard<std::mutex> guard(treeCacheMutex);
    treeCache.remove(file);
}

// The tree of the file on the disk, parsed once for as long as the file stays the same.
Status readFileTree(const QString& file, std::shared_ptr<const Tree>* tree)
{
    struct stat before {};
    const bool known = ::stat(QFile::encodeName(file).constData(), &before) == 0 && S_ISREG(before.st_mode);
    if (known) {
        const std::lock_guard<std::mutex> guard(treeCacheMutex);
        const auto it = treeCache.constFind(file);
        if (it != treeCache.constEnd() && sameFile(it->identity, before)) {
            *tree = it->tree;
            return Status::Ok;
        }
    }
    auto fresh = std::make_shared<Tree>();
    const Status s = readTree(file, fresh.get());
    if (s != Status::Ok)
        return s;
    *tree = fresh;
    // Kept only when the file did not change while it was read.
    struct stat after {};
    const std::lock_guard<std::mutex> guard(treeCacheMutex);
    if (known && ::stat(QFile::encodeName(file).constData(), &after) == 0 && sameFile(before, after))
        treeCache.insert(file, CachedTree{before, std::move(fresh)});
    else
        treeCache.remove(file);
    return Status::Ok;
}

Status readTree(const QString& file, Tree* tree)
{
    QFile f(file);
    if (!f.exists())
        return Status::NotFound;
    if (!f.open(QIODevice::ReadOnly))
        return f.error() == QFileDevice::PermissionsError ? Status::AccessDenied : Status::IoError;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return Status::IoError;
    *tree = Tree::parse(bytes);
    return Status::Ok;
}

bool isReadOnlyFile(const QString& file)
{
    const QFileInfo info(file);
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

// Creates a folder with every missing level; a new root folder is private to the user.
bool makeFolder(const QString& dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    const QString root = userRoot();
    const bool newRoot = !QFileInfo(root).exists();
    if (!QDir().mkpath(dir))
        return false;
    if (newRoot)
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

// Exclusive flock on the user tree's lock file for the lifetime of the object.
class WriteLock {
public:
    WriteLock()
    {
        const QString root = userRoot();
        if (!makeFolder(root))
            return;
        const QByteArray path = QFile::encodeName(root + u'/' + kLockFile);
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        int rc;
        do {
            rc = ::flock(fd_, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~WriteLock()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A change to the tree of one file: change(tree, inner, existed, &changed) returns the status
// and whether the tree changed; inner is the key's path below the file's own key.
using Change = std::function<Status(Tree&, const QStringList&, bool, bool*)>;

// A held change of one value carries the value this process saw on the disk before it: when
// the file holds another value by the time the change is written, another process wrote it
// meanwhile and its newer value is kept.
struct ValueSeen {
    QString name;
    std::optional<QString> data; // none: the key or value was missing
};

struct FileChange {
    QStringList inner;
    Change change;
    std::optional<ValueSeen> seen;
};

// The value as the tree holds it; none when the key or the value is missing.
std::optional<QString> valueIn(const Tree* tree, const QStringList& inner, const QString& name)
{
    const TreeNode* node = tree ? tree->find(inner) : nullptr;
    const TreeValue* v = node ? node->value(name) : nullptr;
    return v ? std::optional<QString>(v->data) : std::nullopt;
}

// Has the file's folder entry reach the disk, so that a file just put in place stays.
void syncFolder(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Makes the changes on the file as it now is, under the lock, and writes it when one changed
// it or it is new. With dropFailed a change that fails is left out; without, its status ends
// the write.
Status writeChanges(const Place& place, const std::vector<FileChange>& changes, bool dropFailed)
{
    WriteLock lock;
    if (!lock.held())
        return Status::IoError;
    if (!makeFolder(place.companyDir))
        return Status::IoError;
    Tree tree;
    const bool existed = QFileInfo::exists(place.file);
    if (existed) {
        if (isReadOnlyFile(place.file))
            return Status::AccessDenied;
        // The tree parsed before while the file is still that one (most writes change
        // nothing: a start-up stores again what it has read), else the file read afresh.
        std::shared_ptr<const Tree> current;
        const Status s = readFileTree(place.file, &current);
        if (s != Status::Ok)
            return s;
        tree = current->clone();
    }
    // Decided on the file as it is now, before any change is made on it.
    std::vector<bool> superseded(changes.size(), false);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const FileChange& c = changes[i];
        superseded[i] = c.seen && valueIn(existed ? &tree : nullptr, c.inner, c.seen->name) != c.seen->data;
    }
    bool changed = false;
    bool made = existed; // the tree has a file to go to
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const FileChange& c = changes[i];
        if (superseded[i]) {
            qCDebug(lcPlatformRegistry).noquote()
                << "held setting" << c.seen->name << "not written to" << place.file << ": another program changed it";
            continue;
        }
        bool one = false;
        const Status s = c.change(tree, c.inner, made, &one);
        if (s != Status::Ok) {
            if (dropFailed)
                continue;
            return s;
        }
        changed = changed || one || !made;
        made = true;
    }
    if (!changed)
        return Status::Ok;
    // Settings hold unit passwords: a new file is made owner-only first, and
    // the atomic replace keeps an existing file's mode.
    bool created = false;
    if (!existed) {
        const QByteArray name = QFile::encodeName(place.file);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            created = true;
        }
    }
    forgetTree(place.file);
    if (fs::writeFileAtomically(place.file, tree.serialize())) {
        syncFolder(place.companyDir);
        return Status::Ok;
    }
    if (created)
        QFile::remove(place.file);
    return Status::IoError;
}

// Held writes: the trees of the files changed while writes are held, as reads see them, and
// the changes to make on each file when it is written.
struct HeldFile {
    Place place;
    std::shared_ptr<const Tree> tree;
    std::shared_ptr<const Tree> disk; // the file as this process last read or wrote it; null: none
    std::vector<FileChange> changes;
};

std::mutex heldMutex;
int holders = 0;
std::vector<HeldFile> heldFiles; // in the order first changed

bool holding()
{
    const std::lock_guard<std::mutex> guard(heldMutex);
    return holders > 0;
}

// The held tree of the file, or null when it holds none. Under heldMutex.
HeldFile* heldFile(const QString& file)
{
    const auto it =
        std::find_if(heldFiles.begin(), heldFiles.end(), [&](const HeldFile& h) { return h.place.file == file; });
    return it == heldFiles.end() ? nullptr : &*it;
}

// Makes a change on the held tree of its file, which starts as the file now is. A change of
// the value `name` remembers what the file held of it.
Status holdChange(const Place& place, Change change, const QString* name)
{
    const std::lock_guard<std::mutex> guard(heldMutex);
    HeldFile* held = heldFile(place.file);
    std::shared_ptr<const Tree> base;
    if (held) {
        base = held->tree;
    } else {
        if (!makeFolder(place.companyDir))
            return Status::IoError;
        if (QFileInfo::exists(place.file)) {
            if (isReadOnlyFile(place.file))
                return Status::AccessDenied;
            const Status s = readFileTree(place.file, &base);
            if (s != Status::Ok)
                return s;
        }
    }
    Tree tree = base ? base->clone() : Tree();
    bool changed = false;
    const Status s = change(tree, place.inner, base != nullptr, &changed);
    if (s != Status::Ok)
        return s;
    if (base && !changed)
        return Status::Ok;
    if (!held)
        held = &heldFiles.emplace_back(HeldFile{place, nullptr, base, {}});
    // A new tree: a reader may still hold the one before.
    held->tree = std::make_shared<const Tree>(std::move(tree));
    std::optional<ValueSeen> seen;
    if (name)
        seen = ValueSeen{*name, valueIn(held->disk.get(), place.inner, *name)};
    held->changes.push_back({place.inner, std::move(change), std::move(seen)});
    return Status::Ok;
}

// Changes the file of a key of the user tree: at once under the lock, or on its held tree.
// A new file is written even when the change leaves it empty. `name`: the value it changes.
Status changeFile(const QStringList& levels, Change change, const QString* name = nullptr)
{
    const Place place = placeOf(Hive::CurrentUser, levels);
    if (holding())
        return holdChange(place, std::move(change), name);
    return writeChanges(place, {{place.inner, std::move(change), std::nullopt}}, false);
}

// Makes the change on the file at once, held or not; a held tree of the file gets it too,
// as does what this process knows the file holds.
Status changeFileNow(const QStringList& levels, const Change& change)
{
    const Place place = placeOf(Hive::CurrentUser, levels);
    const Status s = writeChanges(place, {{place.inner, change, std::nullopt}}, false);
    if (s != Status::Ok)
        return s;
    const std::lock_guard<std::mutex> guard(heldMutex);
    HeldFile* held = heldFile(place.file);
    if (!held)
        return Status::Ok;
    const auto applied = [&](const std::shared_ptr<const Tree>& from) {
        Tree tree = from ? from->clone() : Tree();
        bool changed = false;
        change(tree, place.inner, true, &changed);
        return std::make_shared<const Tree>(std::move(tree));
    };
    held->tree = applied(held->tree);
    held->disk = applied(held->disk);
    return Status::Ok;
}

// The tree of the file as this process sees it: held, or on the disk.
Status readSharedTree(const QString& file, std::shared_ptr<const Tree>* tree)
{
    {
        const std::lock_guard<std::mutex> guard(heldMutex);
        if (const HeldFile* held = heldFile(file)) {
            *tree = held->tree;
            return Status::Ok;
        }
    }
    return readFileTree(file, tree);
}

// Writes every held file, in the order first changed; the first failure.
Status writeHeldFiles()
{
    std::vector<HeldFile> files;
    {
        const std::lock_guard<std::mutex> guard(heldMutex);
        files.swap(heldFiles);
    }
    Status result = Status::Ok;
    for (const HeldFile& held : files) {
        const Status s = writeChanges(held.place, held.changes, true);
        if (s == Status::Ok)
            continue;
        qCDebug(lcPlatformRegistry).noquote()
            << "held settings not written to" << held.place.file << ":" << statusText(s);
        if (result == Status::Ok)
            result = s;
    }
    return result;
}

// Reads the node of a key of depth >= 3; tree keeps it alive.
Status readNode(Hive hive, const QStringList& levels, std::shared_ptr<const Tree>* tree, const TreeNode** node)
{
    const Place place = placeOf(hive, levels);
    const Status s = readSharedTree(place.file, tree);
    if (s != Status::Ok)
        return s;
    *node = (*tree)->find(place.inner);
    return *node ? Status::Ok : Status::NotFound;
}

Status keyExists(Hive hive, const QStringList& levels)
{
    if (!inSoftware(levels))
        return Status::NotFound;
    if (levels.size() <= 1)
        return Status::Ok;
    if (levels.size() == 2)
        return QFileInfo(placeOf(hive, levels).companyDir).isDir() ? Status::Ok : Status::NotFound;
    std::shared_ptr<const Tree> tree;
    const TreeNode* node = nullptr;
    return readNode(hive, levels, &tree, &node);
}

Status removeKey(Hive hive, const QStringList& levels)
{
    if (hive != Hive::CurrentUser || levels.size() < 3 || !inSoftware(levels))
        return inSoftware(levels) ? Status::AccessDenied : Status::NotFound;
    // A removal works on the file itself.
    writeHeldFiles();
    if (levels.size() == 3) {
        WriteLock lock;
        if (!lock.held())
            return Status::IoError;
        const Place place = placeOf(hive, levels);
        Tree tree;
        const Status s = readTree(place.file, &tree);
        if (s != Status::Ok)
            return s;
        if (!tree.root().children.empty())
            return Status::HasSubkeys;
        if (isReadOnlyFile(place.file))
            return Status::AccessDenied;
        forgetTree(place.file);
        return QFile::remove(place.file) ? Status::Ok : Status::IoError;
    }
    if (!QFileInfo::exists(placeOf(hive, levels).file))
        return Status::NotFound;
    return changeFile(levels, [](Tree& tree, const QStringList& inner, bool existed, bool* changed) {
        if (!existed)
            return Status::NotFound;
        TreeNode* node = tree.find(inner);
        if (!node)
            return Status::NotFound;
        if (!node->children.empty())
            return Status::HasSubkeys;
        tree.find(inner.mid(0, inner.size() - 1))->removeChild(inner.last());
        *changed = true;
        return Status::Ok;
    });
}

} // namespace

HeldWrites::HeldWrites()
{
    const std::lock_guard<std::mutex> guard(heldMutex);
    ++holders;
}

HeldWrites::~HeldWrites()
{
    {
        const std::lock_guard<std::mutex> guard(heldMutex);
        if (--holders > 0)
            return;
    }
    writeHeldFiles();
}

Status flushHeldWrites()
{
    return writeHeldFiles();
}

QString statusText(Status status)
{
    switch (status) {
    case Status::Ok: return QStringLiteral("The operation completed successfully");
    case Status::NotFound: return QStringLiteral("The settings key or value does not exist");
    case Status::AccessDenied: return QStringLiteral("The settings cannot be changed here");
    case Status::InvalidName: return QStringLiteral("The settings key name is not valid");
    case Status::HasSubkeys: return QStringLiteral("The settings key has subkeys");
    case Status::IoError: return QStringLiteral("The settings file could not be read or written");
    }
    return {};
}

QString userRoot()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/Orvane");
}

QString machineRoot()
{
    QString root = qEnvironmentVariable("ORVANE_MACHINE_CONFIG_DIR");
    if (root.isEmpty())
        root = QStringLiteral("/etc/xdg/Orvane");
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    return root;
}

QString filePathFor(Hive hive, const QString& keyPath)
{
    QStringList levels;
    if (!splitPath(keyPath, &levels) || levels.size() < 3 || !inSoftware(levels))
        return {};
    return placeOf(hive, levels).file;
}

Status Key::open(Hive hive, const QString& path, Key* key)
{
    key->close();
    QStringList levels;
    if (!splitPath(path, &levels))
        return Status::InvalidName;
    const Status s = keyExists(hive, levels);
    if (s == Status::Ok) {
        key->hive_ = hive;
        key->levels_ = levels;
        key->open_ = true;
    }
    return s;
}

Status Key::create(Hive hive, const QString& path, Key* key)
{
    key->close();
    QStringList levels;
    if (!splitPath(path, &levels))
        return Status::InvalidName;
    if (hive != Hive::CurrentUser || !inSoftware(levels)) {
        const Status s = open(hive, path, key);
        return s == Status::NotFound ? Status::AccessDenied : s;
    }
    Status s = Status::Ok;
    if (levels.size() == 2)
        s = makeFolder(placeOf(hive, levels).companyDir) ? Status::Ok : Status::IoError;
    else if (levels.size() >= 3)
        s = changeFile(levels, [](Tree& tree, const QStringList& inner, bool, bool* changed) {
            tree.make(inner, changed);
            return Status::Ok;
        });
    if (s == Status::Ok) {
        key->hive_ = hive;
        key->levels_ = levels;
        key->open_ = true;
    }
    return s;
}

Status Key::remove(Hive hive, const QString& path)
{
    QStringList levels;
    if (!splitPath(path, &levels))
        return Status::InvalidName;
    return removeKey(hive, levels);
}

Status Key::value(const QString& name, QString* data) const
{
    if (!open_)
        return Status::NotFound;
    if (levels_.size() < 3)
        return Status::NotFound; // the levels above the files hold no values
    std::shared_ptr<const Tree> tree;
    const TreeNode* node = nullptr;
    const Status s = readNode(hive_, levels_, &tree, &node);
    if (s != Status::Ok)
        return s;
    const TreeValue* v = node->value(name);
    if (!v)
        return Status::NotFound;
    *data = v->data;
    return Status::Ok;
}

Status Key::setValue(const QString& name, const QString& data) const
{
    if (!open_)
        return Status::NotFound;
    if (hive_ != Hive::CurrentUser || levels_.size() < 3)
        return Status::AccessDenied;
    return changeFile(
        levels_,
        [name, data](Tree& tree, const QStringList& inner, bool existed, bool* changed) {
            TreeNode* node = tree.find(inner);
            if (!existed || !node)
                return Status::NotFound; // deleted since it was opened
            setIn(*node, name, data, changed);
            return Status::Ok;
        },
        &name);
}

Status Key::setValueNow(const QString& name, const QString& data) const
{
    if (!open_)
        return Status::NotFound;
    if (hive_ != Hive::CurrentUser || levels_.size() < 3)
        return Status::AccessDenied;
    return changeFileNow(levels_, [name, data](Tree& tree, const QStringList& inner, bool, bool* changed) {
        bool made = false;
        setIn(*tree.make(inner, &made), name, data, changed);
        *changed = *changed || made;
        return Status::Ok;
    });
}

Status Key::deleteValue(const QString& name) const
{
    if (!open_)
        return Status::NotFound;
    if (hive_ != Hive::CurrentUser)
        return Status::AccessDenied;
    if (levels_.size() < 3)
        return Status::NotFound;
    return changeFile(
        levels_,
        [name](Tree& tree, const QStringList& inner, bool existed, bool* changed) {
            TreeNode* node = existed ? tree.find(inner) : nullptr;
            if (!node)
                return Status::NotFound;
            const auto it = std::find_if(node->values.begin(), node->values.end(),
                                         [&](const TreeValue& v) { return sameName(v.name, name); });
            if (it == node->values.end())
                return Status::NotFound;
            node->values.erase(it);
            *changed = true;
            return Status::Ok;
        },
        &name);
}

Status Key::subkeyNames(QStringList* names) const
{
    names->clear();
    if (!open_)
        return Status::NotFound;
    const Status s = keyExists(hive_, levels_);
    if (s != Status::Ok)
        return s;
    if (levels_.isEmpty()) {
        *names = QStringList{kSoftware};
    } else if (levels_.size() == 1) {
        if (QFileInfo(rootOf(hive_)).isDir())
            names->append(kOwnCompany);
        for (const QString& c : listEntries(rootOf(hive_) + u'/' + kCompaniesFolder, true))
            if (!sameName(c, kOwnCompany))
                names->append(c);
        sortNames(names);
    } else if (levels_.size() == 2) {
        // The programs are the files on the disk.
        if (hive_ == Hive::CurrentUser)
            writeHeldFiles();
        *names = listEntries(placeOf(hive_, levels_).companyDir, false);
        sortNames(names);
    } else {
        std::shared_ptr<const Tree> tree;
        const TreeNode* node = nullptr;
        const Status r = readNode(hive_, levels_, &tree, &node);
        if (r != Status::Ok)
            return r;
        for (const auto& c : node->children)
            names->append(c->name);
    }
    return Status::Ok;
}

Status Key::values(QList<NamedValue>* values) const
{
    values->clear();
    if (!open_)
        return Status::NotFound;
    if (levels_.size() < 3)
        return keyExists(hive_, levels_);
    std::shared_ptr<const Tree> tree;
    const TreeNode* node = nullptr;
    const Status s = readNode(hive_, levels_, &tree, &node);
    if (s != Status::Ok)
        return s;
    for (const TreeValue& v : node->values)
        values->append({v.name, v.data});
    return Status::Ok;
}

Status Key::deleteSubkey(const QString& name) const
{
    if (!open_)
        return Status::NotFound;
    QStringList sub;
    if (name.isEmpty() || !splitPath(name, &sub))
        return Status::InvalidName;
    return removeKey(hive_, levels_ + sub);
}

} // namespace registry
