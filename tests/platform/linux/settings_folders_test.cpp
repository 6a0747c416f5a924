// Where the Linux driver looks for its settings: --config-dir alone; the installed driver the
// user's folder, then the system folder; any other the folder of its executable. Checked as a
// rule, and on the backend in a temporary home folder.
#include "platform/linux/settings_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/share_block.h"
#include "platform/linux/linux_platform.h"
#include "platform/trace/trace_platform.h"
#include "settings/hw_settings.h"
#include "support/temp_dir.h"

namespace padlink::test {
namespace {

namespace fs = std::filesystem;

struct FoldersCase {
    const char* name;
    SettingsPlaces places;
    std::vector<std::string> folders;
};

class SettingsFoldersRuleTest : public ::testing::TestWithParam<FoldersCase> {};

TEST_P(SettingsFoldersRuleTest, FoldersInSearchOrder) {
    EXPECT_EQ(SettingsFolders(GetParam().places), GetParam().folders);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SettingsFoldersRuleTest,
    ::testing::Values(
        FoldersCase{"Installed",
                    {"", "/usr/libexec/padlink", "/etc/padlink", "/home/me/.config/padlink"},
                    {"/home/me/.config/padlink", "/etc/padlink"}},
        FoldersCase{"InstalledWithoutAHome",
                    {"", "/usr/libexec/padlink", "/etc/padlink", ""},
                    {"/etc/padlink"}},
        // No system folder: no install layout beside the driver.
        FoldersCase{"BuildTree",
                    {"", "/src/padlink/build/release", "", "/home/me/.config/padlink"},
                    {"/src/padlink/build/release"}},
        FoldersCase{
            "ConfigDirOfTheInstalledDriver",
            {"/srv/pen", "/usr/libexec/padlink", "/etc/padlink", "/home/me/.config/padlink"},
            {"/srv/pen"}},
        FoldersCase{"ConfigDirOfABuildTree",
                    {"/srv/pen", "/src/padlink/build", "", "/home/me/.config/padlink"},
                    {"/srv/pen"}}),
    [](const auto& info) { return std::string(info.param.name); });

std::string OwnFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/'));
}

// The Linux backend with its debug and plain lines kept for the test.
class ListeningPlatform : public LinuxPlatform {
  public:
    explicit ListeningPlatform(LinuxOptions options) : LinuxPlatform(std::move(options)) {}
    void DebugOut(const char* text) override { lines.push_back(text); }
    void Inform(const char* text) override { lines.push_back(std::string("! ") + text); }
    std::vector<std::string> lines;
};

// A temporary home folder with a user folder and a system folder, and a backend that reads them
// as the installed driver does.
class HomeSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value != nullptr ? value : "", value != nullptr});
        }
        setenv("HOME", (home_.Path() / "home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        fs::create_directories(User());
        fs::create_directories(System());
        Write(System() / "HW.txt", "system");
        Write(System() / "cam.dat", "35 0 18 9 0 d0 9 0 d0");
        Write(User() / "HW.txt", "user");
    }
    void TearDown() override {
        for (const Saved& s : saved_) {
            if (s.set)
                setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                unsetenv(s.name.c_str());
        }
    }

    fs::path User() const { return home_.Path() / "home/.config/padlink"; }
    fs::path System() const { return home_.Path() / "etc/padlink"; }
    static void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr) << path;
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    LinuxOptions Installed() const {
        LinuxOptions options;
        options.systemSettingsDir = System().string();
        options.debugToStderr = false;
        return options;
    }

    struct Saved {
        std::string name, value;
        bool set;
    };
    std::vector<Saved> saved_;
    TempDir home_;
};

