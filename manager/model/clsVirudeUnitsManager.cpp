#include "manager/model/clsVirudeUnitsManager.h"

#include "library/DefaultUnitLogin.h"
#include "library/clsOrvansRegistry.h"
#include "manager/model/ManagerLogging.h"
#include "platform/Sanitizers.h"
#include "platform/charset/Charset.h"
#include "platform/charset/TextsInOneBlock.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/BoundedRead.h"
#include "platform/gdi/LargePages.h"
#include "platform/vb/VbError.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if ORVANE_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <vector>

namespace manager {

using orvanetalun::clsEntries;
using orvanetalun::clsEntriesPtr;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;
using orvanetalun::eEntryType;

std::shared_ptr<clsVirudeUnitsManager> UnitsManager;

namespace {

const QString kSource = QStringLiteral("clsVirudeUnitsManager");

QString kindName(xml::NodeKind kind)
{
    switch (kind) {
    case xml::NodeKind::Comment: return QStringLiteral("a comment");
    case xml::NodeKind::Text: return QStringLiteral("text");
    case xml::NodeKind::CData: return QStringLiteral("a CDATA section");
    case xml::NodeKind::ProcessingInstruction: return QStringLiteral("a processing instruction");
    default: return QStringLiteral("a node");
    }
}

bool isBlank(QByteArrayView text)
{
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

// A name upper-cased equals an upper-case ASCII word.
bool upperIs(QByteArrayView name, QByteArrayView word)
{
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromUtf8(name).toUpper() == QLatin1String(word);
    return name.size() == word.size() && qstrnicmp(name.data(), name.size(), word.data(), word.size()) == 0;
}

QByteArray qualifiedName(const xml::StreamHandler::Name& name)
{
    return name.prefix.isEmpty() ? name.localName.toByteArray()
                                 : name.prefix.toByteArray() + ':' + name.localName.toByteArray();
}

// qualifiedName into a buffer the reader keeps, so that its room is reused from element to element.
void setQualifiedName(QByteArray& out, const xml::StreamHandler::Name& name)
{
    out.resize(0);
    if (!name.prefix.isEmpty())
        out.append(name.prefix).append(':');
    out.append(name.localName);
}

// UTF-8 text as a string: ASCII is widened as it stands, anything else decoded.
QString textOf(QByteArrayView utf8)
{
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromUtf8(utf8);
    return QString::fromLatin1(utf8);
}

// The string value of one element (its text and that of every element inside it), built as
// the text arrives. Text of blanks alone that stands beside an element is no part of it.
// The pieces are kept one after another in one buffer, used again for the next element. When
// the text handed in stays where it is until the element's end (setStable), a value of one
// text piece alone, as most are, is read where it stands and never copied.
class ElementText {
public:
    void setStable(bool stable)
    {
        if (!stable)
            spill(); // what was read where it stood is copied before it may go
        stable_ = stable;
    }
    void begin()
    {
        if (!bytes_.isEmpty())
            bytes_.resize(0);
        view_ = {};
        nodeFrom_ = 0;
        pieces_.clear();
        open_.resize(1);
        open_[0] = 0;
        withElements_.resize(1);
        withElements_[0] = false;
    }
    void text(QByteArrayView piece)
    {
        if (piece.isEmpty())
            return;
        // Blanks after an element inside this one do not count: they go the way that judges them.
        if (stable_ && !view_.data() && bytes_.isEmpty() && pieces_.empty() && !withElements_[size_t(open_.back())]) {
            view_ = piece;
            return;
        }
        spill();
        bytes_.append(piece);
    }
    void cdata(QByteArrayView piece)
    {
        spill();
        flush();
        pieces_.push_back({bytes_.size(), piece.size(), -1});
        bytes_.append(piece);
        nodeFrom_ = bytes_.size();
    }
    void startElement()
    {
        spill();
        flush();
        withElements_[size_t(open_.back())] = true;
        open_.push_back(int(withElements_.size()));
        withElements_.push_back(false);
    }
    void endElement()
    {
        spill();
        flush();
        open_.pop_back();
    }
    void other()
    {
        spill();
        flush();
    }
    // The value's bytes when it is one piece of text that counts, not empty; else nothing.
    std::optional<QByteArrayView> onePiece()
    {
        if (view_.data())
            return view_; // one text node alone, which counts and is not empty
        flush();
        if (pieces_.size() != 1 || !counts(pieces_[0]) || pieces_[0].size == 0)
            return std::nullopt;
        return QByteArrayView(bytes_.constData() + pieces_[0].from, pieces_[0].size);
    }
    // value() into out, whose room serves again when the value is ASCII text of one piece.
    void valueInto(QString& out)
    {
        QByteArrayView one = view_;
        if (!one.data()) {
            flush();
            if (pieces_.size() == 1 && counts(pieces_[0]))
                one = QByteArrayView(bytes_.constData() + pieces_[0].from, pieces_[0].size);
        }
        const QLatin1StringView ascii(one.data(), one.size());
        if (one.isEmpty() || !QtPrivate::isAscii(ascii))
            out = value();
        else
            out = ascii; // into the room out has, while no one else holds it
    }
    QString value()
    {
        if (view_.data())
            return textOf(view_);
        flush();
        const char* const data = bytes_.constData();
        if (pieces_.size() == 1 && counts(pieces_[0]))
            return textOf(QByteArrayView(data + pieces_[0].from, pieces_[0].size));
        QByteArray all;
        for (const Piece& p : pieces_)
            if (counts(p))
                all += QByteArray(data + p.from, p.size);
        return QString::fromUtf8(all);
    }

private:
    struct Piece {
        qsizetype from;
        qsizetype size;
        int owner; // the element whose blanks these are; -1 for text that always counts
    };
    bool counts(const Piece& p) const { return p.owner < 0 || !withElements_[size_t(p.owner)]; }
    // The text read where it stands, into the buffer, before anything else comes.
    void spill()
    {
        if (view_.data()) {
            bytes_.append(view_);
            view_ = {};
        }
    }
    void flush()
    {
        const qsizetype size = bytes_.size() - nodeFrom_;
        if (size == 0)
            return;
        const bool blank = isBlank(QByteArrayView(bytes_.constData() + nodeFrom_, size));
        pieces_.push_back({nodeFrom_, size, blank ? open_.back() : -1});
        nodeFrom_ = bytes_.size();
    }
    bool stable_ = false;
    QByteArrayView view_; // the one text piece so far, where it stands (stable text only)
    QByteArray bytes_;
    qsizetype nodeFrom_ = 0; // where the text node being read starts in bytes_
    std::vector<Piece> pieces_;
    std::vector<int> open_;
    std::vector<unsigned char> withElements_; // by element: it holds an element
};

// The units' entries, made a block at a time: one allocation for many, each entry still a
// shared object of its own, with its own count, that ends (its texts, a decoded password among
// them, let go) when its last holder lets it go; a block's memory goes with its last entry. The
// first block is a small one from the heap; a list longer than that takes blocks of large pages
// (gdi::mapLargeBlock), a few page faults for thousands of entries.
class EntryBlocks {
public:
    EntryBlocks() = default;
    EntryBlocks(const EntryBlocks&) = delete;
    EntryBlocks& operator=(const EntryBlocks&) = delete;
    ~EntryBlocks() { Block::release(block_); }

    clsEntryInfoPtr make()
    {
        const Slot slot = slotOfAnEntry();
        if (!block_ || !block_->fits(slot)) {
            Block* const next = newBlock(!block_ ? kFirstEntries : 0, slot);
            Block::release(std::exchange(block_, next));
        }
        return std::allocate_shared<clsEntryInfo>(SlotAllocator<clsEntryInfo>(block_));
    }

private:
    static constexpr std::size_t kFirstEntries = 512;

    struct Slot {
        std::size_t bytes = 0;
        std::size_t align = 1;
    };

    // Memory carved from the front, given back a slot at a time: it goes when the maker has
    // moved on and every slot is back.
    struct Block {
        std::shared_ptr<std::uint8_t[]> memory;
        std::size_t size = 0;
        std::size_t used = 0;
        std::atomic<std::size_t> holds{1}; // the maker's, and one a slot in use

        bool fits(const Slot& slot) const { return alignUp(used, slot.align) + slot.bytes <= size; }
        void* take(std::size_t bytes, std::size_t align)
        {
            const std::size_t at = alignUp(used, align);
            if (at + bytes > size)
                return nullptr;
            used = at + bytes;
            holds.fetch_add(1, std::memory_order_relaxed);
            return memory.get() + at;
        }
        static void release(Block* block) noexcept
        {
            if (block && block->holds.fetch_sub(1, std::memory_order_acq_rel) == 1)
                delete block;
        }
        static std::size_t alignUp(std::size_t n, std::size_t align) { return (n + align - 1) & ~(align - 1); }
    };

    // The entry and its count in one slot of a block.
    template <class T>
    struct SlotAllocator {
        using value_type = T;
        explicit SlotAllocator(Block* b) noexcept : block(b) {}
        template <class U>
        SlotAllocator(const SlotAllocator<U>& other) noexcept : block(other.block)
        {}
        T* allocate(std::size_t n)
        {
            void* const p = n <= SIZE_MAX / sizeof(T) ? block->take(n * sizeof(T), alignof(T)) : nullptr;
            if (!p)
                throw std::bad_alloc();
            return static_cast<T*>(p);
        }
        void deallocate(T*, std::size_t) noexcept { Block::release(block); }
        template <class U>
        bool operator==(const SlotAllocator<U>& other) const noexcept
        {
            return block == other.block;
        }
        Block* block;
    };

    // What one entry with its count takes, as the library lays them out.
    template <class T>
    struct Measure {
        using value_type = T;
        explicit Measure(Slot* s) noexcept : slot(s) {}
        template <class U>
        Measure(const Measure<U>& other) noexcept : slot(other.slot)
        {}
        T* allocate(std::size_t n)
        {
            *slot = {n * sizeof(T), alignof(T)};
            return std::allocator<T>().allocate(n);
        }
        void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
        template <class U>
        bool operator==(const Measure<U>& other) const noexcept
        {
            return slot == other.slot;
        }
        Slot* slot;
    };
    static Slot slotOfAnEntry()
    {
        static const Slot slot = [] {
            Slot s;
            std::allocate_shared<clsEntryInfo>(Measure<clsEntryInfo>(&s));
            return s;
        }();
        return slot;
    }

    // A block of room entries from the heap, or (room 0) one of large pages.
    static Block* newBlock(std::size_t room, const Slot& slot)
    {
        auto block = std::make_unique<Block>();
        if (room == 0) {
            block->memory = gdi::mapLargeBlock(gdi::kLargePageSize);
            block->size = block->memory ? gdi::kLargePageSize : 0;
#if ORVANE_ADDRESS_SANITIZER
            // Pages of their own, which the leak checker does not look through unless told:
            // their entries hold texts of the heap, also in a store left to the process's end.
            if (block->memory) {
                __lsan_register_root_region(block->memory.get(), block->size);
                block->memory = std::shared_ptr<std::uint8_t[]>(
                    block->memory.get(), [mapped = block->memory, size = block->size](std::uint8_t* p) {
                        __lsan_unregister_root_region(p, size);
                    });
            }
#endif
        }
        static_assert(alignof(clsEntryInfo) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        if (!block->memory) {
            block->size = (room ? room : kFirstEntries) * Block::alignUp(slot.bytes, slot.align);
            block->memory.reset(new std::uint8_t[block->size]);
        }
        return block.release();
    }

    Block* block_ = nullptr;
};

// Where a scan of the file stands, for a reader that sizes its lists from what it has read.
struct ScanPlace {
    const char* at = nullptr;
    const char* end = nullptr;
};

// Units.xml in one pass. The first element named Units (anywhere, with this case and no
// namespace) is the units part, the first named Groups the groups part; the two are read
// side by side, so one may even stand inside the other.
class UnitsListReader : public xml::StreamHandler {
public:
    using CipherOf = std::function<const UnitPasswordCipher&()>;
    explicit UnitsListReader(CipherOf cipher) : cipher_(std::move(cipher)) {}

    bool isUnitsList = false;
    // The most units the file can hold.
    int32_t mostUnits = 0;
    // Where the scan stands, when the reader is told.
    const ScanPlace* place = nullptr;
    int errorNumber = 0;
    QString error;
    clsEntriesPtr units;
    clsGroupsPtr groups;
    // Units whose stored password did not decode, with the text read.
    std::vector<std::pair<clsEntryInfoPtr, QString>> undecoded;

    // The text the reader is handed stays where it is until the whole read ends (the plain
    // scan's views into the file): one piece alone is then read where it stands.
    void setTextStays(bool stays)
    {
        fieldText_.setStable(stays);
        memberText_.setStable(stays);
    }

    bool startElement(const Name& name, const QList<Attribute>& attributes) override
    {
        if (depth_++ == 0) {
            QByteArrayView local = name.localName;
            QByteArray full;
            if (!name.prefix.isEmpty() && !name.inNamespace) { // an undeclared prefix stays part of the name
                full = qualifiedName(name);
                local = full;
            }
            isUnitsList = upperIs(local, "TALUNDATA");
            return true;
        }
        if (!isUnitsList)
            return true;
        return unitsStart(name) && groupsStart(name, attributes);
    }

    bool endElement() override
    {
        --depth_;
        if (!isUnitsList)
            return true;
        return unitsEnd() && groupsEnd();
    }

    bool characters(QByteArrayView text, xml::NodeKind kind) override
    {
        if (!isUnitsList)
            return true;
        return unitsText(text, kind) && groupsText(text, kind);
    }

    bool otherNode(xml::NodeKind kind) override
    {
        if (!isUnitsList)
            return true;
        return unitsText({}, kind) && groupsText({}, kind);
    }

private:
    enum class Part { Waiting, Open, Done };

    enum class Field { IP, Name, UserName, Password, Other };

    // The field a unit's child element holds, by its name upper-cased (upperIs, the name
    // scanned once).
    static Field fieldOf(QByteArrayView name)
    {
        // the names as the store writes them, first
        const auto written = [name](QByteArrayView word) {
            return std::memcmp(name.data(), word.data(), size_t(word.size())) == 0;
        };
        switch (name.size()) {
        case 2:
            if (written("IP"))
                return Field::IP;
            break;
        case 4:
            if (written("Name"))
                return Field::Name;
            break;
        case 8:
            if (written("UserName"))
                return Field::UserName;
            if (written("Password"))
                return Field::Password;
            break;
        default: break;
        }
        for (const char c : name) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                const QString upper = QString::fromUtf8(name).toUpper();
                return upper == QLatin1String("IP")         ? Field::IP
                       : upper == QLatin1String("NAME")     ? Field::Name
                       : upper == QLatin1String("USERNAME") ? Field::UserName
                       : upper == QLatin1String("PASSWORD") ? Field::Password
                                                            : Field::Other;
            }
        }
        const auto is = [name](QByteArrayView word) {
            return name.size() == word.size() && qstrnicmp(name.data(), name.size(), word.data(), word.size()) == 0;
        };
        return is("IP")         ? Field::IP
               : is("NAME")     ? Field::Name
               : is("USERNAME") ? Field::UserName
               : is("PASSWORD") ? Field::Password
                                : Field::Other;
    }

    static bool isPartName(const Name& name, QByteArrayView word)
    {
        return name.prefix.isEmpty() && !name.inNamespace && name.localName == word;
    }

    bool fail(int number, const QString& description)
    {
        errorNumber = number;
        error = description;
        return false;
    }

    // Text or another node where only elements may stand (blanks pass).
    bool structural(QByteArrayView text, xml::NodeKind kind, const QByteArray& parent, int number)
    {
        if (kind == xml::NodeKind::Text && isBlank(text))
            return true;
        return fail(number, QStringLiteral("The %1 element holds %2, which is not an element")
                                .arg(QString::fromUtf8(parent), kindName(kind)));
    }

    static void feed(ElementText& value, QByteArrayView text, xml::NodeKind kind)
    {
        if (kind == xml::NodeKind::Text)
            value.text(text);
        else if (kind == xml::NodeKind::CData)
            value.cdata(text);
        else
            value.other();
    }

    // ---- ReadUnits: depth counts from the Units element (0) down ----

    bool unitsStart(const Name& name)
    {
        if (unitsPart_ == Part::Waiting) {
            if (isPartName(name, "Units")) {
                unitsPart_ = Part::Open;
                unitsDepth_ = 0;
                units = std::make_shared<clsEntries>();
                unitsFrom_ = place ? place->at : nullptr;
            }
            return true;
        }
        if (unitsPart_ != Part::Open)
            return true;
        ++unitsDepth_;
        if (unitsDepth_ == 1) {
            if (name.prefix.isEmpty() && name.localName.size() == 4
                && std::memcmp(name.localName.data(), "Unit", 4) == 0) {
                if (unitName_ != "Unit")
                    unitName_ = "Unit";
                inUnit_ = true;
            } else {
                setQualifiedName(unitName_, name);
                inUnit_ = upperIs(unitName_, "UNIT");
            }
            if (inUnit_) {
                unit_ = entries_.make();
                password_ = PasswordField::None;
                haveAddress_ = haveName_ = false;
            }
        } else if (unitsDepth_ == 2 && inUnit_) {
            if (name.prefix.isEmpty()) {
                field_ = fieldOf(name.localName);
            } else {
                setQualifiedName(fieldName_, name);
                field_ = fieldOf(fieldName_);
            }
            fieldText_.begin();
        } else if (unitsDepth_ > 2 && inUnit_) {
            fieldText_.startElement();
        }
        return true;
    }

    bool unitsText(QByteArrayView text, xml::NodeKind kind)
    {
        if (unitsPart_ != Part::Open)
            return true;
        if (unitsDepth_ == 0)
            return structural(text, kind, "Units", ErrUnitsPart);
        if (!inUnit_)
            return true;
        if (unitsDepth_ == 1)
            return structural(text, kind, unitName_, ErrUnitsPart);
        feed(fieldText_, text, kind);
        return true;
    }

    bool unitsEnd()
    {
        if (unitsPart_ != Part::Open)
            return true;
        if (unitsDepth_ == 0) {
            unitsPart_ = Part::Done;
            return true;
        }
        const int depth = unitsDepth_--;
        if (!inUnit_)
            return true;
        if (depth > 2) {
            fieldText_.endElement();
        } else if (depth == 2) {
            endField();
        } else if (depth == 1) {
            inUnit_ = false;
            return endUnit();
        }
        return true;
    }

    void endField()
    {
        switch (field_) {
        case Field::IP:
            fieldText_.valueInto(address_);
            haveAddress_ = true;
            units->Prefetch(address_); // its slot comes while the other fields are read
            break;
        case Field::Name:
            fieldText_.valueInto(name_);
            haveName_ = true;
            break;
        case Field::UserName: unit_->setUserName(userNameValue()); break;
        case Field::Password:
            if (const auto bytes = fieldText_.onePiece()) {
                passwordUtf8_.resize(0);
                passwordUtf8_.append(*bytes);
                password_ = PasswordField::Utf8;
            } else {
                passwordText_ = fieldText_.value();
                password_ = PasswordField::Text;
            }
            break;
        case Field::Other: break;
        }
    }

    // The user name field's text. Units mostly share one user name: a text the same as the
    // last one read is that text again, not a copy.
    QString userNameValue()
    {
        const auto bytes = fieldText_.onePiece();
        if (bytes && haveUserName_ && *bytes == QByteArrayView(userNameUtf8_))
            return userName_;
        QString value = fieldText_.value();
        haveUserName_ = bool(bytes);
        if (bytes) {
            userNameUtf8_.resize(0);
            userNameUtf8_.append(*bytes);
            userName_ = value;
        }
        return value;
    }

    // The password the unit's field gives: none (the entry keeps its own), the plain text, or
    // empty for a protected one that does not decode (kept in undecoded).
    std::optional<QString> passwordOfTheUnit()
    {
        if (password_ == PasswordField::Utf8
            && QByteArrayView(passwordUtf8_).startsWith(UnitPasswordCipher::kProtectedPrefixUtf8)) {
            // the protected form, decoded from its bytes; its text is made only when it is kept
            if (auto plain = cipher_().unprotect(QByteArrayView(passwordUtf8_)))
                return plain;
            undecoded.emplace_back(unit_, QString::fromUtf8(QByteArrayView(passwordUtf8_)));
            return QString();
        }
        if (password_ == PasswordField::None)
            return std::nullopt;
        const QString text =
            password_ == PasswordField::Utf8 ? QString::fromUtf8(QByteArrayView(passwordUtf8_)) : passwordText_;
        if (!UnitPasswordCipher::isProtected(text))
            return text;
        if (auto plain = cipher_().unprotect(text))
            return plain;
        undecoded.emplace_back(unit_, text);
        return QString();
    }

    bool endUnit()
    {
        // The address (also the unit's path and key), name and password read, in one block of
        // the heap; an empty one as it was read.
        const std::optional<QString> password = passwordOfTheUnit();
        const auto texts = charset::textsInOneBlock<3>({haveAddress_ ? QStringView(address_) : QStringView(),
                                                        haveName_ ? QStringView(name_) : QStringView(),
                                                        password ? QStringView(*password) : QStringView()});
        if (haveAddress_) {
            const QString& address = address_.isEmpty() ? address_ : texts[0];
            unit_->setIPAddress(address);
            unit_->setPath(address);
            unit_->setKey(address);
        }
        if (haveName_)
            unit_->setEntryText(name_.isEmpty() ? name_ : texts[1]);
        if (password)
            unit_->setPassword(password->isEmpty() ? *password : texts[2]);
        unit_->setEntryType(eEntryType::tHardware);
        unit_->setParent({});
        const QString& key = unit_->Key();
        if (!units->TryAdd(unit_, key))
            return fail(ErrUnitsPart, QStringLiteral("The IP address %1 is listed for two units").arg(key));
        if (units->Count() == kUnitsMeasured && unitsFrom_ && place->at > unitsFrom_) {
            // The room for the rest, once, at the rate of the units read so far: over by
            // no more than the groups' share of the file.
            const qint64 read = place->at - unitsFrom_;
            const qint64 more = qint64(kUnitsMeasured) * (place->end - place->at) / read;
            units->Reserve(int32_t(std::min<qint64>(kUnitsMeasured + more, mostUnits)));
        }
        return true;
    }

    // ---- ReadGroups: depth counts from the Groups element (0) down ----

    bool groupsStart(const Name& name, const QList<Attribute>& attributes)
    {
        if (groupsPart_ == Part::Waiting) {
            if (isPartName(name, "Groups")) {
                groupsPart_ = Part::Open;
                groupsDepth_ = 0;
                groups = std::make_shared<clsGroups>();
            }
            return true;
        }
        if (groupsPart_ != Part::Open)
            return true;
        ++groupsDepth_;
        if (groupsDepth_ == 1) {
            setQualifiedName(groupName_, name);
            const Attribute* named = nullptr;
            for (const Attribute& a : attributes)
                if (isPartName(a.name, "Name"))
                    named = &a;
            if (!named)
                return fail(ErrGroupsPart,
                            QStringLiteral("A %1 element has no Name attribute").arg(QString::fromUtf8(groupName_)));
            group_ = std::make_shared<clsGroup>();
            group_->setGroupName(QString::fromUtf8(named->value));
            members_.Clear();
        } else if (groupsDepth_ == 2) {
            memberText_.begin();
        } else {
            memberText_.startElement();
        }
        return true;
    }

    bool groupsText(QByteArrayView text, xml::NodeKind kind)
    {
        if (groupsPart_ != Part::Open)
            return true;
        if (groupsDepth_ == 0)
            return structural(text, kind, "Groups", ErrGroupsPart);
        if (groupsDepth_ == 1)
            return structural(text, kind, groupName_, ErrGroupsPart);
        feed(memberText_, text, kind);
        return true;
    }

    bool groupsEnd()
    {
        if (groupsPart_ != Part::Open)
            return true;
        if (groupsDepth_ == 0) {
            groupsPart_ = Part::Done;
            return true;
        }
        const int depth = groupsDepth_--;
        if (depth > 2) {
            memberText_.endElement();
        } else if (depth == 2) {
            members_.TryAdd(memberAddress()); // a repeated member counts once
        } else {
            group_->MembersList().assignTight(members_);
            const QString name = group_->GroupName();
            if (!groups->ItemExists(name))
                groups->Add(group_, name);
            group_.reset();
        }
        return true;
    }

    // A member's address, in a buffer used again for the next: text of ASCII alone (as the
    // store writes it) is widened in place, any other decoded.
    QStringView memberAddress()
    {
        if (const auto bytes = memberText_.onePiece()) {
            const auto ascii = std::find_if(bytes->begin(), bytes->end(), [](char c) { return c & 0x80; });
            if (ascii == bytes->end()) {
                memberAddress_.resize(bytes->size());
                char16_t* out = reinterpret_cast<char16_t*>(memberAddress_.data());
                for (const char c : *bytes)
                    *out++ = char16_t(static_cast<unsigned char>(c));
                return memberAddress_;
            }
        }
        memberAddress_ = memberText_.value();
        return memberAddress_;
    }

    static constexpr int32_t kUnitsMeasured = 256;

    CipherOf cipher_;
    int depth_ = 0;
    EntryBlocks entries_;
    const char* unitsFrom_ = nullptr; // where the units part opened

    Part unitsPart_ = Part::Waiting;
    int unitsDepth_ = 0;
    bool inUnit_ = false;
    QByteArray unitName_;
    QByteArray fieldName_;
    clsEntryInfoPtr unit_;
    Field field_ = Field::Other;
    // The unit's last Password field: none, its bytes (one piece of text) or its text.
    enum class PasswordField { None, Utf8, Text };
    PasswordField password_ = PasswordField::None;
    // The unit's address and name as read, in room used again from unit to unit.
    bool haveAddress_ = false;
    bool haveName_ = false;
    QString address_;
    QString name_;
    QByteArray passwordUtf8_;
    QString passwordText_;
    bool haveUserName_ = false;
    QByteArray userNameUtf8_;
    QString userName_;
    ElementText fieldText_;

    Part groupsPart_ = Part::Waiting;
    int groupsDepth_ = 0;
    QByteArray groupName_;
    clsGroupPtr group_;
    // The open group's members, moved into it at its end in room to their measure.
    clsGroupMembers members_;
    ElementText memberText_;
    QString memberAddress_;
};

// The units list in the form the store writes it, read without the general parser: the
// writer's declaration first, elements named in ASCII letters with at most a Name attribute,
// text of printable ASCII, tabs and line feeds, no references. For such bytes the handler hears
// what xml::readStream tells it of them. Anything else (a comment, a reference, a carriage
// return, a byte past ASCII, a prefix, a tag that does not match, ...) ends the scan with
// NotPlain, wherever it stands: the caller then reads the bytes afresh, with a new handler,
// through the general parser, which gives every error its own text.
class PlainUnitsScan {
public:
    enum Result { Read, Stopped, NotPlain };

