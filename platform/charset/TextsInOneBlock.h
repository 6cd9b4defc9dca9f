#pragma once
// Texts in one block of the heap: QStrings whose characters stand one after another in a
// single allocation, each followed by its terminating null, with one count of holders for all
// of them. One allocation where each text took one of its own, for records made by the
// hundred thousand (the units of a units list).
//
// The promise: each text behaves as a QString of its own. Reading it reads its characters; a
// change to it (an append, a resize, a clear, a write through data()) first copies it out of
// the block, as a change to any shared QString does, and leaves the others as they were; a
// copy shares the block as a copy of any QString shares its characters. The block goes when
// the last of the texts and of their copies goes. An empty text is not put in the block: it is
// the null QString, as a text never set. Caller: the units list reader (a unit's address, name
// and password).
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <utility>

namespace charset {

template <std::size_t N>
std::array<QString, N> textsInOneBlock(const std::array<QStringView, N>& texts)
{
    qsizetype total = 0;
    for (const QStringView text : texts)
        if (!text.isEmpty())
            total += text.size() + 1;
    std::array<QString, N> out;
    if (total == 0)
        return out;
    auto [header, data] = QTypedArrayData<char16_t>::allocate(total);
    if (!header)
        throw std::bad_alloc();
    bool first = true;
    char16_t* at = data;
    for (std::size_t i = 0; i < N; ++i) {
        const QStringView text = texts[i];
        if (text.isEmpty())
            continue;
        std::copy(text.utf16(), text.utf16() + text.size(), at);
        at[text.size()] = u'\0';
        // The block came with one holder's count, the first text's; each other text adds its own.
        if (!std::exchange(first, false))
            header->ref();
        out[i] = QString(QString::DataPointer(header, at, text.size()));
        at += text.size() + 1;
    }
    return out;
}

} // namespace charset
