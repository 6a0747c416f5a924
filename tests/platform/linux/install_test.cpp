// `cmake --install` into a staging folder lays out what a packager expects: the driver beside
// its settings, the udev rules, the systemd user unit and the modules-load file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/uinput_pointer.h"

namespace padlink::test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A USB id as udev shows it: four lowercase hex digits.
std::string UsbId(const std::string& hex) {
    char id[8];
    std::snprintf(id, sizeof id, "%04lx", std::strtoul(hex.c_str(), nullptr, 16));
    return id;
}

// The value of `key` in the build's CMakeCache.txt.
std::string CacheValue(const fs::path& build, const std::string& key) {
    std::istringstream cache(ReadText(build / "CMakeCache.txt"));
    for (std::string line; std::getline(cache, line);) {
        if (line.rfind(key + ":", 0) != 0) continue;
        return line.substr(line.find('=') + 1);
    }
    return "";
}

bool Executable(const fs::path& path) {
    return access(path.c_str(), X_OK) == 0;
}

class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* build = std::getenv("PADLINK_BUILD_DIR");
        ASSERT_NE(build, nullptr) << "run through ctest, or set PADLINK_BUILD_DIR";
        build_ = build;
        char folder[] = "/tmp/padlink-install-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        stage_ = folder;
        std::string command = "DESTDIR='" + stage_.string() + "' cmake --install '" +
                              build_.string() + "' > '" + stage_.string() + "/log' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(stage_ / "log");
        prefix_ = stage_ / fs::path(CacheValue(build_, "CMAKE_INSTALL_PREFIX")).relative_path();
        settings_ = prefix_ / CacheValue(build_, "CMAKE_INSTALL_LIBEXECDIR") / "padlink";
    }
    void TearDown() override {
        if (!stage_.empty()) fs::remove_all(stage_);
    }

    fs::path build_, stage_, prefix_, settings_;
};

TEST_F(InstallTest, SettingsLieInTheDriversFolder) {
    std::vector<std::string> hw = Words(ReadText(settings_ / "HW.txt"));
    EXPECT_EQ(hw.size(), 62u) << "31 label/value pairs";
    EXPECT_TRUE(fs::is_regular_file(settings_ / "cam.dat"));
    EXPECT_EQ(Words(ReadText(settings_ / "cam.dat")).size(), 9u);
    // Installed as an example only: the file would fix one table geometry for every sensor
    // type, where without it the geometry follows the type.
    EXPECT_FALSE(fs::exists(settings_ / "Product_Def.dat"));
    EXPECT_EQ(Words(ReadText(settings_ / "Product_Def.dat.example")).size(), 4u);
}

TEST_F(InstallTest, UdevRulesGrantTheSensorAndUinputToTheSeatAndStartTheUnit) {
    fs::path rules = prefix_ / "lib/udev/rules.d/70-padlink.rules";
    ASSERT_TRUE(fs::is_regular_file(rules));
    std::string text = ReadText(rules);
    std::vector<std::string> hw = Words(ReadText(settings_ / "HW.txt"));
    ASSERT_EQ(hw.size(), 62u);
    std::string sensor =
        "ATTRS{idVendor}==\"" + UsbId(hw[59]) + "\", ATTRS{idProduct}==\"" + UsbId(hw[61]) + "\"";
    std::string sensorLine;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(sensor) != std::string::npos) sensorLine = line;
    ASSERT_FALSE(sensorLine.empty()) << "no rule for the ids of the installed HW.txt\n" << text;
    EXPECT_NE(sensorLine.find("SUBSYSTEM==\"hidraw\""), std::string::npos);
    EXPECT_NE(sensorLine.find("TAG+=\"uaccess\""), std::string::npos);
    EXPECT_NE(sensorLine.find("TAG+=\"systemd\""), std::string::npos);
    EXPECT_NE(sensorLine.find("ENV{SYSTEMD_USER_WANTS}+=\"padlink.service\""), std::string::npos);
    EXPECT_NE(text.find("KERNEL==\"uinput\", SUBSYSTEM==\"misc\", TAG+=\"uaccess\""),
              std::string::npos);
    std::string pointer = std::string("ATTRS{name}==\"") + kVirtualPointerName + "\"";
    EXPECT_NE(text.find(pointer + ", ENV{ID_INPUT_JOYSTICK}=\"\""), std::string::npos);
}

TEST_F(InstallTest, UserUnitRunsTheInstalledDriverInTheGraphicalSession) {
    std::string unit = ReadText(prefix_ / "lib/systemd/user/padlink.service");
    std::string installed = "/" + (settings_ / "padlink").lexically_relative(stage_).string();
    EXPECT_NE(unit.find("ExecStart=" + installed + "\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("PartOf=graphical-session.target\n"), std::string::npos);
    EXPECT_EQ(Words(ReadText(prefix_ / "lib/modules-load.d/padlink-uinput.conf")),
              std::vector<std::string>{"uinput"});
}

TEST_F(InstallTest, ProgramsThatWereBuiltAreInstalled) {
    if (fs::exists(build_ / "padlink")) {
        EXPECT_TRUE(Executable(settings_ / "padlink"));
        fs::path link = prefix_ / "bin/padlink";
        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(fs::read_symlink(link).is_relative()) << "the staging folder moves";
        EXPECT_TRUE(fs::equivalent(link, settings_ / "padlink"));
    }
    for (const char* program : {"padlink-sim", "padlinkctl"}) {
        if (fs::exists(build_ / program)) {
            EXPECT_TRUE(Executable(prefix_ / "bin" / program)) << program;
        }
    }
}

}  // namespace
}  // namespace padlink::test
