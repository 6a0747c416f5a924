// The driver installed into a staging folder, with the prefix /usr where the build was configured
// for another, reads its settings as the installed driver does: the user's folder first, then
// the system folder of its own tree (the staging folder's etc/padlink), and it says which file it
// read from where. It runs against no sensor and ends by itself.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/staged_install.h"

namespace padlink::test {
namespace {

namespace fs = std::filesystem;

// A port of this machine where nobody listens: the driver's connection is refused at once.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

class InstalledSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = MakeTempDir();
        const StagedInstall& install = InstallStaged("/usr");
        ASSERT_TRUE(install.installed) << install.log;
        driver_ = install.Staged(install.DriverDir()) + "/padlink";
        system_ = install.Staged(install.SettingsDir());
        if (!fs::exists(driver_)) GTEST_SKIP() << "padlink is not built";
        fs::create_directories(dir_ + "/home");
        fs::create_directories(dir_ + "/run");
        fs::permissions(dir_ + "/run", fs::perms::owner_all);
        // The driver makes the shared block: one of another test run must be gone first.
        ASSERT_TRUE(WaitFor(
            [] {
                RemoveStaleShareBlock();
                return ReadShareBlockCopy().empty();
            },
            30000))
            << "another process keeps " << ShareBlockShmName();
    }

    // Runs the staged driver until it ends; its standard error, debug lines and all.
    std::string RunDriver() {
        ChildProcess driver({driver_, "--sensor", "tcp:127.0.0.1:" + std::to_string(ClosedPort()),
                             "--pointer", "none", "--verbose"},
                            {"HOME=" + dir_ + "/home",
                             "XDG_CONFIG_HOME=", "DISPLAY=", "XDG_RUNTIME_DIR=" + dir_ + "/run"},
                            dir_ + "/out.txt", dir_ + "/err.txt", dir_);
        int code = -1;
        EXPECT_TRUE(driver.WaitExit(20000, &code)) << "the driver does not end";
        return ReadFileText(dir_ + "/err.txt");
    }
    std::string UserFolder() const { return dir_ + "/home/.config/padlink"; }

    std::string dir_, driver_, system_;
};

TEST_F(InstalledSettingsTest, ReadsTheSystemFolderOfItsTreeUntilTheUserHasTheirOwn) {
    std::string err = RunDriver();
    EXPECT_NE(err.find("\nSettings: HW.txt from " + system_ + "/HW.txt\n"), std::string::npos)
        << err;
    EXPECT_NE(err.find("\npadlink: reading HW.txt from " + system_ + "/HW.txt\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("\npadlink: E4Config.txt and config.txt are read from the working folder " +
                       dir_ + "\n"),
              std::string::npos)
        << err;

    fs::create_directories(UserFolder());
    fs::copy_file(system_ + "/HW.txt", UserFolder() + "/HW.txt");
    err = RunDriver();
    EXPECT_NE(err.find("\npadlink: reading HW.txt from " + UserFolder() + "/HW.txt\n"),
              std::string::npos)
        << err;
}

}  // namespace
}  // namespace padlink::test
