#pragma once
#include <QString>

struct AboutTexts;

namespace manager {
// The program's application title: settings key, data folder name and message caption.
inline const QString kAppTitle = QStringLiteral("Orvane TALUN Vova");
// The main window's caption until a units list is loaded.
inline const QString kMainCaption = QStringLiteral("Orvane - TALUN Vova");

// The program's version: major, minor and revision.
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 0;

// The address of the built-in test unit that the hidden Test command looks for.
inline const QString kTestUnitAddress = QStringLiteral("192.168.0.250");

// "major.minor.revision".
QString versionText();

// What the manager's about box shows.
AboutTexts aboutTexts();
} // namespace manager