    // place, when given, follows the scan: where it stands at each element's end.
    static Result scan(QByteArrayView bytes, xml::StreamHandler& handler, ScanPlace* place = nullptr)
    {
        static const std::array<Kind, 256> kinds = makeKinds();
        static constexpr QByteArrayView kDeclaration = "<?xml version=\"1.0\"?>";
        if (!bytes.startsWith(kDeclaration))
            return NotPlain;
        const char* p = bytes.data() + kDeclaration.size();
        const char* const end = bytes.data() + bytes.size();
        std::vector<QByteArrayView> open;
        const QList<xml::StreamHandler::Attribute> none;
        QList<xml::StreamHandler::Attribute> named(1);
        bool rootDone = false;
        while (p < end) {
            if (*p != '<') {
                const char* const from = p;
                for (;;) {
                    p = skipPlain(p, end);
                    if (p == end || !(kinds[static_cast<unsigned char>(*p)] & Text))
                        break;
                    if (*p == '>' && p - from >= 2 && p[-1] == ']' && p[-2] == ']')
                        return NotPlain; // "]]>", which text may not hold
                    ++p;
                }
                if (p < end && *p != '<')
                    return NotPlain; // a reference, a carriage return, a control byte or one past ASCII
                const QByteArrayView text(from, p - from);
                if (open.empty()) {
                    if (!isBlank(text))
                        return NotPlain;
                } else if (!handler.characters(text, xml::NodeKind::Text)) {
                    return Stopped;
                }
                continue;
            }
            if (++p == end)
                return NotPlain;
            if (*p == '/') {
                // the open element's name (letters alone) and '>', or not the plain form
                if (open.empty())
                    return NotPlain;
                const QByteArrayView name = open.back();
                ++p;
                if (end - p <= name.size() || std::memcmp(p, name.data(), size_t(name.size())) != 0
                    || p[name.size()] != '>')
                    return NotPlain;
                p += name.size() + 1;
                open.pop_back();
                if (place)
                    place->at = p;
                if (!handler.endElement())
                    return Stopped;
                rootDone = open.empty();
                continue;
            }
            const QByteArrayView name = letters(p, end);
            if (name.isEmpty() || p == end)
                return NotPlain;
            if (rootDone)
                return NotPlain; // a second document element
            const QList<xml::StreamHandler::Attribute>* attributes = &none;
            if (*p == ' ') {
                static constexpr QByteArrayView kName = " Name=\"";
                if (!QByteArrayView(p, end - p).startsWith(kName))
                    return NotPlain;
                p += kName.size();
                const char* const from = p;
                while (p < end && (kinds[static_cast<unsigned char>(*p)] & Value))
                    ++p;
                if (p == end || *p != '"')
                    return NotPlain;
                named[0] = {{{}, kName.sliced(1, 4), false}, QByteArrayView(from, p - from)};
                attributes = &named;
                ++p;
            }
            const bool empty = p < end && *p == '/';
            if (empty)
                ++p;
            if (p == end || *p != '>')
                return NotPlain;
            ++p;
            if (place)
                place->at = p;
            if (!handler.startElement({{}, name, false}, *attributes))
                return Stopped;
            if (empty) {
                if (!handler.endElement())
                    return Stopped;
                rootDone = open.empty();
            } else {
                open.push_back(name);
            }
        }
        return rootDone && open.empty() ? Read : NotPlain;
    }

private:
    // What a byte is: in text that reads as it stands (tab, line feed and printable ASCII but
    // for < and &), in an attribute value that does too (the parser makes blanks of tabs and
    // line ends), or in both.
    enum Kind : unsigned char { Other = 0, Text = 1, Value = 2, Both = Text | Value };

