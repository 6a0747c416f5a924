// Splitting a build stage over the machine's two cores.
#pragma once

#include <atomic>
#include <system_error>
#include <thread>

namespace padlink {

// Runs body(begin, end) over [0, count) in chunks of `chunk`, taken in turn by the calling thread
// and one helper thread, and returns when both are done. The chunks are independent, so the
// result does not depend on which thread takes which. Without a helper thread the caller does
// all of it.
template <typename Body>
void ForEachChunkOnTwoThreads(int count, int chunk, Body body) {
    std::atomic<int> next{0};
    auto work = [&] {
        for (;;) {
            int begin = next.fetch_add(chunk, std::memory_order_relaxed);
            if (begin >= count) return;
            body(begin, begin + chunk < count ? begin + chunk : count);
        }
    };
    std::thread helper;
    try {
        helper = std::thread(work);
    } catch (const std::system_error&) {
        // No second thread to be had: the caller takes every chunk.
    }
    work();
    if (helper.joinable()) helper.join();
}

}  // namespace padlink
