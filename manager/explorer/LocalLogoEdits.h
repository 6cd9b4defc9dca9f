#pragma once
// The local files pane's in-place logo edits with their reports to the user: the
// alignment and trim commands and the "12-Hour Clock" submenu. Results of an
// edit are shown with an information icon, failures with an exclamation icon and
// their reason (the file that cannot be found or opened, the damaged section) on
// the line after the headline.
//
// An edit acts on one file, the first of those selected; when more are selected,
// every report says so on its last line.
#include <QString>

// "Left" (1, 0), "Right" (2, 0), "Center" (3, 0), "Trim SD Logo" (1, 4), "Trim HD Logo" (1, 8).
// `selected` is the number of files selected in the pane.
void AlignOrTrimLogo(const QString& filePath, int alignment, int trimCode, int selected = 1);

// Rewrites the clock format of the logo file to the chosen caption and reports the
// result; true when the file was converted.
bool Convert_12HourClock(const QString& FilePath, const QString& ClockFormat, int selected = 1);

// The line a report ends with when more than one file is selected; empty otherwise.
QString firstOnlyNote(const QString& fileName, int selected);
