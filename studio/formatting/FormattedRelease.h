#pragma once
// Releases the formatted fill and key (their surfaces, bitmaps and the
// objects they displaced) before a new format makes them again.
struct StudioState;

namespace formatting {

void releaseFormattedPictures(StudioState& s);

} // namespace formatting
