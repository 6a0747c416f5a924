// The systemd user unit as the install writes it: systemd accepts it, it restarts the driver
// after a crash but not after the exit codes that a restart cannot mend, it waits for the
// session's display and works in the user's settings folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/exit_codes.h"
#include "support/child_process.h"
#include "support/staged_install.h"

namespace padlink::test {
namespace {

namespace fs = std::filesystem;

class UserUnitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* build = std::getenv("PADLINK_BUILD_DIR");
        ASSERT_NE(build, nullptr) << "run through ctest, or set PADLINK_BUILD_DIR";
        build_ = build;
        const StagedInstall& install = InstallStaged("/usr");
        ASSERT_TRUE(install.installed) << install.log;
        unit_ = ReadFileText(install.Staged("/usr/lib/systemd/user/padlink.service"));
        ASSERT_FALSE(unit_.empty());
    }
    bool HasLine(const std::string& line) const {
        return unit_.find("\n" + line + "\n") != std::string::npos;
    }

    fs::path build_;
    std::string unit_;
};

TEST_F(UserUnitTest, RestartsAfterACrashButNotAfterWhatARestartCannotMend) {
    using namespace exit_code;
    const std::string lines[] = {
        "Restart=on-failure",
        "RestartSec=5",
        "StartLimitIntervalSec=60",
        "StartLimitBurst=5",
        "SuccessExitStatus=" + std::to_string(kNoSensor),
        "RestartPreventExitStatus=" + std::to_string(kNoSensor) + " " +
            std::to_string(kBadCommandLine) + " " + std::to_string(kBadSettings),
    };
    for (const std::string& line : lines) EXPECT_TRUE(HasLine(line)) << line << "\n" << unit_;
}

TEST_F(UserUnitTest, WaitsForTheSessionsDisplayAndWorksInTheUsersFolder) {
    for (const char* line :
         {"PartOf=graphical-session.target", "After=graphical-session.target",
          "ConditionEnvironment=|DISPLAY", "ConditionEnvironment=|WAYLAND_DISPLAY",
          "ConfigurationDirectory=padlink", "WorkingDirectory=%E/padlink",
          "EnvironmentFile=-%E/padlink/padlink.env"})
        EXPECT_TRUE(HasLine(line)) << line << "\n" << unit_;
}

TEST_F(UserUnitTest, SystemdAcceptsTheUnit) {
    if (std::system("command -v systemd-analyze > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "systemd-analyze is not installed: the unit is not verified";
    if (!fs::exists(build_ / "padlink")) GTEST_SKIP() << "padlink is not built";
    char folder[] = "/tmp/padlink-unit-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const fs::path dir = folder;
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    // systemd checks that the command exists: the built driver stands in for the installed one.
    std::string unit = unit_;
    size_t start = unit.find("\nExecStart=") + 11;
    size_t end = unit.find(' ', start);
    unit.replace(start, end - start, (build_ / "padlink").string());
    std::ofstream(dir / "padlink.service") << unit;
    std::string command = "cd '" + dir.string() + "' && XDG_RUNTIME_DIR='" + dir.string() +
                          "/run' systemd-analyze verify --user padlink.service > out.txt 2>&1";
    int status = std::system(command.c_str());
    std::string out = ReadFileText(dir / "out.txt");
    fs::remove_all(dir);
    EXPECT_EQ(status, 0) << out;
    // Unknown keys and unparsable values are only warned about: none may be there.
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace padlink::test
