// The numbered runs and checks of the driver as padlinkctl follows them: each has a number, and
// a command waits for the outcome of the one it asked for (or cancelled), never of another.
#pragma once

#include <cstdint>
#include <functional>

#include "core/share_block.h"
#include "ctl/ctl_context.h"
#include "platform/linux/status_file.h"

namespace padlink {

// The facts of one kind: the number of the one taken last, the number of the one ended last, and
// that one's outcome.
struct NumberedFacts {
    const char* started;
    const char* ended;
    const char* outcome;
};
inline constexpr NumberedFacts kRunFacts{"run-number", "last-run-number", "last-run"};
inline constexpr NumberedFacts kCheckFacts{"check-number", "last-check-number", "last-check"};

// The number under `key`; 0 when there is none.
long NumberFact(const PublishedStatus& facts, const char* key);
// The number of the one going on (taken, not ended); 0 when none is.
long NumberGoingOn(const PublishedStatus& facts, const NumberedFacts& kind);

enum class FollowEnd {
    Ended,    // its outcome is in the facts handed back, and the driver has gone on
    Missed,   // a later one ended before its outcome was read: the outcome is unknown
    Stopped,  // the driver stopped or went away first
    GaveUp,   // the time-out passed or Ctrl-C came
    Left,     // the caller's look said to stop following
};

// Follows number `number` of `kind` until it has ended and the driver runs again (or has taken
// the next one); `*ended` then holds the facts with its outcome. `onPoll`, when given, is called
// at each look with whether the driver has taken it yet and the driver's state, and returns
// whether to go on following.
using FollowLook = std::function<bool(bool taken, int32_t state)>;
FollowEnd FollowNumbered(const CtlContext& ctx, ShareBlock& block, const NumberedFacts& kind,
                         long number, long timeoutSeconds, PublishedStatus* ended,
                         const FollowLook& onPoll = {});

}  // namespace padlink