    static std::array<Kind, 256> makeKinds()
    {
        std::array<Kind, 256> kinds{};
        for (int c = 0x20; c < 0x80; ++c)
            kinds[size_t(c)] = Both;
        kinds['<'] = kinds['&'] = Other;
        kinds['"'] = Text;
        kinds['\t'] = kinds['\n'] = Text;
        return kinds;
    }
    static QByteArrayView letters(const char*& p, const char* end)
    {
        const char* const from = p;
        while (p < end && static_cast<unsigned char>((*p | 0x20) - 'a') < 26)
            ++p;
        return {from, p - from};
    }
    // The first byte at or after p that text does not take as it stands or that is '>' (which
    // may end "]]>"): past ASCII, below a blank, '<', '&' or '>'; p itself, or near the end,
    // a place before it, when there are few bytes left. Sixteen bytes at a time, then eight.
    static const char* skipPlain(const char* p, const char* end)
    {
#if defined(__SSE2__)
        const __m128i blank = _mm_set1_epi8(0x20);
        const __m128i lt = _mm_set1_epi8('<');
        const __m128i amp = _mm_set1_epi8('&');
        const __m128i gt = _mm_set1_epi8('>');
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // signed: bytes past ASCII are below a blank too
            const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, blank), _mm_cmpeq_epi8(v, lt)),
                                              _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, gt)));
            if (const int mask = _mm_movemask_epi8(stop))
                return p + __builtin_ctz(unsigned(mask));
            p += 16;
        }
