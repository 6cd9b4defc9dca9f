#pragma once
// How long a test waits for an event (a reply, a signal, a window's state) before it calls the
// event missing. It only ends the wait of a broken test: a wait returns as soon as its event
// comes, so the bound is generous enough for sanitizers on a machine whose cores are all busy,
// and no test relies on it as a pace.

namespace testsupport {

inline constexpr int kEventWaitMs = 60000;

} // namespace testsupport
