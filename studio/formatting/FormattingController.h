#pragma once
// Logo formatting and key processing on the studio's shared state.
struct StudioState;

namespace formatting {
class KeyCommands;
}

class FormattingController {
public:
    FormattingController(StudioState& state, formatting::KeyCommands& keys) : s_(state), keys_(keys) {}

    // Rebuilds the key from the selected colour (key button down) or in full,
    // then shows key and fill combined.
    void ChangeKey();
    // Releases the fill and key work pictures while a picture is loaded.
    void resetDIBs();

private:
    StudioState& s_;
    formatting::KeyCommands& keys_;
};
