// The layout file beside the installed driver: its places are taken relative to the driver's
// folder, so that a moved prefix or a staging folder finds its own tree; a folder without the
// file is no installed driver's.
#include "platform/linux/install_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace padlink::test {
namespace {

struct PlaceCase {
    const char* name;
    const char* layout;  // nullptr: no layout file
    const char* key;
    const char* place;  // below the driver's folder's parent of parents, "" for none
};

class InstalledPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(InstalledPlaceTest, PlaceFollowsTheDriversFolder) {
    const PlaceCase& c = GetParam();
    TempDir root;
    // The driver of a prefix /usr below a staging folder.
    std::filesystem::path driverDir = root.Path() / "usr/libexec/padlink";
    std::filesystem::create_directories(driverDir);
    if (c.layout != nullptr) root.Write("usr/libexec/padlink/layout", c.layout);
    std::string expected = c.place[0] == '\0' ? "" : (root.Path() / c.place).string();
    EXPECT_EQ(InstalledPlace(driverDir.string(), c.key), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, InstalledPlaceTest,
    ::testing::Values(
        PlaceCase{"SettingsOutsideThePrefix",
                  "system-settings ../../../etc/padlink\nudev-rule ../../lib/udev/x.rules\n",
                  "system-settings", "etc/padlink"},
        PlaceCase{"SecondLine",
                  "system-settings ../../../etc/padlink\nudev-rule ../../lib/udev/x.rules\n",
                  "udev-rule", "usr/lib/udev/x.rules"},
        PlaceCase{"SettingsInsideThePrefix", "system-settings ../../etc/padlink", "system-settings",
                  "usr/etc/padlink"},
        PlaceCase{"TrailingSlash", "system-settings ../../etc/padlink/\n", "system-settings",
                  "usr/etc/padlink"},
        PlaceCase{"OnlyAWholeNameCounts", "system-settings-old ../../etc/padlink\n",
                  "system-settings", ""},
        PlaceCase{"NameWithoutAPlace", "system-settings\n", "system-settings", ""},
        PlaceCase{"EmptyFile", "", "system-settings", ""},
        PlaceCase{"NoLayoutFile", nullptr, "system-settings", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace padlink::test