#endif
        while (end - p >= 8 && plainEight(p))
            p += 8;
        return p;
    }
    // Eight bytes of text that read as they stand, none of them '>' (which may end "]]>"): no
    // byte past ASCII, below a blank, '<', '&' or '>'.
    static bool plainEight(const char* p)
    {
        constexpr std::uint64_t ones = 0x0101010101010101;
        constexpr std::uint64_t highs = 0x8080808080808080;
        std::uint64_t w = 0;
        std::memcpy(&w, p, sizeof w);
        const auto hasZero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
        const std::uint64_t below = (w - ones * 0x20) & ~w & highs; // a byte below 0x20, with no high byte
        return ((w & highs) | below | hasZero(w ^ (ones * '<')) | hasZero(w ^ (ones * '&')) | hasZero(w ^ (ones * '>')))
               == 0;
    }
};

// The lines of a text file, as views into it: CR LF, CR and LF each end a line; a final line
// break ends the last line and starts none.
std::vector<QStringView> textLines(const QString& text)
{
    std::vector<QStringView> lines;
    const QStringView all(text);
    const qsizetype size = all.size();
    // the next CR and the next LF at or after from; -1 when there is none
    qsizetype cr = all.indexOf(u'\r');
    qsizetype lf = all.indexOf(u'\n');
    qsizetype from = 0;
    while (cr >= 0 || lf >= 0) {
        const qsizetype at = cr < 0 ? lf : lf < 0 ? cr : std::min(cr, lf);
        lines.push_back(all.sliced(from, at - from));
        from = at + (at == cr && lf == at + 1 ? 2 : 1);
        if (cr >= 0 && cr < from)
            cr = all.indexOf(u'\r', from);
        if (lf >= 0 && lf < from)
            lf = all.indexOf(u'\n', from);
    }
    if (from < size)
        lines.push_back(all.sliced(from));
    return lines;
}

