#pragma once
// The animated-text model: the text groups of an animated-text logo, each a keyed list of
// text lines (elements). Lists own their members through shared references; the window, its
// views and the element dialog hold references while they work with them.
//
// Keys of the elements of one group come from the group's counter, formatted "000"
// ("001", "002", ...), and never repeat within the group. Errors are those of the run-time's
// collection (vb::Collection): key present -> 457, position outside 1..Count -> 9, key
// absent -> 5; counters and sizes past 16 bits -> 6.
#include "platform/vb/Collection.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace crawls {

// One text line.
class clsAnimTextElement {
public:
    const QString& Key() const { return key_; }
    void setKey(const QString& value) { key_ = value; }

    // Zero bytes after the text in the file, so that text and pad are a multiple of 4 long.
    int16_t padding() const { return padding_; }
    void setPadding(int16_t value) { padding_ = value; }

    const QString& AnimText() const { return animText_; }
    // Also sets padding from the text's length in the file.
    void setAnimText(const QString& value);

    int16_t V() const { return v_; }
    void setV(int16_t value) { v_ = value; }
    int16_t H() const { return h_; }
    void setH(int16_t value) { h_ = value; }
    // 0 "Left", 1 "Center", 2 "Right"; -1 is allowed.
    int16_t Justification() const { return justification_; }
    void setJustification(int16_t value) { justification_ = value; }
    int16_t FontSize() const { return fontSize_; }
    void setFontSize(int16_t value) { fontSize_ = value; }
    // At most 32 bytes in the file.
    const QString& FontName() const { return fontName_; }
    void setFontName(const QString& value) { fontName_ = value; }

private:
    QString key_;
    int16_t padding_ = 0;
    QString animText_;
    int16_t v_ = 0;
    int16_t h_ = 0;
    int16_t justification_ = 0;
    int16_t fontSize_ = 0;
    QString fontName_;
};

using clsAnimTextElementPtr = std::shared_ptr<clsAnimTextElement>;

// The number of bytes a text takes in the file (one per character of the ANSI code page).
qsizetype animTextByteLength(const QString& text);
// (4 - length mod 4) mod 4.
int16_t animTextPadding(qsizetype length);

// The elements of one group, in the order they were added, with the group's key counter.
class clsAnimTextElements {
public:
    using Storage = vb::Collection<clsAnimTextElementPtr>;
    using const_iterator = Storage::const_iterator;

    // Stores the element under key (without a key when it is empty) and returns it; the
    // caller's variable is emptied. On an error nothing is added and the variable keeps it.
    clsAnimTextElementPtr Add(clsAnimTextElementPtr& element, const QString& key = QString());

    clsAnimTextElementPtr Item(const vb::IndexKey& index) const { return items_.Item(index); }
    int32_t Count() const { return items_.Count(); }
    void Remove(const vb::IndexKey& index) { items_.Remove(index); }
    bool ItemExists(const QString& key) const { return items_.Exists(key); }

    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    // Raises the counter by one and returns it; never lowered. Error 6 past 32767.
    int16_t GetElementCounter();
    // The counter's next key: GetElementCounter formatted "000".
    QString NextKey();

    // Adds, without a key, a line "New Text" in "ArialT" size 18 at H 253, V 64.
    clsAnimTextElementPtr NewElement();

private:
    Storage items_;
    int16_t counter_ = 0;
};

using clsAnimTextElementsPtr = std::shared_ptr<clsAnimTextElements>;

// The fixed part of one element record in the file.
inline constexpr int AnimTextRecordHeader = 44;

// One text group.
class clsAnimTextGroup {
public:
    // The element list; an empty one is made on the first read when none is held.
    clsAnimTextElementsPtr AnimTextElements();
    void setAnimTextElements(const clsAnimTextElementsPtr& value) { elements_ = value; }

    // 44 x the number of elements; error 6 past 32767.
    int16_t HeaderLength();
    // The sum of text length and padding over all elements.
    int32_t GetTotalTextLength();

    // Copies text, font name, size, H, V, justification and padding of element onto the
    // element stored under key; the stored element keeps its key. No element under key:
    // nothing happens.
    void Modify(const clsAnimTextElement& element, const QString& key);

private:
    clsAnimTextElementsPtr elements_;
};

using clsAnimTextGroupPtr = std::shared_ptr<clsAnimTextGroup>;

// The groups of one logo; NewGroup keeps them at five at most.
class clsAnimTextGroups {
public:
    using Storage = vb::Collection<clsAnimTextGroupPtr>;
    using const_iterator = Storage::const_iterator;

    static constexpr int MaxGroups = 5;

    // Appends up to n new empty groups without keys, stopping at five groups.
    void NewGroup(int n);

    clsAnimTextGroupPtr Add(clsAnimTextGroupPtr& group, const QString& key = QString());
    clsAnimTextGroupPtr Item(const vb::IndexKey& index) const { return items_.Item(index); }
    int32_t Count() const { return items_.Count(); }
    void Remove(const vb::IndexKey& index) { items_.Remove(index); }
    bool ItemExists(const QString& key) const { return items_.Exists(key); }

    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

private:
    Storage items_;
};

using clsAnimTextGroupsPtr = std::shared_ptr<clsAnimTextGroups>;

} // namespace crawls
