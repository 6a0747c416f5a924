// `cmake --install` into a staging folder lays out what a packager expects: the driver in
// libexec, its settings in the system configuration folder, the udev rules, the systemd user
// unit (linked into the graphical session) and the modules-load file.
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
#include "support/child_process.h"

namespace padlink::test {
namespace {

namespace fs = std::filesystem;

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

// The value of `key` in a file of "key value" lines.
std::string KeyValue(const fs::path& file, const std::string& key) {
    std::istringstream lines(ReadFileText(file));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
}

// A full path of the installed system, below the staging folder.
fs::path Staged(const fs::path& stage, const std::string& path) {
    return stage / fs::path(path).relative_path();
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
        ASSERT_EQ(std::system(command.c_str()), 0) << ReadFileText(stage_ / "log");
        fs::path dirs = build_ / "padlink-install-dirs.txt";
        driverDir_ = Staged(stage_, KeyValue(dirs, "driver-dir"));
        systemDir_ = Staged(stage_, KeyValue(dirs, "system-settings-dir"));
        // The driver's folder is <prefix>/libexec/padlink.
        prefix_ = driverDir_.parent_path().parent_path();
    }
    void TearDown() override {
        if (!stage_.empty()) fs::remove_all(stage_);
    }

    std::vector<std::string> InstalledHw() { return Words(ReadFileText(systemDir_ / "HW.txt")); }

    fs::path build_, stage_, prefix_, driverDir_, systemDir_;
};

TEST_F(InstallTest, SettingsLieInTheSystemFolderAndNotBesideTheDriver) {
    EXPECT_EQ(InstalledHw().size(), 62u) << "31 label/value pairs";
    EXPECT_EQ(Words(ReadFileText(systemDir_ / "cam.dat")).size(), 9u);
    // Installed as an example only: the file would fix one table geometry for every sensor
    // type, where without it the geometry follows the type.
    EXPECT_FALSE(fs::exists(systemDir_ / "Product_Def.dat"));
    EXPECT_EQ(Words(ReadFileText(systemDir_ / "Product_Def.dat.example")).size(), 4u);
    for (const char* moved : {"HW.txt", "cam.dat", "Product_Def.dat.example"})
        EXPECT_FALSE(fs::exists(driverDir_ / moved)) << moved;
}

TEST_F(InstallTest, UdevRulesGrantTheSensorAndUinputToTheSeatAndStartTheUnit) {
    fs::path rules = prefix_ / "lib/udev/rules.d/70-padlink.rules";
    ASSERT_TRUE(fs::is_regular_file(rules));
    std::string text = ReadFileText(rules);
    std::vector<std::string> hw = InstalledHw();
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
    fs::path units = prefix_ / "lib/systemd/user";
    std::string unit = ReadFileText(units / "padlink.service");
    std::string installed = (driverDir_ / "padlink").string().substr(stage_.string().size());
    EXPECT_NE(unit.find("\nExecStart=" + installed + " $PADLINK_OPTIONS\n"), std::string::npos)
        << unit;
    EXPECT_NE(unit.find("\nPartOf=graphical-session.target\n"), std::string::npos);
    fs::path wants = units / "graphical-session.target.wants/padlink.service";
    ASSERT_TRUE(fs::is_symlink(wants));
    EXPECT_EQ(fs::read_symlink(wants), "../padlink.service") << "the staging folder moves";
    EXPECT_TRUE(fs::equivalent(wants, units / "padlink.service"));
    EXPECT_EQ(Words(ReadFileText(prefix_ / "lib/modules-load.d/padlink-uinput.conf")),
              std::vector<std::string>{"uinput"});
}

TEST_F(InstallTest, ProgramsThatWereBuiltAreInstalled) {
    if (fs::exists(build_ / "padlink")) {
        EXPECT_TRUE(Executable(driverDir_ / "padlink"));
        fs::path link = prefix_ / "bin/padlink";
        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(fs::read_symlink(link).is_relative()) << "the staging folder moves";
        EXPECT_TRUE(fs::equivalent(link, driverDir_ / "padlink"));
    }
    for (const char* program : {"padlink-sim", "padlinkctl"}) {
        if (fs::exists(build_ / program)) {
            EXPECT_TRUE(Executable(prefix_ / "bin" / program)) << program;
        }
    }
}

}  // namespace
}  // namespace padlink::test