// The commas among the kCommaBlock characters from p (those before end): bit i for p[i].
constexpr qsizetype kCommaBlock = 8;
unsigned commasNearTheEnd(const char16_t* p, const char16_t* end)
{
    unsigned mask = 0;
    for (qsizetype i = 0; i < end - p; ++i)
        mask |= unsigned(p[i] == u',') << i;
    return mask;
}
[[gnu::always_inline]] inline unsigned commasAt(const char16_t* p, const char16_t* end)
{
#if defined(__SSE2__)
    if (end - p >= kCommaBlock) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i is = _mm_cmpeq_epi16(v, _mm_set1_epi16(','));
        return unsigned(_mm_movemask_epi8(_mm_packs_epi16(is, _mm_setzero_si128())));
    }
#endif
    return commasNearTheEnd(p, std::min(end, p + kCommaBlock));
}

bool readOldFile(const QString& path, QString* text)
{
    const fs::WholeFile file = fs::readRegularFile(path, xml::Document::MaxFileSize);
    if (!file.ok()) {
        qCDebug(lcManagerModel).noquote() << "Old list:" << path << "cannot be read:" << file.reason;
        return false;
    }
    *text = charset::fromAnsi(file.bytes);
    return true;
}

// Reads the units list at path into reader, made by make: the store's own form by the plain
// scan, any other by the general parser into a reader made afresh. The file is read whole
// first (fs::readRegularFile), never mapped. What xml::readStreamFile returns.
bool readUnitsList(const QString& path, std::optional<UnitsListReader>& reader,
                   const std::function<void(std::optional<UnitsListReader>&)>& make, QString* error)
{
    make(reader);
    const fs::WholeFile file = fs::readRegularFile(path, xml::Document::MaxFileSize);
    if (!file.ok()) {
        if (error)
            *error = xml::fileReadError(path, file);
        return false;
    }
    const QByteArrayView bytes(file.bytes);
    // The fewest bytes a unit takes in the store's form: "<Unit><IP>1.2.3.4</IP></Unit>".
    constexpr qint64 kUnitBytes = 29;
    reader->mostUnits = int32_t(std::min<qint64>(bytes.size() / kUnitBytes, INT32_MAX));
    ScanPlace place{bytes.data(), bytes.data() + bytes.size()};
    reader->place = &place;
    reader->setTextStays(true); // views into bytes, which stay until the reader is made afresh
    const PlainUnitsScan::Result scanned = PlainUnitsScan::scan(bytes, *reader, &place);
    reader->place = nullptr; // the scan's place ends here
    reader->setTextStays(false);
    switch (scanned) {
    case PlainUnitsScan::Read: return true;
    case PlainUnitsScan::Stopped:
        if (error)
            error->clear();
        return false;
    case PlainUnitsScan::NotPlain: break;
    }
    make(reader);
    return xml::readStream(bytes, *reader, error);
}

} // namespace

