// padlink-sim's command line: every option sets its part of the simulated sensor, and a word
// that is no option, or an option without its value, is refused with a reason.
#include "sim/sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace padlink::test {
namespace {

TEST(SimOptionsTest, CommandLineSetsTheSensor) {
    sim::SimProgramOptions o;
    std::string error;
    ASSERT_TRUE(
        sim::ParseSimArgs({"--family", "mira", "--sensor-version", "3", "--screen", "1366x768",
                           "--listen", "0.0.0.0:0", "--drop", "5", "--garble=type,window",
                           "--noise", "--grid", "5x4:6", "--stray-light"},
                          &o, &error))
        << error;
    EXPECT_EQ(o.sim.firmware.type, 0x21);
    EXPECT_EQ(o.sim.firmware.version, 3);
    EXPECT_EQ(o.sim.camera.screenW, 1366);
    EXPECT_EQ(o.host, "0.0.0.0");
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.sim.firmware.dropEvery, 5);
    EXPECT_EQ(o.sim.firmware.garble, sim::kGarbleType | sim::kGarbleWindow);
    EXPECT_GT(o.sim.noise, 0.0);
    EXPECT_EQ(o.sim.grid.cols, 5);
    EXPECT_EQ(o.sim.grid.sideSpace, 6);
    EXPECT_TRUE(o.sim.strayLight);

    // "--version" alone asks for the program's version; "--version=N" still sets the sensor's.
    sim::SimProgramOptions asked;
    ASSERT_TRUE(sim::ParseSimArgs({"--version"}, &asked, &error)) << error;
    EXPECT_TRUE(asked.version);
    sim::SimProgramOptions older;
    ASSERT_TRUE(sim::ParseSimArgs({"--version=7"}, &older, &error)) << error;
    EXPECT_FALSE(older.version);
    EXPECT_EQ(older.sim.firmware.version, 7);

    for (std::vector<std::string> bad : {std::vector<std::string>{"--type", "0x100"},
                                         {"--listen", "nowhere"},
                                         {"--screen", "big"},
                                         {"--garble=colour"},
                                         {"--frobnicate"},
                                         {"--script"}}) {
        sim::SimProgramOptions ignored;
        EXPECT_FALSE(sim::ParseSimArgs(bad, &ignored, &error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace padlink::test
