// Reading HW.txt: 31 label/value pairs in a fixed order, into hw and the shared block.
#include "settings/hw_settings.h"

#include "core/debug_print.h"
#include "core/share_block.h"
#include "platform/platform.h"
#include "settings/settings_file.h"

namespace padlink {

namespace {

enum class Format { Dec, Hex, Float };

// One row of HW.txt: how its value is written and where it goes. Exactly one destination is set.
struct HwRow {
    Format format;
    int32_t HwSettings::*setting = nullptr;
    float HwSettings::*floatSetting = nullptr;
    int32_t ShareBlock::*field = nullptr;
    uint32_t scale = 1;
};

// In file order; only the order counts, the labels are ignored.
const HwRow kHwRows[] = {
    {Format::Dec, &HwSettings::R_Start},
    {Format::Dec, &HwSettings::H},
    {Format::Hex, &HwSettings::R_Mode},
    {Format::Dec, &HwSettings::BuffThr},
    {Format::Dec, &HwSettings::R, nullptr, nullptr, 100},
    {Format::Dec, &HwSettings::bwuse},
    {Format::Dec, &HwSettings::maxW},
    {Format::Dec, &HwSettings::PreSet},
    {Format::Dec, &HwSettings::V},
    {Format::Dec, &HwSettings::Side},
    {Format::Dec, &HwSettings::CalAlg},
    {Format::Dec, &HwSettings::dL},
    {Format::Dec, &HwSettings::dR},
    {Format::Dec, &HwSettings::dT},
    {Format::Dec, &HwSettings::dB},
    {Format::Dec, &HwSettings::maxOn, nullptr, nullptr, 50},
    {Format::Float, nullptr, &HwSettings::BeepOn},
    {Format::Dec, &HwSettings::DotOn},
    {Format::Float, nullptr, &HwSettings::spX},
    {Format::Float, nullptr, &HwSettings::spY},
    {Format::Dec, nullptr, nullptr, &ShareBlock::moveThr},
    {Format::Dec, nullptr, nullptr, &ShareBlock::Spare22},
    {Format::Dec, nullptr, nullptr, &ShareBlock::VInfo},
    {Format::Dec, &HwSettings::Bar},
    {Format::Dec, nullptr, nullptr, &ShareBlock::HoldMode},
    {Format::Dec, nullptr, nullptr, &ShareBlock::SignKMode},
    {Format::Dec, &HwSettings::Spare27},
    {Format::Dec, &HwSettings::Spare28},
    {Format::Dec, &HwSettings::Spare29},
    {Format::Hex, &HwSettings::vendorID},
    {Format::Hex, &HwSettings::productID},
};
static_assert(sizeof kHwRows / sizeof kHwRows[0] == 31);

// Reads one row's value and stores it; false when the value cannot be read.
bool ReadRow(SettingsReader& reader, const HwRow& row) {
    if (row.format == Format::Float) {
        return reader.Float(hw.*row.floatSetting);
    }
    uint32_t raw = 0;
    if (row.format == Format::Hex) {
        if (!reader.Hex(raw)) return false;
    } else {
        int32_t value = 0;
        if (!reader.Dec(value)) return false;
        raw = static_cast<uint32_t>(value);
    }
    // Scaled in unsigned arithmetic: a silly value wraps instead of overflowing.
    int32_t stored = static_cast<int32_t>(raw * row.scale);
    if (row.field != nullptr) {
        ShareStore(lpShare->*row.field, stored);
    } else {
        hw.*row.setting = stored;
    }
    return true;
}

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
    for (const HwRow& row : kHwRows) {
        if (!reader.Word() || !ReadRow(reader, row)) break;
    }
    file.reset();
    PutHwInfo();
    return 1;
}

}  // namespace padlink
