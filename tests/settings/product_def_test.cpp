// Reading Product_Def.dat: the file's geometry, the defaults by device, and geometry refused.
#include "settings/product_def.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "settings/settings_file.h"
#include "settings_fixture.h"

namespace padlink::test {
namespace {

// Checks which node counts and cell sizes ReadProductDef leaves in the global geometry. The
// device's Type and Ver, set in the shared block by SetDevice, choose the defaults; a complete
// Product_Def.dat within the limits replaces them, and a refused one brings a notice and the
// defaults. SetDevice has to run before ReadProductDef, since the read takes both fields from the
// block. Geometry turns the result into one string, nodes first and then cells, so that a single
// comparison covers the four fields.
class ProductDefTest : public SettingsTest {
  protected:
    void SetDevice(int32_t type, int32_t ver) {
        share().Type = type;
        share().Ver = ver;
    }

    std::string Geometry() const {
        return std::to_string(geometry.NodesU) + "/" + std::to_string(geometry.NodesV) + " " +
               std::to_string(geometry.CellU) + "/" + std::to_string(geometry.CellV);
    }
};

TEST_F(ProductDefTest, WithoutTheFileTheDeviceChoosesTheGeometry) {
    struct Case {
        int32_t type, ver;
        const char* geometry;
        const char* line;
    };
    // For types 02 and 30 a Ver of 0 selects the 250/250 geometry and the other Ver tried selects
    // 338/350 3/2. Type 41 gives the same geometry for Ver 7 and 0. The debug line writes Type in
    // hexadecimal, padded to two places with a blank.
    const Case cases[] = {
        {0x02, 0, "250/250 3/3", "debug Type= 2 Ver= 0 - 250/250  3/3"},
        {0x02, 1, "338/350 3/2", "debug Type= 2 Ver= 1 - 338/350  3/2"},
        {0x30, 0, "250/250 4/3", "debug Type=30 Ver= 0 - 250/250  4/3"},
        {0x30, 2, "338/350 3/2", "debug Type=30 Ver= 2 - 338/350  3/2"},
        {0x41, 7, "338/500 3/1", "debug Type=41 Ver= 7 - 338/500  3/1"},
        {0x41, 0, "338/500 3/1", "debug Type=41 Ver= 0 - 338/500  3/1"},
        {0x55, 0, "338/350 3/2", "debug Type=55 Ver= 0 - 338/350  3/2"},
    };
    for (const Case& c : cases) {
        plat().ClearEvents();
        SetDevice(c.type, c.ver);
        ReadProductDef();
        EXPECT_EQ(Geometry(), c.geometry) << std::hex << c.type << " " << c.ver;
        EXPECT_EQ(plat().Events(), std::vector<std::string>{c.line});
    }
}

TEST_F(ProductDefTest, TheFileOverridesTheDevice) {
    SetDevice(0x41, 7);
    dir_.Write("Product_Def.dat", "400 600\n2 5\n");
    ReadProductDef();
    EXPECT_EQ(Geometry(), "400/600 2/5");
    // The line still names the device's type and version, but with the geometry from the file
    // instead of 338/500 3/1.
    EXPECT_EQ(plat().Events(), std::vector<std::string>{"debug Type=41 Ver= 7 - 400/600  2/5"});
}

TEST_F(ProductDefTest, GeometryOutsideTheTablesIsRefusedForTheDefaults) {
    SetDevice(0x41, 7);
    struct Case {
        const char* text;
        bool taken;
    };
    // Each refused text breaks one limit: 801 and 1 lie just outside 2 to 800, and 0 is just below
    // the smallest cell. The last two texts sit on the limits and are taken.
    const Case cases[] = {
        {"801 500 3 1", false}, {"338 801 3 1", false}, {"1 500 3 1", false},
        {"338 1 3 1", false},   {"338 500 0 1", false}, {"338 500 3 -2", false},
        {"-5 500 3 1", false},  {"800 800 1 1", true},  {"2 2 1 1", true},
    };
    for (const Case& c : cases) {
        // Without the reset, values left by the case before could pass for the result of this one.
        geometry.Reset();
        plat().ClearEvents();
        dir_.Write("Product_Def.dat", c.text);
        ReadProductDef();
        const std::vector<std::string> events = plat().Events();
        if (c.taken) {
            EXPECT_EQ(events.size(), 1u) << c.text;
            // Neither accepted text equals the defaults for type 41, so a difference is enough to
            // show that the file was used.
            EXPECT_NE(Geometry(), "338/500 3/1") << c.text;
            EXPECT_TRUE(plat().Notices().empty()) << c.text;
        } else {
            EXPECT_EQ(Geometry(), "338/500 3/1") << c.text;
            ASSERT_EQ(events.size(), 2u) << c.text;  // the refusal, then the geometry in use
            EXPECT_EQ(events[1], "debug Type=41 Ver= 7 - 338/500  3/1");
            ASSERT_EQ(plat().Notices().size(), 1u) << c.text;
            EXPECT_THAT(plat().Notices()[0],
                        ::testing::EndsWith("cannot be used (nodes 2 to 800 along each axis, "
                                            "cells of 1 or more); the sensor type's geometry is "
                                            "used"));
        }
    }
}

// Half a geometry is no geometry: a short file counts as refused.
TEST_F(ProductDefTest, AShortFileIsRefusedForTheDefaults) {
    SetDevice(0x55, 0);
    // These values differ from both the defaults and the file, so the result shows that the
    // defaults overwrite an earlier geometry and that the 300 and 200 read before the x are not
    // kept.
    geometry.NodesU = 100, geometry.NodesV = 100, geometry.CellU = 4, geometry.CellV = 4;
    dir_.Write("Product_Def.dat", "300 200 x 1");
    ReadProductDef();
    EXPECT_EQ(Geometry(), "338/350 3/2");
    EXPECT_EQ(plat().Events().size(), 2u);
    EXPECT_EQ(plat().Notices(),
              std::vector<std::string>{"warning: " + SettingsPath("Product_Def.dat") +
                                       ": only 2 of 4 values could be read (\"x\" is not a "
                                       "number); the sensor type's geometry is used"});
}

}  // namespace
}  // namespace padlink::test
