/*
 * Keeps the lines and groups of an animated-text logo in memory and works out the bytes they take
 * in the file. Setting a text derives its padding from the ANSI length at once, and the group
 * totals add both up later. Lists take members over from the caller's variable.
 */
#include "manager/crawls/AnimTextModel.h"

#include "platform/charset/Charset.h"
#include "platform/vb/Vb.h"

#include <utility>

namespace crawls {

qsizetype animTextByteLength(const QString& text)
{
    return charset::toAnsi(text).size();
}

int16_t animTextPadding(qsizetype length)
{
    // The outer mod turns 4 into 0: length 13 gives (4 - 1) mod 4 = 3, length 8 gives 4 mod 4 = 0.
    return int16_t((4 - length % 4) % 4);
}

void clsAnimTextElement::setAnimText(const QString& value)
{
    animText_ = value;
    padding_ = animTextPadding(animTextByteLength(value));
}

namespace {

// Stores the member and empties the caller's variable; on an error the variable keeps it.
template <class T>
std::shared_ptr<T> takeOver(vb::Collection<std::shared_ptr<T>>& items, std::shared_ptr<T>& member, const QString& key)
{
    // A variable already emptied by an earlier add stops here, so no empty reference enters the
    // list.
    if (!member)
        vb::raise(vb::ErrObjectNotSet);
    // Runs before the exchange because it raises on a duplicate key; the caller must still hold
    // the member then.
    items.Add(member, key);
    return std::exchange(member, nullptr);
}

} // namespace

clsAnimTextElementPtr clsAnimTextElements::Add(clsAnimTextElementPtr& element, const QString& key)
{
    return takeOver(items_, element, key);
}

int16_t clsAnimTextElements::GetElementCounter()
{
    // Tested before the increment, so the counter stays at 32767 instead of wrapping.
    if (counter_ == INT16_MAX)
        vb::raise(vb::ErrOverflow);
    return ++counter_;
}

QString clsAnimTextElements::NextKey()
{
    return vb::Format(GetElementCounter(), QStringLiteral("000"));
}

clsAnimTextElementPtr clsAnimTextElements::NewElement()
{
    auto element = std::make_shared<clsAnimTextElement>();
    element->setFontName(QStringLiteral("ArialT"));
    element->setFontSize(18);
    element->setAnimText(QStringLiteral("New Text"));
    element->setV(64);
    element->setH(253);
    // Stored without a key, so Modify cannot reach this line.
    return Add(element);
}

clsAnimTextElementsPtr clsAnimTextGroup::AnimTextElements()
{
    if (!elements_)
        elements_ = std::make_shared<clsAnimTextElements>();
    return elements_;
}

int16_t clsAnimTextGroup::HeaderLength()
{
    const qint64 length = qint64(AnimTextRecordHeader) * AnimTextElements()->Count();
    // 744 elements give 32736 and pass; 745 give 32780 and raise.
    if (length > INT16_MAX)
        vb::raise(vb::ErrOverflow);
    return int16_t(length);
}

int32_t clsAnimTextGroup::GetTotalTextLength()
{
    qint64 total = 0;
    for (const auto& element : *AnimTextElements())
        total += animTextByteLength(element->AnimText()) + element->padding();
    if (total > INT32_MAX)
        vb::raise(vb::ErrOverflow);
    return int32_t(total);
}

void clsAnimTextGroup::Modify(const clsAnimTextElement& element, const QString& key)
{
    const auto elements = AnimTextElements();
    if (!elements->ItemExists(key))
        return;
    const auto stored = elements->Item(key);
    stored->setAnimText(element.AnimText());
    stored->setFontName(element.FontName());
    stored->setFontSize(element.FontSize());
    stored->setH(element.H());
    stored->setV(element.V());
    stored->setJustification(element.Justification());
    // Must follow setAnimText, which recomputes the padding; the source's value wins.
    stored->setPadding(element.padding());
}

void clsAnimTextGroups::NewGroup(int n)
{
    for (int i = 0; i < n; ++i) {
        // With three groups held, NewGroup(4) adds two.
        if (items_.Count() >= MaxGroups)
            return;
        items_.Add(std::make_shared<clsAnimTextGroup>());
    }
}

clsAnimTextGroupPtr clsAnimTextGroups::Add(clsAnimTextGroupPtr& group, const QString& key)
{
    return takeOver(items_, group, key);
}

} // namespace crawls
