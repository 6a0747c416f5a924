// Reading HW.txt: every row, the scaling, the debug lines, and files that are short or odd.
#include "settings/hw_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/version.h"
#include "settings_fixture.h"

namespace padlink::test {
namespace {

using ::testing::ElementsAre;

// One row of a test HW.txt: its label, the value as written and the value it must be stored as.
struct Row {
    const char* label;
    const char* text;
    double stored;
    std::function<double()> get;
};

std::vector<Row> Rows() {
    return {
        {"R_Start", "210", 210, [] { return hw.R_Start; }},
        {"H", "1240", 1240, [] { return hw.H; }},
        {"R_Mode", "2a", 0x2a, [] { return hw.R_Mode; }},
        {"BuffThr", "90", 90, [] { return hw.BuffThr; }},
        {"R", "3", 300, [] { return hw.R; }},
        {"bwuse", "1", 1, [] { return hw.bwuse; }},
        {"maxW", "20", 20, [] { return hw.maxW; }},
        {"PreSet", "2", 2, [] { return hw.PreSet; }},
        {"V", "3", 3, [] { return hw.V; }},
        {"Side", "4", 4, [] { return hw.Side; }},
        {"CalAlg", "5", 5, [] { return hw.CalAlg; }},
        {"dL", "-6", -6, [] { return hw.dL; }},
        {"dR", "7", 7, [] { return hw.dR; }},
        {"dT", "8", 8, [] { return hw.dT; }},
        {"dB", "9", 9, [] { return hw.dB; }},
        {"maxOn", "4", 200, [] { return hw.maxOn; }},
        {"BeepOn", "0.5", 0.5, [] { return hw.BeepOn; }},
        {"DotOn", "0", 0, [] { return hw.DotOn; }},
        {"spX", "2.5", 2.5, [] { return hw.spX; }},
        {"spY", "-1.25", -1.25, [] { return hw.spY; }},
        {"moveThr", "11", 11, [] { return ShareLoad(lpShare->moveThr); }},
        {"Spare22", "12", 12, [] { return ShareLoad(lpShare->Spare22); }},
        {"VInfo", "13", 13, [] { return ShareLoad(lpShare->VInfo); }},
        {"Bar", "0", 0, [] { return hw.Bar; }},
        {"HoldMode", "1", 1, [] { return ShareLoad(lpShare->HoldMode); }},
        {"SignKMode", "1", 1, [] { return ShareLoad(lpShare->SignKMode); }},
        {"Spare27", "27", 27, [] { return hw.Spare27; }},
        {"Spare28", "28", 28, [] { return hw.Spare28; }},
        {"Spare29", "29", 29, [] { return hw.Spare29; }},
        {"vendorID", "1d57", 0x1d57, [] { return hw.vendorID; }},
        {"productID", "ac01", 0xac01, [] { return hw.productID; }},
    };
}

class HwSettingsTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // Fields of the block keep what the companion put there until HW.txt says otherwise.
        share().moveThr = 71, share().Spare22 = 72, share().VInfo = 73;
        share().HoldMode = 74, share().SignKMode = 75;
    }

    // The HW.txt text of the rows, `labelOf` giving each row's label.
    static std::string Text(const std::vector<Row>& rows,
                            const std::function<std::string(const Row&)>& labelOf) {
        std::string text;
        for (const Row& row : rows) text += labelOf(row) + " " + row.text + "\r\n";
        return text;
    }

    std::vector<double> Stored() {
        std::vector<double> out;
        for (const Row& row : Rows()) out.push_back(row.get());
        return out;
    }
};

TEST_F(HwSettingsTest, ReadsEveryRowAndPutsTheFourInfoLines) {
    dir_.Write("HW.txt", Text(Rows(), [](const Row& row) { return std::string(row.label); }));
    EXPECT_EQ(ReadHwSettings(), 1);
    for (const Row& row : Rows()) EXPECT_EQ(row.get(), row.stored) << row.label;
    EXPECT_THAT(
        plat().Events(),
        ElementsAre(
            "debug CheckHW:", "debug " + Beside("HW.txt"), "debug " + Beside("refN.txt"),
            "debug " + Beside("abc.dat"), "debug " + Beside("scw_cal.dat"),
            "debug Debug information. Glidex system. ------- GlidexHID_V2.2.0.6 -------- .\\n",
            "debug \\nHW info: R_Start=210,H=1240,R_Mode=2a BuffThr=90,Side=4,dL=-6 dR=7 dT=8 "
            "dB=9 BeepOn=0.500000, DotOn=0 moveThr=11",
            "debug R=300 bwuse=1 maxW=20 PreSet=2 V=3 Side=4 CalAlg=5 maxOn=200",
            "debug spX=2.500000,spY=-1.250000, VInfo=13, Bar=0",
            "debug -- vendorID=1d57, productID=ac01"));
}

