// Reading HW.txt: 31 label/value pairs in a fixed order, into hw and the shared block.
#include "settings/hw_settings.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/debug_print.h"
#include "core/share_block.h"
#include "platform/platform.h"
#include "settings/settings_file.h"

namespace padlink {

HwSettings hw;

namespace {

enum class Format { Dec, Hex, Float };

// What a row's value may be for its use to take it. Values that only reach the debug lines or
// the companion may be any 32-bit number.
struct Range {
    int64_t lo;
    int64_t hi;
};
constexpr Range kAnyInt{INT32_MIN, INT32_MAX};
constexpr Range kRegister{0, 0xFFFF};  // a camera register value, a USB id
constexpr Range kByte{0, 0xFF};        // the raise of a register's low byte

// One row of HW.txt: how its value is written, where it goes and what it may be. Exactly one
// destination is set. Float rows take any finite number.
struct HwRow {
    const char* name;
    Format format;
    int32_t HwSettings::*setting = nullptr;
    float HwSettings::*floatSetting = nullptr;
    int32_t ShareBlock::*field = nullptr;
    uint32_t scale = 1;
    Range range = kAnyInt;
};

// In file order; only the order counts: a label that is not the row's name is said (see
// OddLabels), and the value after it is read as the row's all the same.
const HwRow kHwRows[] = {
    {.name = "R_Start", .format = Format::Dec, .setting = &HwSettings::R_Start, .range = kRegister},
    {.name = "H", .format = Format::Dec, .setting = &HwSettings::H, .range = kRegister},
    {.name = "R_Mode", .format = Format::Hex, .setting = &HwSettings::R_Mode, .range = kRegister},
    {.name = "BuffThr", .format = Format::Dec, .setting = &HwSettings::BuffThr},
    {.name = "R", .format = Format::Dec, .setting = &HwSettings::R, .scale = 100},
    {.name = "bwuse", .format = Format::Dec, .setting = &HwSettings::bwuse},
    {.name = "maxW", .format = Format::Dec, .setting = &HwSettings::maxW, .range = kByte},
    {.name = "PreSet", .format = Format::Dec, .setting = &HwSettings::PreSet},
    {.name = "V", .format = Format::Dec, .setting = &HwSettings::V},
    {.name = "Side", .format = Format::Dec, .setting = &HwSettings::Side},
    {.name = "CalAlg", .format = Format::Dec, .setting = &HwSettings::CalAlg},
    {.name = "dL", .format = Format::Dec, .setting = &HwSettings::dL},
    {.name = "dR", .format = Format::Dec, .setting = &HwSettings::dR},
    {.name = "dT", .format = Format::Dec, .setting = &HwSettings::dT},
    {.name = "dB", .format = Format::Dec, .setting = &HwSettings::dB},
    {.name = "maxOn", .format = Format::Dec, .setting = &HwSettings::maxOn, .scale = 50},
    {.name = "BeepOn", .format = Format::Float, .floatSetting = &HwSettings::BeepOn},
    {.name = "DotOn", .format = Format::Dec, .setting = &HwSettings::DotOn},
    {.name = "spX", .format = Format::Float, .floatSetting = &HwSettings::spX},
    {.name = "spY", .format = Format::Float, .floatSetting = &HwSettings::spY},
    {.name = "moveThr", .format = Format::Dec, .field = &ShareBlock::moveThr},
    {.name = "Spare22", .format = Format::Dec, .field = &ShareBlock::Spare22},
    {.name = "VInfo", .format = Format::Dec, .field = &ShareBlock::VInfo},
    {.name = "Bar", .format = Format::Dec, .setting = &HwSettings::Bar},
    {.name = "HoldMode", .format = Format::Dec, .field = &ShareBlock::HoldMode},
    {.name = "SignKMode", .format = Format::Dec, .field = &ShareBlock::SignKMode},
    {.name = "Spare27", .format = Format::Dec, .setting = &HwSettings::Spare27},
    {.name = "Spare28", .format = Format::Dec, .setting = &HwSettings::Spare28},
    {.name = "Spare29", .format = Format::Dec, .setting = &HwSettings::Spare29},
    {.name = "vendorID",
     .format = Format::Hex,
     .setting = &HwSettings::vendorID,
     .range = kRegister},
    {.name = "productID",
     .format = Format::Hex,
     .setting = &HwSettings::productID,
     .range = kRegister},
};
constexpr int kHwRowCount = 31;
static_assert(sizeof kHwRows / sizeof kHwRows[0] == kHwRowCount);

std::string HexText(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// The row's value as it stands, written the way the file writes it.
std::string PresentText(const HwRow& row) {
    if (row.format == Format::Float) return NumberText(hw.*row.floatSetting);
    int32_t value = row.field != nullptr ? ShareLoad(lpShare->*row.field) : hw.*row.setting;
    return row.format == Format::Hex ? HexText(static_cast<uint32_t>(value))
                                     : std::to_string(value);
}

// A value that was read but that its use cannot take: said, with what the row keeps instead.
void SayUnusable(const std::string& path, const std::string& label, const std::string& value,
                 const std::string& need, const HwRow& row) {
    std::string text = path + ": " + label + " " + value + " " + need + "; " + row.name +
                       " stays " + PresentText(row);
    Plat().Tell(Notice::Warning, text.c_str());
}

std::string RangeText(const HwRow& row) {
    if (row.format == Format::Hex) {
        return "is outside " + HexText(static_cast<uint64_t>(row.range.lo)) + " to " +
               HexText(static_cast<uint64_t>(row.range.hi)) + " (hexadecimal)";
    }
    return "is outside " + std::to_string(row.range.lo) + " to " + std::to_string(row.range.hi);
}

void Store(const HwRow& row, int64_t value) {
    // Scaled in unsigned arithmetic: a silly value wraps instead of overflowing.
    int32_t stored = static_cast<int32_t>(static_cast<uint32_t>(value) * row.scale);
    if (row.field != nullptr) {
        ShareStore(lpShare->*row.field, stored);
    } else {
        hw.*row.setting = stored;
    }
}

// Reads one row's value and stores it when its use can take it; false when the value cannot be
// read, which stops the file.
bool ReadRow(SettingsReader& reader, const HwRow& row, const std::string& path,
             const std::string& label) {
    if (row.format == Format::Float) {
        float value = 0.0f;
        if (!reader.Float(value)) return false;
        // Not a number or an infinity turns every comparison it meets false: the tone would
        // never sound or never stop, and every point would fail the screen check.
        if (!std::isfinite(value)) {
            SayUnusable(path, label, NumberText(value), "is not a finite number", row);
        } else {
            hw.*row.floatSetting = value;
        }
        return true;
    }
    int64_t value = 0;
    std::string written;
    if (row.format == Format::Hex) {
        uint64_t raw = 0;
        if (!reader.WideHex(raw)) return false;
        value = raw > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(raw);
        written = HexText(raw);
    } else {
        if (!reader.WideDec(value)) return false;
        written = std::to_string(value);
    }
    if (value < row.range.lo || value > row.range.hi) {
        SayUnusable(path, label, written, RangeText(row), row);
        return true;
    }
    Store(row, value);
    return true;
}

// The labels that are not the names of their rows: the first of them and how many there are.
// A person who writes only the lines they mean to change shifts every value to another row.
struct OddLabels {
    int count = 0;
    int position = 0;  // of the first, counted from 1
    std::string found;
    const char* expected = nullptr;

    void Check(const std::string& label, const HwRow& row, int position) {
        if (SameLabel(label, row.name)) return;
        if (count++ == 0) {
            this->position = position;
            found = label;
            expected = row.name;
        }
    }

    // Letter case aside: the label names the row for a person, not for the reader.
    static bool SameLabel(const std::string& label, const char* name) {
        const std::string wanted = name;
        if (label.size() != wanted.size()) return false;
        for (size_t i = 0; i < label.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(label[i])) !=
                std::tolower(static_cast<unsigned char>(wanted[i])))
                return false;
        }
        return true;
    }