namespace {

// Never destroyed, and reachable from here to the process's end.
std::vector<std::shared_ptr<clsVirudeUnitsManager>>& leftStores()
{
    static auto* const left = new std::vector<std::shared_ptr<clsVirudeUnitsManager>>;
    return *left;
}

} // namespace

void leaveToTheProcessEnd(std::shared_ptr<clsVirudeUnitsManager> store)
{
    if (store)
        leftStores().push_back(std::move(store));
}

void releaseWhatWasLeft()
{
    leftStores().clear();
}

clsEntryInfoPtr makeUnitEntry(const QString& address, const QString& name, const QString& userName,
                              const QString& password)
{
    auto entry = clsEntryInfo::create();
    entry->setIPAddress(address);
    entry->setPath(address);
    entry->setKey(address);
    entry->setEntryText(name);
    entry->setUserName(userName);
    entry->setPassword(password);
    entry->setEntryType(eEntryType::tHardware);
    return entry;
}

const clsEntriesPtr& clsVirudeUnitsManager::HardwareList()
{
    if (!hardwareList_)
        hardwareList_ = std::make_shared<clsEntries>();
    return hardwareList_;
}

const clsGroupsPtr& clsVirudeUnitsManager::Groups()
{
    if (!groups_)
        groups_ = std::make_shared<clsGroups>();
    return groups_;
}

