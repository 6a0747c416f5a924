// Fuzz target: the five settings readers. The first byte picks the file (and whether it is
// there at all), the rest of the input is its contents.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/share_block.h"
#include "fuzz/support/driver_reset.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_platform.h"
#include "fuzz/support/require.h"
#include "fuzz/support/scratch_dir.h"
#include "settings/cam_dat.h"
#include "settings/config_txt.h"
#include "settings/e4_config.h"
#include "settings/hw_settings.h"
#include "settings/product_def.h"

namespace padlink::fuzz {
namespace {

enum Kind { kHwTxt, kProductDef, kCamDat, kE4Config, kConfigTxt, kKinds };

const char* const kFileNames[kKinds] = {"HW.txt", "Product_Def.dat", "cam.dat", "E4Config.txt",
                                        "config.txt"};

// Bytes of the E4 block that the file never reaches; they must keep the device's contents.
constexpr uint8_t kDeviceFill = 0xA5;

void ReadProductDefChecked() {
    ReadProductDef();
    Require(geometry.NodesU >= 2 && geometry.NodesU <= kMaxNodes && geometry.NodesV >= 2 &&
                geometry.NodesV <= kMaxNodes,
            "Product_Def.dat gave a table size the mapping tables do not hold");
    Require(geometry.CellU > 0 && geometry.CellV > 0,
            "Product_Def.dat gave a cell pitch of 0 or less");
}

void ReadE4ConfigInto() {
    // Exactly the block's size on the heap, so that a write past its end is seen.
    auto block = std::make_unique<uint8_t[]>(64);
    std::memset(block.get(), kDeviceFill, 64);
    ReadE4Config(block.get());
    for (int i = 13; i < 64; ++i) {
        Require(block[i] == kDeviceFill, "E4Config.txt changed a byte beyond the first thirteen");
    }
}

void ReadConfigTxtInto() {
    ReadConfigTxt();
    Require(ShareLoad(lpShare->refNx) <= 8 && ShareLoad(lpShare->refNy) <= 8,
            "config.txt left a grid side above 8");
}

void ReadFile(Kind kind) {
    switch (kind) {
        case kHwTxt:
            ReadHwSettings();
            break;
        case kProductDef:
            ReadProductDefChecked();
            break;
        case kCamDat:
            (void)ReadCamDat();
            break;
        case kE4Config:
            ReadE4ConfigInto();
            break;
        default:
            ReadConfigTxtInto();
            break;
    }
}

}  // namespace
}  // namespace padlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace padlink;
    using namespace padlink::fuzz;
    static FuzzPlatform plat;
    static ShareBlock block;
    plat.SetExecutableDir(ScratchDir());
    plat.ClearEvents();
    StartInput(plat, block);

    // The file's kind and whether it is there, then the sensor's type and version (which the
    // geometry defaults follow), then the file's contents.
    FuzzInput in(data, size);
    uint8_t choice = in.Byte();
    Kind kind = static_cast<Kind>((choice & 0x7F) % kKinds);
    bool present = (choice & 0x80) == 0;
    ShareStore(block.Type, in.Byte());
    ShareStore(block.Ver, in.Byte());
    const char* name = kFileNames[kind];
    if (present) {
        WriteScratchFile(name, in.Rest());
    } else {
        RemoveScratchFile(name);
    }
    {
        InScratchDir inScratch;
        ReadFile(kind);
    }
    RemoveScratchFile(name);
    return 0;
}
