// Following a numbered run or check to its outcome.
#include "ctl/numbered_outcome.h"

#include <cstdlib>
#include <string>

#include "ctl/driver_block.h"
#include "ctl/driver_signals.h"

namespace padlink {

namespace {

// Waits for one numbered run or check by polling two sources: the state in the shared block and
// the numbers in the status file. FollowNumbered reads both afresh at each look, keeps the outcome
// once seen, and then waits for the driver to move on. The helpers turn text facts into numbers,
// with 0 for none.
constexpr int kPollMs = 100;

}  // namespace

long NumberFact(const PublishedStatus& facts, const char* key) {
    const std::string text = facts.Fact(key);
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a positive number: "12a", "-3" and an empty text all give 0.
    return !text.empty() && *end == '\0' && number > 0 ? number : 0;
}

long NumberGoingOn(const PublishedStatus& facts, const NumberedFacts& kind) {
    const long started = NumberFact(facts, kind.started);
    // Started 5 with ended 4 gives 5; started 5 with ended 5 gives 0.
    return started != 0 && NumberFact(facts, kind.ended) != started ? started : 0;
}

FollowEnd FollowNumbered(const CtlContext& ctx, ShareBlock& block, const NumberedFacts& kind,
                         long number, long timeoutSeconds, PublishedStatus* ended,
                         const FollowLook& onPoll) {
    const uint64_t start = ctx.plat.NowMs();
    bool outcomeRead = false;
    for (;;) {
        const int32_t state = ShareLoad(block.DriverState);
        // Tested before the facts, so a stop ends the wait even when the outcome has already been
        // read.
        if (state == Stopped || !DriverStillThere(ctx, &block)) return FollowEnd::Stopped;
        PublishedStatus facts;
        if (ReadDriverFacts(ctx, &facts)) {
            const long last = NumberFact(facts, kind.ended);
            if (!outcomeRead && last == number) {
                *ended = facts;
                // Kept from the first sight on, because a later run may replace these facts before
                // the driver is seen running.
                outcomeRead = true;
            }
            if (!outcomeRead && last > number) return FollowEnd::Missed;
            // Ended: the driver runs again once the number is out; a new one may come first.
            if (outcomeRead && (state == Running || NumberFact(facts, kind.started) > number))
                return FollowEnd::Ended;
            // A higher started number also proves that this one was taken.
            const bool taken = outcomeRead || NumberFact(facts, kind.started) >= number;
            if (onPoll && !onPoll(taken, state)) return FollowEnd::Left;
        }
        if (ctx.WaitedFor(start, timeoutSeconds) || !ctx.Nap(kPollMs)) return FollowEnd::GaveUp;
    }
}

}  // namespace padlink