TEST_F(HomeSettingsTest, TheUsersFileWinsAndTheSystemFolderGivesTheRest) {
    ListeningPlatform platform(Installed());
    EXPECT_EQ(platform.SettingsSearchOrder(),
              (std::vector<std::string>{User().string(), System().string()}));
    EXPECT_EQ(platform.SettingsPath("HW.txt"), (User() / "HW.txt").string());
    EXPECT_EQ(platform.SettingsPath("cam.dat"), (System() / "cam.dat").string());
    // In no folder: its place in the last one, which the reader then fails to open.
    EXPECT_EQ(platform.SettingsPath("Product_Def.dat"), (System() / "Product_Def.dat").string());
    const std::string folders = User().string() + " or " + System().string();
    EXPECT_EQ(platform.lines, (std::vector<std::string>{
                                  "Settings: HW.txt from " + (User() / "HW.txt").string(),
                                  "! reading HW.txt from " + (User() / "HW.txt").string(),
                                  "Settings: cam.dat from " + (System() / "cam.dat").string(),
                                  "! reading cam.dat from " + (System() / "cam.dat").string(),
                                  "Settings: no Product_Def.dat in " + folders,
                                  "! no Product_Def.dat in " + folders,
                              }));
    // HW.txt is read at every connection: the lines come once.
    platform.lines.clear();
    platform.SettingsPath("HW.txt");
    EXPECT_TRUE(platform.lines.empty());
    // Until the file moves: the user took theirs away.
    fs::remove(User() / "HW.txt");
    EXPECT_EQ(platform.SettingsPath("HW.txt"), (System() / "HW.txt").string());
    EXPECT_EQ(platform.lines.size(), 2u);
}

TEST_F(HomeSettingsTest, XdgConfigHomeMovesTheUsersFolder) {
    setenv("XDG_CONFIG_HOME", (home_.Path() / "xdg").c_str(), 1);
    Write(home_.Path() / "xdg/padlink/cam.dat", "35 0 18 9 0 d0 9 0 d0");
    ListeningPlatform platform(Installed());
    EXPECT_EQ(platform.SettingsSearchOrder().front(), (home_.Path() / "xdg/padlink").string());
    EXPECT_EQ(platform.SettingsPath("cam.dat"), (home_.Path() / "xdg/padlink/cam.dat").string());
    EXPECT_EQ(platform.SettingsPath("HW.txt"), (System() / "HW.txt").string());
}

TEST_F(HomeSettingsTest, ConfigDirOverridesBothFolders) {
    Write(home_.Path() / "cfg/HW.txt", "given");
    LinuxOptions options = Installed();
    options.configDir = (home_.Path() / "cfg").string();
    ListeningPlatform platform(options);
    EXPECT_EQ(platform.SettingsSearchOrder(), std::vector<std::string>{options.configDir});
    EXPECT_EQ(platform.SettingsPath("HW.txt"), options.configDir + "/HW.txt");
    EXPECT_EQ(platform.SettingsPath("cam.dat"), options.configDir + "/cam.dat");
}

TEST_F(HomeSettingsTest, ADriverThatIsNotInstalledReadsItsOwnFolder) {
    LinuxOptions options = Installed();
    options.systemSettingsDir.clear();  // and no install layout beside the test program
    ListeningPlatform platform(options);
    EXPECT_EQ(platform.SettingsSearchOrder(), std::vector<std::string>{OwnFolder()});
    EXPECT_EQ(platform.ExecutableDir(), OwnFolder());
}

// One user's hold mode: their HW.txt, read through the core's reader, switches it on while
// the system's keeps it off for everyone else.
TEST_F(HomeSettingsTest, AUsersHwTxtSwitchesTheHoldModeForThatUser) {
    const std::string hw =
        "R_Start 200 H 1239 R_Mode 22 BuffThr 88 R 0 bwuse 0 maxW 16 PreSet 0 V 0 Side 0 "
        "CalAlg 0 dL 0 dR 0 dT 0 dB 0 maxOn 0 BeepOn 1.0 DotOn 1 spX 0.0 spY 0.0 moveThr 0 "
        "Spare22 0 VInfo 0 Bar 1 HoldMode %d SignKMode 0 Spare27 0 Spare28 0 Spare29 0 "
        "vendorID 1209 productID 0001";
    char text[512];
    std::snprintf(text, sizeof text, hw.c_str(), 0);
    Write(System() / "HW.txt", text);
    std::snprintf(text, sizeof text, hw.c_str(), 1);
    Write(User() / "HW.txt", text);

    ListeningPlatform platform(Installed());
    SetPlatform(&platform);
    ShareBlock block{};
    lpShare = &block;
    padlink::hw.Reset();
    ReadHwSettings();
    EXPECT_EQ(ShareLoad(block.HoldMode), 1);
    fs::remove(User() / "HW.txt");
    ReadHwSettings();
    EXPECT_EQ(ShareLoad(block.HoldMode), 0);
    lpShare = nullptr;
    SetPlatform(nullptr);
}

