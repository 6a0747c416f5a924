// The named section, the instance mutex, the folder of the executable and the tone's pacing on
// Windows.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/win32_platform.h"
#include "win32_test_names.h"

namespace padlink::test {
namespace {

constexpr size_t kSize = 16384;

TEST(Win32SectionTest, CreatedSectionIsZeroAndSharedWithWhoeverOpensIt) {
    Win32Platform plat{Win32Options{}};
    std::string name = UniqueName("section");
    EXPECT_EQ(plat.OpenSection(name.c_str(), kSize), nullptr);

    auto* created = static_cast<uint8_t*>(plat.CreateSection(name.c_str(), kSize));
    ASSERT_NE(created, nullptr);
    uint8_t zero[kSize] = {};
    EXPECT_EQ(std::memcmp(created, zero, kSize), 0);

    auto* opened = static_cast<uint8_t*>(plat.OpenSection(name.c_str(), kSize));
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, created);  // a second view of the same memory
    created[120] = 9;
    created[kSize - 1] = 0x5A;
    EXPECT_EQ(opened[120], 9);
    EXPECT_EQ(opened[kSize - 1], 0x5A);
}

TEST(Win32SectionTest, SectionSmallerThanTheBlockIsNotUsed) {
    Win32Platform plat{Win32Options{}};
    std::string name = UniqueName("small");
    HANDLE small =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(plat.OpenSection(name.c_str(), kSize), nullptr);
    CloseHandle(small);
}

TEST(Win32InstanceLockTest, SecondHolderOfTheNameIsRefused) {
    Win32Platform plat{Win32Options{}};
    std::string name = UniqueName("lock");
    EXPECT_TRUE(plat.AcquireInstanceLock(name.c_str()));
    EXPECT_FALSE(plat.AcquireInstanceLock(name.c_str()));
    EXPECT_TRUE(plat.AcquireInstanceLock(UniqueName("other").c_str()));
}

TEST(Win32PathsTest, ExecutableDirIsTheModuleFolderWithoutItsSeparator) {
    Win32Platform plat{Win32Options{}};
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string dir = plat.ExecutableDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '\\');
    EXPECT_EQ(std::string(module).rfind(dir + "\\", 0), 0u);
    EXPECT_EQ(std::string(module).find('\\', dir.size() + 1), std::string::npos);
    EXPECT_EQ(plat.PathSeparator(), '\\');
}

TEST(Win32PathsTest, ConfigDirStandsForTheExecutableFolder) {
    Win32Options options;
    options.configDir = "C:\\settings";
    EXPECT_EQ(Win32Platform(options).ExecutableDir(), "C:\\settings");
}

TEST(Win32ToneTest, ToneHoldsTheCallerForItsLengthWithOrWithoutSound) {
    Win32Platform plat{Win32Options{}};
    for (bool sound : {true, false}) {
        ULONGLONG start = GetTickCount64();
        plat.ToneOrWait(440, 60, sound);
        EXPECT_GE(GetTickCount64() - start, 60u) << "sound " << sound;
    }
}

}  // namespace
}  // namespace padlink::test