const UnitPasswordCipher& clsVirudeUnitsManager::cipher()
{
    if (!cipher_) {
        orvanetalun::clsOrvansRegistry settings;
        if (!QCoreApplication::applicationName().isEmpty())
            settings.setAppName(QCoreApplication::applicationName());
        cipher_ = UnitPasswordCipher::fromSettings(settings);
    }
    return *cipher_;
}

void clsVirudeUnitsManager::GetHardwareList()
{
    const QString procedure = kSource + QStringLiteral(".GetHardwareList");
    std::optional<UnitsListReader> made;
    QString error;
    const bool read = readUnitsList(
        fileName_, made,
        [this](std::optional<UnitsListReader>& r) {
            r.emplace([this]() -> const UnitPasswordCipher& { return cipher(); });
        },
        &error);
    UnitsListReader& reader = *made;
    if (reader.errorNumber != 0)
        throw vb::VbError(ErrUnitsList, procedure, reader.error);
    if (!read)
        throw vb::VbError(ErrUnitsList, procedure, error);
    if (!reader.isUnitsList)
        return;
    if (reader.units) {
        hardwareList_ = std::move(reader.units);
        keptPasswords_.clear();
        unreadablePasswords_.clear();
        for (auto& [entry, stored] : reader.undecoded) {
            unreadablePasswords_ << entry->IPAddress();
            const clsEntryInfo* key = entry.get();
            keptPasswords_[key] = KeptPassword{std::move(entry), std::move(stored)};
        }
        if (!unreadablePasswords_.isEmpty())
            qCDebug(lcManagerModel).noquote() << "Units list: the stored passwords of" << unreadablePasswords_.size()
                                              << "units do not decode under this user's key; they are kept as stored";
    }
    if (reader.groups)
        groups_ = std::move(reader.groups);
    rememberFile(fileName_);
}