    void Say(const std::string& path) const {
        if (count == 0) return;
        std::string text = path + ": value " + std::to_string(position) + " is labelled " + found +
                           " where " + expected +
                           " is expected; the values are read by their position, so it is "
                           "taken as " +
                           expected;
        if (count > 1) {
            text += " (" + std::to_string(count - 1) + " more label" + (count > 2 ? "s" : "") +
                    " differ" + (count > 2 ? "" : "s") + ")";
        }
        Plat().Tell(Notice::Warning, text.c_str());
    }
};

void PutHwInfo() {
    DebugPrintf(
        "\nHW info: R_Start=%d,H=%d,R_Mode=%x BuffThr=%d,Side=%d,dL=%d dR=%d dT=%d "
        "dB=%d BeepOn=%f, DotOn=%d moveThr=%d",
        hw.R_Start, hw.H, static_cast<unsigned>(hw.R_Mode), hw.BuffThr, hw.Side, hw.dL, hw.dR,
        hw.dT, hw.dB, static_cast<double>(hw.BeepOn), hw.DotOn, ShareLoad(lpShare->moveThr));
    DebugPrintf("R=%d bwuse=%d maxW=%d PreSet=%d V=%d Side=%d CalAlg=%d maxOn=%d", hw.R, hw.bwuse,
                hw.maxW, hw.PreSet, hw.V, hw.Side, hw.CalAlg, hw.maxOn);
    DebugPrintf("spX=%f,spY=%f, VInfo=%d, Bar=%d", static_cast<double>(hw.spX),
                static_cast<double>(hw.spY), ShareLoad(lpShare->VInfo), hw.Bar);
    DebugPrintf("-- vendorID=%x, productID=%x", static_cast<unsigned>(hw.vendorID),
                static_cast<unsigned>(hw.productID));
}

}  // namespace

int ReadHwSettings() {
    Platform& plat = Plat();
    std::string hwPath = SettingsPath("HW.txt");
    plat.DebugOut("CheckHW:");
    plat.DebugOut(hwPath.c_str());
    // Files of the companion's installation; named here for the record, never touched.
    for (const char* other : {"refN.txt", "abc.dat", "scw_cal.dat"}) {
        plat.DebugOut(BesidePath(hwPath, other).c_str());
    }

    SettingsFile file = OpenSettings(hwPath, "rb");
    plat.DebugOut("Debug information. Glidex system. ------- GlidexHID_V2.2.0.6 -------- .\n");
    if (file == nullptr) {
        plat.MessageBox("Orvane Driver",
                        "Cannot open HW.txt for scale reading. Using default values.");
        return 1;
    }

    SettingsReader reader(file.get());
    OddLabels odd;
    bool complete = true;
    std::string label;
    int position = 0;
    for (const HwRow& row : kHwRows) {
        label.clear();
        if (!reader.Word(&label)) {
            complete = false;
            break;
        }
        ++position;
        // A label whose value cannot be read is named by the line that says where the file
        // stopped.
        if (!ReadRow(reader, row, hwPath, label)) {
            complete = false;
            break;
        }
        odd.Check(label, row, position);
    }
    odd.Say(hwPath);
    if (!complete) {
        SayShortSettings(hwPath, reader, kHwRowCount, label, "the rest keep their present values");
    }
    file.reset();
    PutHwInfo();
    return 1;
}

}  // namespace padlink
