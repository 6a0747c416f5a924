// `cmake --install` into a staging folder, with an install prefix other than the one the build
// was configured with, lays out what a packager expects: the driver in libexec with its layout
// file, its settings in the system configuration folder of that prefix, the udev rules, the
// systemd user unit (linked into the graphical session) and the modules-load file; every path
// written into an installed file, and every link, follows the install prefix.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/install_layout.h"
#include "platform/linux/uinput_pointer.h"
#include "support/child_process.h"
#include "support/staged_install.h"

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

bool Executable(const fs::path& path) {
    return access(path.c_str(), X_OK) == 0;
}

bool IsElf(const fs::path& path) {
    return ReadFileText(path).rfind(
               "\x7f"
               "ELF",
               0) == 0;
}

// The prefixes the build is installed with: a package's, whose settings go to /etc, and one
// whose settings stay below it. The presets configure /usr/local, so both move the prefix.
class InstallTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("PADLINK_BUILD_DIR"), nullptr)
            << "run through ctest, or set PADLINK_BUILD_DIR";
        install_ = &InstallStaged(GetParam());
        ASSERT_TRUE(install_->installed) << install_->log;
        prefix_ = install_->Staged(install_->prefix);
        driverDir_ = install_->Staged(install_->DriverDir());
        systemDir_ = install_->Staged(install_->SettingsDir());
    }

    std::vector<std::string> InstalledHw() { return Words(ReadFileText(systemDir_ / "HW.txt")); }

    const StagedInstall* install_ = nullptr;
    fs::path prefix_, driverDir_, systemDir_;
};

TEST_P(InstallTest, SettingsLieInTheSystemFolderOfTheInstallPrefix) {
    EXPECT_EQ(InstalledHw().size(), 62u) << "31 label/value pairs";
    EXPECT_EQ(Words(ReadFileText(systemDir_ / "cam.dat")).size(), 9u);
    // Installed as an example only: the file would fix one table geometry for every sensor
    // type, where without it the geometry follows the type.
    EXPECT_FALSE(fs::exists(systemDir_ / "Product_Def.dat"));
    EXPECT_EQ(Words(ReadFileText(systemDir_ / "Product_Def.dat.example")).size(), 4u);
    for (const char* moved : {"HW.txt", "cam.dat", "Product_Def.dat.example"})
        EXPECT_FALSE(fs::exists(driverDir_ / moved)) << moved;
}

TEST_P(InstallTest, TheDriversLayoutNamesItsSettingsAndRuleInsideTheStagingFolder) {
    if (!fs::exists(BuildDir() + "/padlink")) GTEST_SKIP() << "padlink is not built";
    EXPECT_EQ(InstalledPlace(driverDir_.string(), "system-settings"), systemDir_.string())
        << ReadFileText(driverDir_ / kLayoutFileName);
    EXPECT_EQ(InstalledPlace(driverDir_.string(), "udev-rule"),
              (prefix_ / "lib/udev/rules.d/70-padlink.rules").string());
}

TEST_P(InstallTest, UdevRulesGrantTheSensorAndUinputToTheSeatAndStartTheUnit) {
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

TEST_P(InstallTest, UserUnitRunsTheDriverOfTheInstallPrefixAndCanBeEnabled) {
    fs::path units = prefix_ / "lib/systemd/user";
    std::string unit = ReadFileText(units / "padlink.service");
    std::string driver = install_->DriverDir() + "/padlink";
    EXPECT_NE(unit.find("\nExecStart=" + driver + " $PADLINK_OPTIONS\n"), std::string::npos)
        << unit;
    EXPECT_NE(unit.find("\nPartOf=graphical-session.target\n"), std::string::npos);
    EXPECT_NE(unit.find("\n[Install]\nWantedBy=graphical-session.target\n"), std::string::npos)
        << unit;
    fs::path wants = units / "graphical-session.target.wants/padlink.service";
    ASSERT_TRUE(fs::is_symlink(wants));
    EXPECT_EQ(fs::read_symlink(wants), "../padlink.service") << "the staging folder moves";
    EXPECT_TRUE(fs::equivalent(wants, units / "padlink.service"));
    EXPECT_EQ(Words(ReadFileText(prefix_ / "lib/modules-load.d/padlink-uinput.conf")),
              std::vector<std::string>{"uinput"});
}

TEST_P(InstallTest, ProgramsThatWereBuiltAreInstalled) {
    if (fs::exists(BuildDir() + "/padlink")) {
        EXPECT_TRUE(Executable(driverDir_ / "padlink"));
        fs::path link = prefix_ / "bin/padlink";
        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(fs::read_symlink(link).is_relative()) << "the staging folder moves";
        EXPECT_TRUE(fs::equivalent(link, driverDir_ / "padlink"));
    }
    for (const char* program : {"padlink-sim", "padlinkctl"}) {
        if (fs::exists(BuildDir() + "/" + program)) {
            EXPECT_TRUE(Executable(prefix_ / "bin" / program)) << program;
        }
    }
}

// Whatever the install holds, now or later: a link that left the staging folder would point
// into the machine that builds the package.
TEST_P(InstallTest, EveryLinkIsRelativeAndResolvesInsideTheStagingFolder) {
    fs::path stage = fs::canonical(install_->stage);
    int links = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(stage)) {
        if (!entry.is_symlink()) continue;
        ++links;
        EXPECT_TRUE(fs::read_symlink(entry.path()).is_relative()) << entry.path();
        std::error_code error;
        fs::path target = fs::canonical(entry.path(), error);
        ASSERT_FALSE(error) << entry.path() << " points to nothing";
        EXPECT_EQ(target.string().rfind(stage.string() + "/", 0), 0u)
            << entry.path() << " -> " << target;
    }
    EXPECT_GE(links, 1);
}

// No installed text names the prefix the build was configured with, when the install was given
// another.
TEST_P(InstallTest, NoInstalledFileNamesTheConfigurePrefix) {
    const std::string& configured = install_->configurePrefix;
    ASSERT_FALSE(configured.empty());
    if (configured == install_->prefix) GTEST_SKIP() << "configured with " << configured;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(install_->stage)) {
        if (!entry.is_regular_file() || entry.is_symlink() || IsElf(entry.path())) continue;
        EXPECT_EQ(ReadFileText(entry.path()).find(configured + "/"), std::string::npos)
            << entry.path() << " names " << configured;
    }
}

INSTANTIATE_TEST_SUITE_P(Prefixes, InstallTest, ::testing::Values("/usr", "/srv/padlink"),
                         [](const auto& info) {
                             return std::string(info.param) == "/usr" ? "Usr" : "Srv";
                         });

// A prefix that the unit's ExecStart cannot carry stops the install before anything is
// installed, and says which option to change.
TEST(InstallPrefixTest, APrefixWithABlankInstallsNothingAndNamesTheOption) {
    ASSERT_NE(std::getenv("PADLINK_BUILD_DIR"), nullptr);
    const StagedInstall& install = InstallStaged("/srv/pad link");
    EXPECT_FALSE(install.installed);
    EXPECT_NE(install.log.find("CMAKE_INSTALL_PREFIX"), std::string::npos) << install.log;
    EXPECT_FALSE(fs::exists(install.stage)) << "a broken tree was installed";
}

}  // namespace
}  // namespace padlink::test
