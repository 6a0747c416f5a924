// The runtime folder without $XDG_RUNTIME_DIR: a private folder of the user's, never a folder
// that other users share.
#include "companion/runtime_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace padlink::test {
namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(RuntimeDir, IsMadePrivateWhenMissingAndTakenAgainAsItIs) {
    TempDir parent;
    const std::string expected = parent.Path().string() + "/padlink-" + std::to_string(getuid());
    const mode_t previous = umask(0);  // what the folder gets does not hang on the umask
    std::string problem;
    EXPECT_EQ(PrivateRuntimeDir(parent.Path().string(), &problem), expected);
    umask(previous);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(ModeOf(expected), 0700u);
    EXPECT_EQ(PrivateRuntimeDir(parent.Path().string(), &problem), expected);
    EXPECT_EQ(problem, "");
}

// Anything else at the folder's place is refused with a line that says what is wrong: another
// user could otherwise put a FIFO, a link or a lock of their own where the driver looks.
struct Planted {
    const char* name;
    std::function<void(const std::string& path)> plant;
    const char* why;
    bool rootOnly;
};

void PrintTo(const Planted& p, std::ostream* os) {
    *os << p.name;
}

class PlantedRuntimeDirTest : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedRuntimeDirTest, IsRefused) {
    const Planted& p = GetParam();
    if (p.rootOnly && getuid() != 0) GTEST_SKIP() << "only root can give a folder away";
    TempDir parent;
    const std::string path = parent.Path().string() + "/padlink-" + std::to_string(getuid());
    p.plant(path);
    std::string problem;
    EXPECT_EQ(PrivateRuntimeDir(parent.Path().string(), &problem), "");
    EXPECT_EQ(problem,
              "the runtime folder " + path + " " + p.why + "; remove it, or set XDG_RUNTIME_DIR");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PlantedRuntimeDirTest,
    ::testing::Values(Planted{"OpenToOthers",
                              [](const std::string& path) {
                                  EXPECT_EQ(mkdir(path.c_str(), 0777), 0);
                                  EXPECT_EQ(chmod(path.c_str(), 0777), 0);
                              },
                              "may be used by other users (mode 0777, not 0700)", false},
                      Planted{"ALink",
                              [](const std::string& path) {
                                  EXPECT_EQ(mkdir((path + "-real").c_str(), 0700), 0);
                                  EXPECT_EQ(symlink((path + "-real").c_str(), path.c_str()), 0);
                              },
                              "is a link, not a folder", false},
                      Planted{"AFile",
                              [](const std::string& path) {
                                  EXPECT_EQ(close(creat(path.c_str(), 0600)), 0);
                              },
                              "is not a folder", false},
                      Planted{"AnotherUsers",
                              [](const std::string& path) {
                                  EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
                                  EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0);
                              },
                              "belongs to another user (uid 65534)", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace padlink::test
