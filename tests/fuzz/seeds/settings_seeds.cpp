// Seeds of the settings target: the files the settings tests read, and the installation's.
#include <fstream>
#include <sstream>

#include "fuzz/seeds/seed_bytes.h"
#include "fuzz/seeds/seeds.h"

namespace padlink::fuzz {

namespace {

// The values go into the seeds as their first byte, so reordering them changes what existing
// corpus files mean.
enum Kind { kHwTxt, kProductDef, kCamDat, kE4Config, kConfigTxt };
// The high bit, clear in every Kind, so it can be combined with one: kE4Config | kAbsent is 0x83.
constexpr uint8_t kAbsent = 0x80;

// Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
// empty string and no error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file's kind (or its absence), the sensor's type and version, the contents.
std::string File(uint8_t kind, const std::string& text, uint8_t type = 0x41, uint8_t ver = 2) {
    // The contents go in with Raw, without a length, so they run to the end of the input. "800 800
    // 1 1" as kProductDef becomes the bytes 01 41 02 followed by the text.
    return SeedBytes().Byte(kind).Byte(type).Byte(ver).Raw(text).Bytes();
}

// The HW.txt of the settings test: every row with a value that differs from its default.
std::string TestHwTxt(bool labels) {
    // The order of the rows matters: without labels, position is all that tells them apart. The
    // number in a Spare name is its row counted from 1, so Spare22 has to stay the 22nd; a row put
    // in or taken out above it shifts everything below.
    const char* const rows[][2] = {
        {"R_Start", "210"}, {"H", "1240"},        {"R_Mode", "2a"},     {"BuffThr", "90"},
        {"R", "3"},         {"bwuse", "1"},       {"maxW", "20"},       {"PreSet", "2"},
        {"V", "3"},         {"Side", "4"},        {"CalAlg", "5"},      {"dL", "-6"},
        {"dR", "7"},        {"dT", "8"},          {"dB", "9"},          {"maxOn", "4"},
        {"BeepOn", "0.5"},  {"DotOn", "0"},       {"spX", "2.5"},       {"spY", "-1.25"},
        {"moveThr", "11"},  {"Spare22", "12"},    {"VInfo", "13"},      {"Bar", "0"},
        {"HoldMode", "1"},  {"SignKMode", "1"},   {"Spare27", "27"},    {"Spare28", "28"},
        {"Spare29", "29"},  {"vendorID", "1d57"}, {"productID", "ac01"}};
    std::string text;
    // With labels the first row is "R_Start 210", without them "x 210"; both end in CR LF, which
    // the other seeds mostly do not use.
    for (const auto& row : rows) text += std::string(labels ? row[0] : "x") + " " + row[1] + "\r\n";
    return text;
}

}  // namespace

// The absent seeds set kAbsent and carry no contents, so their type and version bytes are all that
// varies. In hw_short the cut at 120 bytes falls inside a row: 14 whole rows take 119 bytes, and
// the last byte is the "d" of "dB".
Seeds SettingsSeeds(const std::string& sourceDir) {
    // If one of the installed files cannot be read, its seed still gets made, with just the three
    // leading bytes.
    const std::string installed = sourceDir + "/packaging/settings/";
    return {
        {"hw_installed", File(kHwTxt, ReadFile(installed + "HW.txt"))},
        {"hw_every_row", File(kHwTxt, TestHwTxt(true))},
        {"hw_x_labels", File(kHwTxt, TestHwTxt(false))},
        {"hw_short", File(kHwTxt, TestHwTxt(true).substr(0, 120))},
        {"hw_absent", File(kHwTxt | kAbsent, "")},
        {"product_def_installed",
         File(kProductDef, ReadFile(installed + "Product_Def.dat.example"))},
        {"product_def_two_lines", File(kProductDef, "400 600\n2 5\n", 0x41, 7)},
        {"product_def_largest", File(kProductDef, "800 800 1 1")},
        {"product_def_too_large", File(kProductDef, "801 500 3 1")},
        {"product_def_short", File(kProductDef, "300 200 x 1", 0x55, 0)},
        {"product_def_absent_mira", File(kProductDef | kAbsent, "", 0x02, 0)},
        {"product_def_absent_zeto", File(kProductDef | kAbsent, "", 0x30, 0)},
        {"cam_installed", File(kCamDat, ReadFile(installed + "cam.dat"))},
        {"cam_wide_values", File(kCamDat, "35 0 20\n9 1ff 0\r\n0A 00 e0\n")},
        {"cam_part", File(kCamDat, "36 0 19 7 1 2 3 4")},
        {"cam_garbage", File(kCamDat, "36 0 19 7 1 zz 3 4 5")},
        {"e4_every_byte", File(kE4Config, "10 1 2 3 4 5 6 7 8 1ff\n-3 20 41\n")},
        {"e4_gain_above", File(kE4Config, "0 0 0 0 0 0 0 0 0 0 40 0 1")},
        {"e4_gain_below", File(kE4Config, "0 0 0 0 0 0 0 0 0 0 -40 ff 1")},
        {"e4_startup", File(kE4Config, "5a 51 44 4c 4e 4b 01 00 00 07\n-4\n1 2\n")},
        {"e4_absent", File(kE4Config | kAbsent, "")},
        {"config_limited", File(kConfigTxt, "12 40 1.5 0")},
        {"config_request", File(kConfigTxt, "3 5 1.34 1\n")},
        {"config_small", File(kConfigTxt, "2 10 0.75 1")},
        {"config_negative", File(kConfigTxt, "5 10 -1.5 0")},
        {"config_lines", File(kConfigTxt, "3\n20\n1.99\n1\n")},
        {"config_huge", File(kConfigTxt, "100000 1 1e30 1")},
        {"config_nan", File(kConfigTxt, "6 30 nan 1")},
        {"config_absent", File(kConfigTxt | kAbsent, "")},
    };
}

}  // namespace padlink::fuzz
