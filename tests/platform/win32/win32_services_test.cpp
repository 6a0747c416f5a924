// The named section, the instance mutex, the folder of the executable and the tone's pacing on
// Windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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

// A section that exists when the driver makes its own was made by the companion in the meantime:
// the create gives none, so that the driver opens it as the companion's.
TEST(Win32SectionTest, CreateGivesNoneWhenTheSectionExistsAlready) {
    Win32Platform plat{Win32Options{}};
    std::string name = UniqueName("meanwhile");
    HANDLE companion =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, name.c_str());
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(plat.CreateSection(name.c_str(), kSize), nullptr);
    EXPECT_NE(plat.OpenSection(name.c_str(), kSize), nullptr);
    CloseHandle(companion);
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

// File names are not case-sensitive on Windows: the same program typed in capitals is the same
// driver.
TEST(Win32InstanceLockTest, NameDifferingOnlyInCaseIsTheSameLock) {
    Win32Platform plat{Win32Options{}};
    std::string name = UniqueName("Case");
    EXPECT_TRUE(plat.AcquireInstanceLock(name.c_str()));
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    EXPECT_FALSE(plat.AcquireInstanceLock(upper.c_str()));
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

// The user's folder %APPDATA%\Padlink, which the user may edit, comes before the folder of the
// executable (under Program Files, the package's); a file in neither has its place in the last.
TEST(Win32PathsTest, UsersFolderComesBeforeTheExecutableFolder) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string appdata = std::string(temp) + UniqueName("appdata");
    const std::string user = appdata + "\\Padlink";
    ASSERT_TRUE(CreateDirectoryA(appdata.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(user.c_str(), nullptr));
    HANDLE file = CreateFileA((user + "\\HW.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    char before[MAX_PATH] = {};
    DWORD had = GetEnvironmentVariableA("APPDATA", before, MAX_PATH);
    SetEnvironmentVariableA("APPDATA", appdata.c_str());

    Win32Platform plat{Win32Options{}};
    EXPECT_EQ(plat.SettingsFolders(), (std::vector<std::string>{user, plat.ExecutableDir()}));
    EXPECT_EQ(plat.SettingsPath("HW.txt"), user + "\\HW.txt");
    EXPECT_EQ(plat.SettingsPath("Product_Def.dat"), plat.ExecutableDir() + "\\Product_Def.dat");
    // --config-dir is the only folder.
    Win32Options options;
    options.configDir = "C:\\settings";
    EXPECT_EQ(Win32Platform(options).SettingsPath("HW.txt"), "C:\\settings\\HW.txt");

    SetEnvironmentVariableA("APPDATA", had != 0 ? before : nullptr);
    DeleteFileA((user + "\\HW.txt").c_str());
    RemoveDirectoryA(user.c_str());
    RemoveDirectoryA(appdata.c_str());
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
