#pragma once
// The two built-in templates of the animated text window, kept in "Templates" next to the
// program: each a logo with an effects section, one text group of one line and the end
// marker, written by our own writer at build time.
#include <QByteArray>
#include <QString>

#include <vector>

namespace crawls {

inline const QString kTemplatesFolderName = QStringLiteral("Templates");
inline const QString kBuiltInTemplate1 = QStringLiteral("QRT_Lidmark1.ovl");
inline const QString kBuiltInTemplate2 = QStringLiteral("QRT_Lidmark2.ovl");

struct BuiltInTemplate {
    QString fileName;
    QByteArray bytes;
};

std::vector<BuiltInTemplate> builtInAnimTextTemplates();

// Writes both into the folder (made when missing); false with the reason on the first failure.
bool writeBuiltInAnimTextTemplates(const QString& folder, QString* error);

} // namespace crawls