// Only the order of the rows counts: any word will do as a label, however long, and line breaks
// are blanks like any other.
TEST_F(HwSettingsTest, LabelsAreIgnoredWhateverTheyAre) {
    const std::vector<std::function<std::string(const Row&)>> labelings = {
        [](const Row&) { return std::string("x"); },
        [](const Row&) { return std::string(1999, 'a'); },
        [](const Row&) { return std::string(2000, 'b'); },
        [](const Row& row) { return std::string(5000, 'c') + row.label; },
        [](const Row&) { return std::string("label\n\n\t"); },
    };
    for (size_t i = 0; i < labelings.size(); ++i) {
        hw.Reset();
        dir_.Write("HW.txt", Text(Rows(), labelings[i]));
        ReadHwSettings();
        for (const Row& row : Rows())
            EXPECT_EQ(row.get(), row.stored) << row.label << " case " << i;
    }
}

TEST_F(HwSettingsTest, StopsAtTheFirstValueItCannotRead) {
    const std::vector<Row> rows = Rows();
    // Row indexes of the first bad value: a decimal, the scaled R, the float BeepOn, a block
    // field, a hexadecimal id.
    for (size_t bad : {0u, 4u, 16u, 20u, 29u}) {
        for (bool truncated : {false, true}) {
            hw.Reset();
            const std::vector<double> before = Stored();
            std::string text;
            for (size_t i = 0; i < bad; ++i)
                text += std::string(rows[i].label) + " " + rows[i].text + "\n";
            text += std::string(rows[bad].label) + (truncated ? "" : " oops");
            // Rows after the bad one are well formed; they must still not be taken.
            if (!truncated) {
                for (size_t i = bad + 1; i < rows.size(); ++i)
                    text += std::string(" ") + rows[i].label + " " + rows[i].text;
            }
            dir_.Write("HW.txt", text);
            EXPECT_EQ(ReadHwSettings(), 1);
            const std::vector<double> after = Stored();
            for (size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(after[i], i < bad ? rows[i].stored : before[i])
                    << rows[i].label << ", bad row " << bad << (truncated ? " (end)" : " (oops)");
            }
        }
    }
}

// A value that its use cannot take is said, with the file, the label, the value and what it may
// be, and the setting keeps its value; the rows after it are read as usual.
TEST_F(HwSettingsTest, AValueItsUseCannotTakeIsSaidAndTheSettingKeepsItsValue) {
    struct Case {
        const char* label;
        const char* text;
        const char* line;  // after "<path>: "
    };
    const Case cases[] = {
        {"R_Start", "99999999", "R_Start 99999999 is outside 0 to 65535; R_Start stays 200"},
        {"R_Start", "5000000000", "R_Start 5000000000 is outside 0 to 65535; R_Start stays 200"},
        {"H", "-5", "H -5 is outside 0 to 65535; H stays 1239"},
        {"R_Mode", "10000", "R_Mode 10000 is outside 0 to ffff (hexadecimal); R_Mode stays 22"},
        {"maxW", "256", "maxW 256 is outside 0 to 255; maxW stays 16"},
        {"maxW", "-1", "maxW -1 is outside 0 to 255; maxW stays 16"},
        {"BeepOn", "nan", "BeepOn nan is not a finite number; BeepOn stays 1"},
        {"BeepOn", "inf", "BeepOn inf is not a finite number; BeepOn stays 1"},
        {"spX", "nan", "spX nan is not a finite number; spX stays 0"},
        {"spY", "-1e40", "spY -inf is not a finite number; spY stays 0"},
        {"BuffThr", "5000000000",
         "BuffThr 5000000000 is outside -2147483648 to 2147483647; BuffThr stays 88"},
        {"vendorID", "11209",
         "vendorID 11209 is outside 0 to ffff (hexadecimal); vendorID stays 0"},
        {"productID", "ffffffffff",
         "productID ffffffffff is outside 0 to ffff (hexadecimal); productID stays 0"},
    };
    const std::vector<Row> rows = Rows();
    for (const Case& c : cases) {
        hw.Reset();
        plat().ClearEvents();
        const std::vector<double> before = Stored();
        std::string text;
        size_t bad = rows.size();
        for (size_t i = 0; i < rows.size(); ++i) {
            const bool isBad = std::string(rows[i].label) == c.label;
            if (isBad) bad = i;
            text += std::string(rows[i].label) + " " + (isBad ? c.text : rows[i].text) + "\n";
        }
        ASSERT_LT(bad, rows.size()) << c.label;
        dir_.Write("HW.txt", text);
        EXPECT_EQ(ReadHwSettings(), 1);
        const std::vector<double> after = Stored();
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(after[i], i == bad ? before[i] : rows[i].stored)
                << rows[i].label << " with " << c.label << " " << c.text;
        }
        EXPECT_THAT(plat().Notices(),
                    ElementsAre("warning: " + dir_.Path().string() + "/HW.txt: " + c.line))
            << c.label << " " << c.text;
    }
}