// The Linux backend with the person's lines kept for the test, as "warning: ..." or plain.
class TellingPlatform : public LinuxPlatform {
  public:
    explicit TellingPlatform(LinuxOptions options) : LinuxPlatform(std::move(options)) {}
    void DebugOut(const char*) override {}
    void Tell(Notice level, const char* text) override {
        told.push_back((level == Notice::Warning ? "warning: " : "") + std::string(text));
    }
    std::vector<std::string> told;
};

// Without a HW.txt to read, the person reads one line that says why, from the settings search;
// the message box of the driver stays in the trace.
TEST(HwTxtLinesTest, NoFileOrAFolderInItsPlaceIsSaidInOneLine) {
    struct Case {
        const char* name;
        bool folder;
        const char* line;  // with DIR for the settings folder
    };
    const Case cases[] = {
        {"missing", false, "no HW.txt in DIR"},
        {"folder", true, "warning: DIR/HW.txt is a folder, not a file; no HW.txt is read"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.folder) fs::create_directory(dir.Path() / "HW.txt");
        LinuxOptions options;
        options.configDir = dir.Path().string();
        options.debugToStderr = false;
        TellingPlatform platform(options);
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        TracePlatform trace(platform, out);
        SetPlatform(&trace);
        ShareBlock block{};
        lpShare = &block;
        padlink::hw.Reset();
        ReadHwSettings();
        lpShare = nullptr;
        SetPlatform(nullptr);

        std::string line = c.line;
        line.replace(line.find("DIR"), 3, dir.Path().string());
        EXPECT_EQ(platform.told, std::vector<std::string>{line}) << c.name;
        std::rewind(out);
        std::string traced;
        char chunk[512];
        while (std::fgets(chunk, sizeof chunk, out) != nullptr) traced += chunk;
        std::fclose(out);
        EXPECT_NE(traced.find(" msgbox Orvane Driver\tCannot open HW.txt for scale reading. Using "
                              "default values.\n"),
                  std::string::npos)
            << c.name << "\n"
            << traced;
    }
}

// What a platform has said is its own: a second platform on the same folder says the line again,
// while each says it only once however often it searches.
TEST(HwTxtLinesTest, EachPlatformSaysItsLinesOnce) {
    TempDir dir;
    LinuxOptions options;
    options.configDir = dir.Path().string();
    options.debugToStderr = false;
    const std::vector<std::string> once = {"no HW.txt in " + dir.Path().string()};
    TellingPlatform first(options);
    first.SettingsPath("HW.txt");
    first.SettingsPath("HW.txt");
    EXPECT_EQ(first.told, once);
    TellingPlatform second(options);
    second.SettingsPath("HW.txt");
    EXPECT_EQ(second.told, once);
}

// A file that this user may not read is said to be one, in its one line. Root reads every file:
// as root, the search runs in a child as another user.
TEST(HwTxtLinesDeathTest, AFileThisUserMayNotReadIsSaidInOneLine) {
    TempDir dir;
    const fs::path file = dir.Write("HW.txt", "R_Start 200\n");
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    fs::permissions(file, fs::perms::none);
    const std::vector<std::string> expected = {"warning: cannot read " + file.string() +
                                               " (Permission denied); no HW.txt is read"};
    EXPECT_EXIT(
        {
            if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
            LinuxOptions options;
            options.configDir = dir.Path().string();
            options.debugToStderr = false;
            TellingPlatform platform(options);
            platform.SettingsPath("HW.txt");
            _exit(platform.told == expected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace padlink::test
