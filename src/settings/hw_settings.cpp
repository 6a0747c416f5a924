// Reading HW.txt: 31 label/value pairs in a fixed order, into the globals and the shared block.
#include "settings/hw_settings.h"

#include <cstdio>

#include "core/share_block.h"
#include "platform/platform.h"
#include "settings/settings_file.h"

namespace padlink {

namespace {

enum class Format { Dec, Hex, Float };

// One row of HW.txt: how its value is written and where it goes. Exactly one destination is set.
struct HwRow {
    Format format;
    int32_t* global = nullptr;
    float* floatGlobal = nullptr;
    int32_t ShareBlock::*field = nullptr;
    uint32_t scale = 1;
};

// In file order; only the order counts, the labels are ignored.
const HwRow kHwRows[] = {
    {Format::Dec, &R_Start},
    {Format::Dec, &H},
    {Format::Hex, &R_Mode},
    {Format::Dec, &BuffThr},
    {Format::Dec, &R, nullptr, nullptr, 100},
    {Format::Dec, &bwuse},
    {Format::Dec, &maxW},
    {Format::Dec, &PreSet},
    {Format::Dec, &V},
    {Format::Dec, &Side},
    {Format::Dec, &CalAlg},
    {Format::Dec, &dL},
    {Format::Dec, &dR},
    {Format::Dec, &dT},
    {Format::Dec, &dB},
    {Format::Dec, &maxOn, nullptr, nullptr, 50},
    {Format::Float, nullptr, &BeepOn},
    {Format::Dec, &DotOn},
    {Format::Float, nullptr, &spX},
    {Format::Float, nullptr, &spY},
    {Format::Dec, nullptr, nullptr, &ShareBlock::moveThr},
    {Format::Dec, nullptr, nullptr, &ShareBlock::Spare22},
    {Format::Dec, nullptr, nullptr, &ShareBlock::VInfo},
    {Format::Dec, &Bar},
    {Format::Dec, nullptr, nullptr, &ShareBlock::HoldMode},
    {Format::Dec, nullptr, nullptr, &ShareBlock::SignKMode},
    {Format::Dec, &Spare27},
    {Format::Dec, &Spare28},
    {Format::Dec, &Spare29},
    {Format::Hex, &vendorID},
    {Format::Hex, &productID},
};
static_assert(sizeof kHwRows / sizeof kHwRows[0] == 31);

// Reads one row's value and stores it; false when the value cannot be read.
bool ReadRow(SettingsReader& reader, const HwRow& row) {
    if (row.format == Format::Float) {
        return reader.Float(*row.floatGlobal);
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
        *row.global = stored;
    }
    return true;
}

void PutHwInfo() {
    char line[512];
    std::snprintf(line, sizeof line,
                  "\nHW info: R_Start=%d,H=%d,R_Mode=%x BuffThr=%d,Side=%d,dL=%d dR=%d dT=%d "
                  "dB=%d BeepOn=%f, DotOn=%d moveThr=%d",
                  R_Start, H, static_cast<unsigned>(R_Mode), BuffThr, Side, dL, dR, dT, dB,
                  static_cast<double>(BeepOn), DotOn, ShareLoad(lpShare->moveThr));
    Plat().DebugOut(line);
    std::snprintf(line, sizeof line,
                  "R=%d bwuse=%d maxW=%d PreSet=%d V=%d Side=%d CalAlg=%d maxOn=%d", R, bwuse, maxW,
                  PreSet, V, Side, CalAlg, maxOn);
    Plat().DebugOut(line);
    std::snprintf(line, sizeof line, "spX=%f,spY=%f, VInfo=%d, Bar=%d", static_cast<double>(spX),
                  static_cast<double>(spY), ShareLoad(lpShare->VInfo), Bar);
    Plat().DebugOut(line);
    std::snprintf(line, sizeof line, "-- vendorID=%x, productID=%x",
                  static_cast<unsigned>(vendorID), static_cast<unsigned>(productID));
    Plat().DebugOut(line);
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
