#pragma once
// For tests: a call each time the atomic writer has put a file in place, so that a test can
// stop the process there and see what a crash at that moment leaves on the disk.
#include <QString>

namespace fs {

using CommitHook = void (*)(const QString& path);
// Null: none (the default).
void setCommitHook(CommitHook hook);

} // namespace fs