TEST_F(HwSettingsTest, AFileThatStopsEarlySaysHowManyValuesItGaveAndWhy) {
    const std::vector<Row> rows = Rows();
    std::string text;
    for (size_t i = 0; i < 12; ++i) text += std::string(rows[i].label) + " " + rows[i].text + "\n";
    const std::string path = dir_.Path().string() + "/HW.txt";

    dir_.Write("HW.txt", text);
    ReadHwSettings();
    EXPECT_THAT(plat().Notices(),
                ElementsAre("warning: " + path +
                            ": only 12 of 31 values could be read (the file ends there); the "
                            "rest keep their present values"));

    plat().ClearEvents();
    dir_.Write("HW.txt", text + "dR_label seven\n");
    ReadHwSettings();
    EXPECT_THAT(plat().Notices(),
                ElementsAre("warning: " + path +
                            ": only 12 of 31 values could be read (dR_label \"seven\" is not a "
                            "number); the rest keep their present values"));
}

TEST_F(HwSettingsTest, WithoutTheFileTheMessageBoxShowsAndNothingChanges) {
    hw.maxW = 33;  // a value from an earlier connection stays
    const std::vector<double> before = Stored();
    EXPECT_EQ(ReadHwSettings(), 1);
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(hw.BeepOn, 1.0f);
    const std::vector<std::string> events = plat().Events();
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[5],
              "debug Debug information. Glidex system. ------- GlidexHID_V2.2.0.6 -------- .\\n");
    EXPECT_EQ(events[6],
              "msgbox Orvane Driver\tCannot open HW.txt for scale reading. Using default values.");
    // --version names the driver text that this banner carries.
    EXPECT_NE(events[5].find(kBannerDriverText), std::string::npos);
}

// A folder named HW.txt is no file: it is met as a missing HW.txt is, with its message box, and
// never read as a file that gave none of its values.
TEST_F(HwSettingsTest, AFolderNamedHwTxtIsMetAsAMissingFile) {
    ReadHwSettings();
    const std::vector<std::string> missing = plat().Events();
    hw.Reset();
    plat().ClearEvents();
    std::filesystem::create_directory(dir_.Path() / "HW.txt");
    EXPECT_EQ(ReadHwSettings(), 1);
    EXPECT_EQ(plat().Events(), missing);
    EXPECT_THAT(plat().Notices(), ElementsAre());
}

// The values are read by their position; a label that is not the row's name is said once for the
// file, naming the first such label, the one expected there, and how many more there are.
TEST_F(HwSettingsTest, ALabelOutOfPlaceIsSaidWithTheOneExpected) {
    const std::vector<Row> rows = Rows();
    const std::string path = dir_.Path().string() + "/HW.txt";
    auto file = [&](const std::function<std::string(size_t)>& labelOf) {
        std::string text;
        for (size_t i = 0; i < rows.size(); ++i) text += labelOf(i) + " " + rows[i].text + "\n";
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> notices;
    };
    const Case cases[] = {
        {"the ids alone, as a person writes them",
         "vendorID 1209\nproductID 0001\n",
         {"warning: " + path +
              ": value 1 is labelled vendorID where R_Start is expected; the values are read by "
              "their position, so it is taken as R_Start (1 more label differs)",
          "warning: " + path +
              ": only 2 of 31 values could be read (the file ends there); the rest keep their "
              "present values"}},
        {"one label misspelt",
         file([&](size_t i) { return i == 16 ? std::string("Beep") : rows[i].label; }),
         {"warning: " + path +
          ": value 17 is labelled Beep where BeepOn is expected; the values are read by their "
          "position, so it is taken as BeepOn"}},
        {"every label x",
         file([](size_t) { return std::string("x"); }),
         {"warning: " + path +
          ": value 1 is labelled x where R_Start is expected; the values are read by their "
          "position, so it is taken as R_Start (30 more labels differ)"}},
        {"labels in another letter case",
         file([&](size_t i) {
             std::string label = rows[i].label;
             for (char& c : label)
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             return label;
         }),
         {}},
    };
    for (const Case& c : cases) {
        hw.Reset();
        plat().ClearEvents();
        dir_.Write("HW.txt", c.text);
        EXPECT_EQ(ReadHwSettings(), 1);
        EXPECT_EQ(plat().Notices(), c.notices) << c.name;
    }
    // Read by position all the same: the two ids went to the first two rows.
    hw.Reset();
    dir_.Write("HW.txt", cases[0].text);
    ReadHwSettings();
    EXPECT_EQ(hw.R_Start, 1209);
    EXPECT_EQ(hw.H, 1);
    EXPECT_EQ(hw.vendorID, 0);
    EXPECT_EQ(hw.productID, 0);
}

}  // namespace
}  // namespace padlink::test
