// The readers of HW.txt, cam.dat and Product_Def.dat take each file from where the platform's
// settings folders say it lies, and HW.txt's record lines name that file's folder.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "settings/cam_dat.h"
#include "settings/hw_settings.h"
#include "settings/product_def.h"
#include "settings_fixture.h"

namespace padlink::test {
namespace {

// A backend whose settings folders put each file somewhere of its own: a user's folder and a
// system folder, as the installed driver on Linux has them.
class FoldersPlatform : public RecordingPlatform {
  public:
    std::string SettingsPath(const char* fileName) override {
        auto found = paths.find(fileName);
        return found != paths.end() ? found->second : RecordingPlatform::SettingsPath(fileName);
    }
    std::map<std::string, std::string> paths;
};

class SettingsPathTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        auto folders = std::make_unique<FoldersPlatform>();
        folders_ = folders.get();
        plat_ = std::move(folders);
        SetPlatform(plat_.get());
        plat().SetExecutableDir(dir_.Path().string());
        std::filesystem::create_directories(dir_.Path() / "user");
        std::filesystem::create_directories(dir_.Path() / "system");
    }
    // A file's path as the platform gives it, and as the recorded debug lines write it.
    std::string In(const char* folder, const char* name) {
        const char separator = plat().PathSeparator();
        return dir_.Path().string() + separator + folder + separator + name;
    }
    std::string Recorded(const char* folder, const char* name) {
        return RecordedPath(dir_.Path().string() + plat().PathSeparator() + folder, name);
    }

    FoldersPlatform* folders_ = nullptr;
};

TEST_F(SettingsPathTest, EachFileIsReadFromWhereThePlatformFindsIt) {
    dir_.Write("user/HW.txt",
               "R_Start 200 H 1239 R_Mode 22 BuffThr 88 R 0 bwuse 0 maxW 16 PreSet 0 V 0 Side 0 "
               "CalAlg 0 dL 0 dR 0 dT 0 dB 0 maxOn 0 BeepOn 1.0 DotOn 1 spX 0.0 spY 0.0 "
               "moveThr 0 Spare22 0 VInfo 0 Bar 1 HoldMode 1 SignKMode 0 Spare27 0 Spare28 0 "
               "Spare29 0 vendorID 1209 productID 0001");
    dir_.Write("system/cam.dat", "35 0 20 9 0 d0 9 0 d1");
    dir_.Write("system/Product_Def.dat", "300 400 2 3");
    folders_->paths = {{"HW.txt", In("user", "HW.txt")},
                       {"cam.dat", In("system", "cam.dat")},
                       {"Product_Def.dat", In("system", "Product_Def.dat")}};

    ReadHwSettings();
    EXPECT_EQ(ShareLoad(share().HoldMode), 1) << "the user's hold mode";
    const std::vector<std::string> events = plat().Events();
    ASSERT_GE(events.size(), 5u);
    // The companion's files are named beside the HW.txt that was read.
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 5),
              (std::vector<std::string>{"debug CheckHW:", "debug " + Recorded("user", "HW.txt"),
                                        "debug " + Recorded("user", "refN.txt"),
                                        "debug " + Recorded("user", "abc.dat"),
                                        "debug " + Recorded("user", "scw_cal.dat")}));

    plat().ClearEvents();
    CamDat dat = ReadCamDat();
    EXPECT_TRUE(dat.fromFile);
    EXPECT_EQ(dat.writes[2].low, 0xd1);
    EXPECT_EQ(plat().Events(),
              std::vector<std::string>{"debug To read " + Recorded("system", "cam.dat")});

    ReadProductDef();
    EXPECT_EQ(geometry.NodesU, 300);
    EXPECT_EQ(geometry.CellV, 3);
}

// A backend without folders of its own reads beside the executable, as before.
TEST_F(SettingsPathTest, WithoutFoldersOfItsOwnThePlatformReadsBesideTheExecutable) {
    EXPECT_EQ(Plat().SettingsPath("HW.txt"),
              dir_.Path().string() + plat().PathSeparator() + "HW.txt");
}

}  // namespace
}  // namespace padlink::test
