// The send timer: every 15 ms up to three queued command bytes go out as one output report.
#include "app/padlink_dlg.h"
#include "device/command_channel.h"
#include "hid/sensor_link.h"
#include "platform/platform.h"

namespace padlink {

namespace {
// An empty report keeps the link alive after this many idle ticks.
constexpr int kIdleTicksBeforeEmpty = 10;
}  // namespace

void CPadlinkDlg::SendTick() {
    if (WriteFailed.load()) return;
    // Bytes behind the count keep what an earlier report carried; the sensor reads only `count`.
    int count = NextSendChunk(&OutReport[2]);
    if (count == 0) {
        if (++channel.IdleTicks <= kIdleTicksBeforeEmpty) return;
        channel.IdleTicks = 0;
    }
    OutReport[1] = static_cast<uint8_t>(count);
    if (WriteReport(OutReport) != 0) {
        WriteFailed = true;
        Plat().DebugOut("USB write error!");
    }
}

}  // namespace padlink
