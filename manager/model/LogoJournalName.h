#pragma once
// The name of the rollback journal an in-place edit keeps beside a logo (see LogoEdits.h), and
// its removal by the roads that replace or remove a logo.
#include <QString>

// The journal of an in-place edit of the logo: its path with "-journal" after it.
QString logoJournalPath(const QString& logoPath);

// For every road that replaces or removes a logo (a download over it, and so a unit-to-unit
// copy through the local folder): removes its journal, which belongs to the file no longer
// there, and has the removal reach the disk. A folder of the name is left alone. The reason
// when it stays; empty when there was none.
QString removeLogoJournal(const QString& logoPath);