void clsVirudeUnitsManager::rememberFile(const QString& path)
{
    struct stat st {};
    stamp_.reset();
    stampPath_ = QFileInfo(path).absoluteFilePath();
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        stamp_ = FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

bool clsVirudeUnitsManager::FileChangedOnDisk(const QString& path) const
{
    if (!stamp_ || QFileInfo(path).absoluteFilePath() != stampPath_)
        return false;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false; // removed: writing it loses nothing
    return st.st_dev != stamp_->device || st.st_ino != stamp_->inode || st.st_size != stamp_->size
           || st.st_mtim.tv_sec != stamp_->modified.tv_sec || st.st_mtim.tv_nsec != stamp_->modified.tv_nsec;
}

std::optional<QString> clsVirudeUnitsManager::storedPassword(const clsEntryInfo& entry)
{
    const auto kept = keptPasswords_.find(&entry);
    if (kept != keptPasswords_.end() && entry.Password().isEmpty())
        return kept->second.stored;
    return cipher().protect(entry.Password());
}

clsEntryInfoPtr clsVirudeUnitsManager::GetUnitInfo(const QString& ipAddress)
{
    if (!HardwareList()->ItemExists(ipAddress))
        return nullptr;
    return hardwareList_->Item(ipAddress);
}

clsEntriesPtr clsVirudeUnitsManager::GetGroupsList()
{
    return groupEntriesOf(*Groups());
}

clsEntriesPtr groupEntriesOf(clsGroups& groups)
{
    auto list = std::make_shared<clsEntries>();
    for (const clsGroupPtr& group : groups) {
        auto entry = clsEntryInfo::create();
        entry->setEntryText(group->GroupName());
        entry->setKey(group->GroupName());
        entry->setEntryType(eEntryType::tGroup);
        list->Add(entry, group->GroupName());
    }
    return list;
}

namespace {

void appendUnit(xml::Node& units, const QString& ip, const QString& name, const QString& user, const QString& password)
{
    xml::Node unit = units.appendElement(QStringLiteral("Unit"));
    unit.appendElement(QStringLiteral("IP")).setText(ip);
    unit.appendElement(QStringLiteral("Name")).setText(name);
    unit.appendElement(QStringLiteral("UserName")).setText(user);
    unit.appendElement(QStringLiteral("Password")).setText(password);
}

} // namespace

QByteArray clsVirudeUnitsManager::BuildUnitsXml()
{
    xml::Document doc;
    xml::Node root = doc.create(QStringLiteral("TalunData"));
    xml::Node units = root.appendElement(QStringLiteral("Units"));
    for (const clsEntryInfoPtr& entry : *HardwareList()) {
        const auto password = storedPassword(*entry);
        if (!password) {
            lastError_ = QStringLiteral("The unit passwords cannot be protected: no key could be kept in the settings");
            return {};
        }
        appendUnit(units, entry->IPAddress(), entry->EntryText(), entry->UserName(), *password);
    }
    xml::Node groups = root.appendElement(QStringLiteral("Groups"));
    for (const clsGroupPtr& group : *Groups()) {
        xml::Node groupNode = groups.appendElement(QStringLiteral("Group"));
        groupNode.setAttribute(QStringLiteral("Name"), group->GroupName());
        for (const QStringView member : group->MembersList())
            groupNode.appendElement(QStringLiteral("Unit")).setText(member.toString());
    }
    QByteArray bytes = doc.toBytes();
    if (bytes.isEmpty())
        lastError_ = doc.errorString();
    return bytes;
}

QByteArray clsVirudeUnitsManager::BuildSampleUnitsXml()
{
    const orvanetalun::UnitLogin login = orvanetalun::defaultUnitLogin();
    const auto password = cipher().protect(login.password);
    if (!password) {
        lastError_ = QStringLiteral("The unit passwords cannot be protected: no key could be kept in the settings");
        return {};
    }
    xml::Document doc;
    xml::Node root = doc.create(QStringLiteral("TalunData"));
    xml::Node units = root.appendElement(QStringLiteral("Units"));
    appendUnit(units, kSampleUnitAddress, kSampleUnitName, login.userName, *password);
    xml::Node group = root.appendElement(QStringLiteral("Groups")).appendElement(QStringLiteral("Group"));
    group.setAttribute(QStringLiteral("Name"), kSampleGroupName);
    group.appendElement(QStringLiteral("Unit")).setText(kSampleUnitAddress);
    return doc.toBytes();
}

bool clsVirudeUnitsManager::SaveUnitsListToFile(const QString& path, int content)
{
    lastError_.clear();
    QByteArray bytes;
    if (content == UnitsFileCurrent)
        bytes = BuildUnitsXml();
    else if (content == UnitsFileSample)
        bytes = BuildSampleUnitsXml();
    if (bytes.isEmpty()) {
        if (lastError_.isEmpty())
            lastError_ = QStringLiteral("The units list could not be built");
        return false;
    }
    QString error;
    if (!fs::writeFileAtomically(path, bytes, &error)) {
        lastError_ = error;
        return false;
    }
    dirty_ = false;
    rememberFile(path);
    return true;
}

bool clsVirudeUnitsManager::ImportOldUnits(const QString& oldUnitsPath, const QString& oldGroupsPath,
                                           const QString& unitsListPath)
{
    clsEntriesPtr units;
    clsGroupsPtr groups;
    const bool unitsRead = ReadOldUnitsList(oldUnitsPath, units);
    const bool groupsRead = readOldGroupsList(oldGroupsPath, groups);
    if (!unitsRead || !groupsRead) {
        lastError_ = QStringLiteral("The old units and groups lists could not be read");
        return false;
    }
    hardwareList_ = std::move(units);
    groups_ = std::move(groups);
    keptPasswords_.clear();
    unreadablePasswords_.clear();
    return SaveUnitsListToFile(unitsListPath, UnitsFileCurrent);
}

QString clsVirudeUnitsManager::SettleUnitsListFile(const QString& storedPath, const QString& appDataFolder,
                                                   const QString& programFolder)
{
    if (storedPath != QLatin1String("*") && !storedPath.isEmpty() && QFileInfo(storedPath).isFile())
        return storedPath;
    QString path = QDir(appDataFolder).filePath(kUnitsListFileName);
    if (QFileInfo(path).isFile()) {
        // A units list already there is the operator's: used when it reads, kept when not.
        std::optional<UnitsListReader> made;
        QString error;
        const bool read = readUnitsList(
            path, made,
            [](std::optional<UnitsListReader>& r) {
                r.emplace([]() -> const UnitPasswordCipher& {
                    static const UnitPasswordCipher none;
                    return none;
                });
            },
            &error);
        const UnitsListReader& probe = *made;
        if (read && probe.isUnitsList)
            return path;
        const QString bad = path + QStringLiteral(".bad");
        QFile::remove(bad);
        if (!QFile::rename(path, bad)) {
            lastError_ = QStringLiteral("The units list %1 cannot be read and cannot be kept as %2").arg(path, bad);
            return {};
        }
        qCDebug(lcManagerModel).noquote() << "Units list:" << path << "cannot be read ("
                                          << (probe.errorNumber ? probe.error : error) << "); kept as" << bad;
    }
    const QString oldUnits = QDir(programFolder).filePath(kOldHardwareListFile);
    const QString oldGroups = QDir(programFolder).filePath(kOldGroupsListFile);
    if (QFileInfo(oldUnits).isFile() && QFileInfo(oldGroups).isFile() && ImportOldUnits(oldUnits, oldGroups, path))
        return path;
    return SaveUnitsListToFile(path, UnitsFileSample) ? path : QString();
}

bool clsVirudeUnitsManager::ReadOldUnitsList(const QString& path, clsEntriesPtr& units)
{
    QString text;
    if (!readOldFile(path, &text))
        return false;
    auto list = std::make_shared<clsEntries>();
    for (const QStringView line : textLines(text)) {
        QStringList fields;
        qsizetype from = 0;
        for (int i = 0; i < 4; ++i) {
            const qsizetype comma = line.indexOf(u',', from);
            if (comma < 0)
                return false; // fewer than four commas
            fields << line.sliced(from, comma - from).toString();
            from = comma + 1;
        }
        if (list->ItemExists(fields[0]))
            continue;
        auto entry = makeUnitEntry(fields[0], fields[1], fields[2], fields[3]);
        list->Add(entry, fields[0]);
    }
    units = std::move(list);
    return true;
}

bool readOldGroupsList(const QString& path, clsGroupsPtr& groups)
{
    constexpr std::size_t kMembersBatch = 256;
    QString text;
    if (!readOldFile(path, &text))
        return false;
    auto list = std::make_shared<clsGroups>();
    for (const QStringView line : textLines(text)) {
        const qsizetype comma = line.indexOf(u',');
        if (comma < 0)
            return false; // no comma after the name
        const QString name = line.first(comma).toString();
        if (list->ItemExists(name))
            continue;
        auto group = std::make_shared<clsGroup>();
        group->setGroupName(name);
        clsGroupMembers& members = group->MembersList();
        // The members run while what is left of the line holds more than blanks.
        qsizetype lastText = line.size() - 1;
        while (lastText > comma && line.at(lastText).isSpace())
            --lastText;
        const char16_t* const text = line.utf16();
        const char16_t* const end = text + lastText + 1;
        const char16_t* from = text + comma + 1;
        qsizetype commas = 0;
        for (const char16_t* p = from; p < end; p += kCommaBlock)
            commas += std::popcount(commasAt(p, end));
        members.Reserve(int32_t(std::min<qsizetype>(commas, INT32_MAX)), end - from);
        std::vector<QStringView> batch; // the line's members, added a few hundred at a time
        batch.reserve(kMembersBatch);
        for (const char16_t* p = from; p < end; p += kCommaBlock) {
            for (unsigned mask = commasAt(p, end); mask != 0; mask &= mask - 1) {
                const char16_t* const next = p + std::countr_zero(mask);
                batch.emplace_back(from, next - from);
                from = next + 1;
                if (batch.size() == kMembersBatch) {
                    if (!members.TryAddEach(batch))
                        return false; // a member repeated within the line
                    batch.clear();
                }
            }
        }
        if (from < end)
            return false; // text after the last comma
        if (!members.TryAddEach(batch))
            return false;
        list->Add(group, name);
    }
    groups = std::move(list);
    return true;
}

} // namespace manager
