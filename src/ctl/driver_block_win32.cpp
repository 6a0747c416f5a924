// Opening the driver's shared block for padlinkctl on Windows. The section outlives the driver
// while a companion holds it, so the block counts as the driver's only while the driver's main
// dialog is there.
#include "ctl/driver_block.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_requests.h"

namespace padlink {

ShareBlock* OpenDriverBlock(const CtlContext& ctx) {
    if (FindDriverDialog(0) == nullptr) return nullptr;
    HANDLE section = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, ctx.sectionName.c_str());
    if (section == nullptr) return nullptr;
    // The view keeps the section; it lasts as long as the command.
    void* view = MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, kShareBlockSize);
    CloseHandle(section);
    return static_cast<ShareBlock*>(view);
}

bool DriverStillThere(const CtlContext&, const ShareBlock*) {
    return FindDriverDialog(0) != nullptr;
}

void SayNotRunning(const CtlContext& ctx) {
    if (FindDriverDialog(0) == nullptr) {
        ctx.err << "padlinkctl: the driver is not running (no window \"" << kDriverDialogCaption
                << "\")\n";
        return;
    }
    ctx.err << "padlinkctl: the driver is not running (no shared block \"" << ctx.sectionName
            << "\")\n";
}

}  // namespace padlink
