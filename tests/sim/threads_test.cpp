// The simulated sensor used from the driver's threads at once: writer, reader and the host
// showing calibration targets.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sim/simulated_sensor.h"
#include "sim_test_util.h"

namespace padlink::test {
namespace {

TEST(SimThreadsTest, WriterReaderAndTargetsRunTogether) {
    sim::SimOptions options;
    sim::SimulatedSensor sensor(options);
    constexpr int kQueries = 300;
    std::atomic<bool> written{false};
    std::thread writer([&] {
        for (int i = 0; i < kQueries; ++i) SendCommand(sensor, {'T'});
        written = true;
    });
    std::thread host([&] {
        for (int i = 0; i < 100; ++i) sensor.Responder().ShowTarget(100 + i, 200);
    });
    int replies = 0;
    uint64_t now = 0;
    for (;;) {
        const bool done = written.load();
        sensor.AdvanceTo(now += 10);
        for (const sim::Report& r : TakeReports(sensor)) {
            if (r[7] == 4) ++replies;
        }
        if (done) break;
    }
    writer.join();
    host.join();
    EXPECT_EQ(replies, kQueries);
}

}  // namespace
}  // namespace padlink::test
