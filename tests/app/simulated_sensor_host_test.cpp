// The pen script of --simulate: read and checked when the simulated sensor's maker is made, so
// that a script that cannot be used is said at once, as such, and never ends up as no sensor.
#include "app/simulated_sensor_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace padlink::test {
namespace {

TEST(SimulatedSensorHostTest, AScriptThatCannotBeUsedGivesNoSensorMakerAndSaysWhy) {
    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "folder.txt");
    const std::string bad = dir.Write("bad.txt", "tap 10 20 8\ndrag 1 2 3\n").string();
    const std::string missing = (dir.Path() / "missing.txt").string();
    const std::string folder = (dir.Path() / "folder.txt").string();
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {missing, "cannot open the pen script " + missing + ": No such file or directory"},
#ifdef _WIN32
        {folder, "cannot open the pen script " + folder + ": Permission denied"},
#else
        {folder, "cannot read the pen script " + folder + ": Is a directory"},
#endif
        {bad, "the pen script " + bad + " cannot be used: line 2: drag needs X1 Y1 X2 Y2 FRAMES"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(MakeSimulatedSensorFactory(c.path, &error)) << c.path;
        EXPECT_EQ(error, c.error);
    }
}

TEST(SimulatedSensorHostTest, AUsableScriptOrNoneGivesASensor) {
    TempDir dir;
    const std::string good = dir.Write("good.txt", "tap 10 20 8\n").string();
    for (const std::string& path : {good, std::string()}) {
        std::string error;
        InProcessSensorFactory make = MakeSimulatedSensorFactory(path, &error);
        ASSERT_TRUE(make) << path;
        EXPECT_EQ(error, "");
        EXPECT_NE(make(1024, 768), nullptr) << path;
    }
}

}  // namespace
}  // namespace padlink::test
