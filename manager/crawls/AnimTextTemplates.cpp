/*
 * Builds two one-line template logos in memory and writes them to a folder, one after the other,
 * until one fails.
 */
#include "manager/crawls/AnimTextTemplates.h"

#include "manager/crawls/AnimTextFormat.h"
#include "platform/fs/AtomicFile.h"

#include <QDir>

namespace crawls {

namespace {

QByteArray oneLineTemplate(const QString& text, const QString& font, int16_t size, int16_t justification, int16_t h,
                           int16_t v)
{
    clsAnimTextGroup group;
    auto e = std::make_shared<clsAnimTextElement>();
    e->setAnimText(text);
    e->setFontName(font);
    e->setFontSize(size);
    e->setJustification(justification);
    e->setH(h);
    e->setV(v);
    // The first key of a new group is "001". It is set on the element as well, since the list's
    // Add does not do that.
    const QString key = group.AnimTextElements()->NextKey();
    e->setKey(key);
    // Add empties e, so the setters have to run before it.
    group.AnimTextElements()->Add(e, key);
    return templateLogoBytes(group);
}

} // namespace

std::vector<BuiltInTemplate> builtInAnimTextTemplates()
{
    return {
        {kBuiltInTemplate1,
         oneLineTemplate(QStringLiteral("Breaking News"), QStringLiteral("LiberationSans-Bold"), 38, 0, 64, 400)},
        {kBuiltInTemplate2,
         oneLineTemplate(QStringLiteral("Coming Up Next"), QStringLiteral("LiberationSerif"), 32, 1, 360, 420)},
    };
}

bool writeBuiltInAnimTextTemplates(const QString& folder, QString* error)
{
    // Also succeeds for a folder that exists. error must not be null.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("The folder %1 cannot be made.").arg(folder);
        return false;
    }
    // A template written before a failure stays in the folder.
    for (const auto& t : builtInAnimTextTemplates())
        if (!fs::writeFileAtomically(QDir(folder).filePath(t.fileName), t.bytes, error))
            return false;
    return true;
}

} // namespace crawls
