// Two users logged in at once: each one's driver has a shared block of its own, which the other
// can neither take nor spoil.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "forked_child.h"
#include "platform/linux/linux_platform.h"

namespace padlink::test {
namespace {

constexpr size_t kSize = 16384;
constexpr uid_t kOtherUser = 65534;  // nobody

TEST(SecondUser, TheSectionsNameCarriesTheUsersId) {
    EXPECT_EQ(SectionShmName("ScwMapFile"), "/ScwMapFile" + std::to_string(getuid()));
}

TEST(SecondUser, AnotherUsersDriverMakesItsOwnBlockBesideOurs) {
    if (getuid() != 0) GTEST_SKIP() << "only root can run a child as another user";
    TestSectionName name;
    LinuxPlatform platform({});
    auto* ours = static_cast<uint8_t*>(platform.CreateSection(name.Name(), kSize));
    ASSERT_NE(ours, nullptr);
    std::memset(ours, 0x11, kSize);

    // The other user's driver: finds no block of its own to join, makes one, and writes it.
    ForkedChild other([&](ForkedChild&) {
        if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) return 2;
        LinuxPlatform theirs({});
        if (theirs.OpenSection(name.Name(), kSize) != nullptr) return 3;
        auto* block = static_cast<uint8_t*>(theirs.CreateSection(name.Name(), kSize));
        if (block == nullptr) return 4;
        std::memset(block, 0x22, kSize);
        shm_unlink(SectionShmName(name.Name()).c_str());
        return 0;
    });
    EXPECT_EQ(other.Wait(), 0) << "2 no other user, 3 joined ours, 4 no block of its own";
    for (size_t i = 0; i < kSize; ++i) ASSERT_EQ(ours[i], 0x11) << "byte " << i;
}

}  // namespace
}  // namespace padlink::test
