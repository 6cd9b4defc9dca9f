#pragma once
// The bytes of animated-text logos: reading the text groups of a template logo file, and
// writing a new animated-text logo from a template and edited groups.
//
// Both walk the template as logofile::walkLogoFile does, except that text group sections,
// TEXT and TGRD, take their length exactly:
//
//   count n (2), FF FF, n element records, trailing bytes up to the section's length.
//
// An element record: font name (32, zero-filled), size, justification, H, V (2 each, 0 to
// 32767; FF FF is a justification of -1), text length m (2), FF FF, the m text bytes (ANSI),
// zero bytes up to a multiple of 4. A field with a first byte of 0x80 or more stops the load.
//
// The logo written keeps the template's first 8 bytes and its LINK sections, holds one TGRD
// per text group section of the template (group k for the k-th section, followed by that
// section's trailing bytes) and drops every other section. A template without LINK gets a
// LINK naming it: length c, then the name and zeros, 4 x (c div 4) + 5 bytes (units rely on
// these bytes). Eight zero bytes end the file.
#include "manager/crawls/AnimTextModel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace fs {
class ByteWriter;
}

namespace crawls {

// The groups of a template. A file that does not walk (no magic, a length past its end)
// gives no group. A damaged text group section stops the loading: the groups and elements
// read before it stay. A sixth text group section gets no group.
clsAnimTextGroupsPtr readTemplateGroups(QByteArrayView file);

// The animated-text logo of the template and groups, or nothing with the reason in *error.
// templateName is the name the added LINK section carries (the template's base name).
std::optional<QByteArray> animTextLogoBytes(QByteArrayView templateFile, clsAnimTextGroups& groups,
                                            const QString& templateName, QString* error = nullptr);

// Appends the TGRD section of a group followed by the trailing bytes; its length counts every
// byte after the length field. Throws vb::VbError for a group it cannot write (a font name
// of more than 32 bytes, an empty text, a size or position below 0, a justification below -1,
// more than 744 lines).
void writeTextGroupSection(fs::ByteWriter& out, clsAnimTextGroup& group, QByteArrayView trailing = {});

// A template logo of its own: header, FAD4, the TGRD of the group and eight zero bytes.
QByteArray templateLogoBytes(clsAnimTextGroup& group);

// The file's bytes as a font name field holds them: "Default Font" is written as "Font".
QByteArray animTextFontNameBytes(const QString& fontName);

} // namespace crawls
