// The simulated sensor's flash file: a record stored in one run is there in the next, and a
// file of the wrong size is refused.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/simulated_sensor.h"
#include "sim_test_util.h"
#include "support/child_process.h"

namespace padlink::test {
namespace {

TEST(SimFlashTest, FlashFileKeepsTheStoredRecordAcrossRestarts) {
    const std::string path = MakeTempDir() + "/flash.bin";
    sim::SimOptions options;
    options.flashFile = path;
    options.firmware.runAtPowerUp = false;
    std::vector<uint8_t> record(256, 0x6F);
    record[0] = 3;
    record[2] = 13;
    unsigned sum = 0x63;
    for (int i = 0; i < 255; ++i) sum += record[i];
    record[255] = static_cast<uint8_t>(sum);
    {
        sim::SimulatedSensor sensor(options);
        std::string error;
        ASSERT_TRUE(sensor.LoadFlash(&error)) << error;
        SendCommand(sensor, {'v'});
        SendCommand(sensor, record);
    }
    sim::SimulatedSensor restarted(options);
    std::string error;
    ASSERT_TRUE(restarted.LoadFlash(&error)) << error;
    const auto stored = restarted.Device().FlashContents().record;
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()), record);

    WriteFileText(path, "short");
    sim::SimulatedSensor broken(options);
    EXPECT_FALSE(broken.LoadFlash(&error));
}

}  // namespace
}  // namespace padlink::test

#endif
