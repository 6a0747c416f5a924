// The driver's end: every reason's steps, exit code and line, and the one call that ends the
// process.
#include "app/driver_end.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/driver_mode.h"
#include "app/padlink_dlg.h"
#include "core/share_block.h"
#include "device/command_channel.h"
#include "feedback/tones.h"
#include "hid/sensor_link.h"
#include "platform/exit_codes.h"
#include "platform/platform.h"
#include "settings/hw_settings.h"

namespace padlink {

namespace {

std::atomic<CPadlinkDlg*> gDialog{nullptr};

// What is done on the way out, before the exit itself.
enum class Steps {
    Close,         // timer stopped, Stopped, sensor closed, "GlidexHID Exit"
    ToneAndClose,  // link marks closing, the tone, then as Close
    RemovalFlush,  // Stopped, the line, the flush through the timer for a bounded time
    Flush,         // the line, Stopped, the flush
    TypeFlush,     // link marks closing, "GlidexHID Exit", the line, the flush
    Bare,          // the line alone: there is no block to mark
};

struct EndEntry {
    EndReason reason;
    int code;
    Steps steps;
    Notice level;
    const char* line;  // null: no line of the driver's own (the platform may have said why)
};

constexpr EndEntry kEnds[] = {
    {EndReason::ExitControl, exit_code::kOk, Steps::Close, Notice::Info, nullptr},
    {EndReason::Stopped, exit_code::kOk, Steps::ToneAndClose, Notice::Info, nullptr},
    {EndReason::ConnectionClosed, exit_code::kOk, Steps::ToneAndClose, Notice::Info,
     "the sensor was unplugged or its connection closed; the driver ends"},
    {EndReason::Unplugged, exit_code::kOk, Steps::RemovalFlush, Notice::Info,
     "the sensor was unplugged; the driver ends"},
    {EndReason::SilentSensor, exit_code::kSilentSensor, Steps::Flush, Notice::Error,
     "the sensor stopped answering; unplug it and plug it in again, then start the driver "
     "again"},
    {EndReason::TypeUnanswered, exit_code::kSilentSensor, Steps::TypeFlush, Notice::Error,
     "the sensor does not answer; unplug it and plug it in again, then start the driver again"},
    {EndReason::TypeUnknown, exit_code::kUnknownType, Steps::TypeFlush, Notice::Error,
     "the sensor's type is unknown: it answered the type query with no type the driver knows, "
     "so it is not driven"},
    // The line of a missing sensor names the ids looked for: see NoSensorLine.
    {EndReason::NoSensor, exit_code::kNoSensor, Steps::ToneAndClose, Notice::Error, nullptr},
    {EndReason::NoAccess, exit_code::kNoAccess, Steps::ToneAndClose, Notice::Error, nullptr},
    {EndReason::CannotConnect, exit_code::kCannotConnect, Steps::ToneAndClose, Notice::Error,
     nullptr},
    {EndReason::NoSharedBlock, exit_code::kFailed, Steps::Bare, Notice::Error,
     "the shared status block cannot be made; the driver ends"},
    {EndReason::ChannelInUse, exit_code::kFailed, Steps::ToneAndClose, Notice::Info, nullptr},
};

const EndEntry& EntryOf(EndReason reason) {
    for (const EndEntry& entry : kEnds)
        if (entry.reason == reason) return entry;
    return kEnds[0];
}

// The driver alone can name why no sensor was found: the ids looked for and the file they came
// from. (Why a sensor that is there cannot be used, only the platform knows, and says.)
std::string NoSensorLine() {
    char ids[64];
    std::snprintf(ids, sizeof ids, "vendor id 0x%04x and product id 0x%04x",
                  static_cast<unsigned>(hw.vendorID & 0xFFFF),
                  static_cast<unsigned>(hw.productID & 0xFFFF));
    return std::string("no sensor with ") + ids + " is plugged in (the ids of " +
           Plat().SettingsPath("HW.txt") +
           "); plug the sensor in, or copy the system HW.txt and change its last two values, "
           "vendorID and productID, to the sensor's ids";
}

void SayWhy(const EndEntry& entry) {
    if (entry.reason == EndReason::NoSensor) {
        Plat().Tell(entry.level, NoSensorLine().c_str());
    } else if (entry.line != nullptr) {
        Plat().Tell(entry.level, entry.line);
    }
}

// LinkState -1 and DeviceCode 0: the link is closing.
void MarkLinkClosing() {
    ShareStore(lpShare->LinkState, -1);
    ShareStore(lpShare->DeviceCode, 0);
}

void Close() {
    Plat().StopSendTimer();
    ModeStopped();
    CloseSensor();
    Plat().DebugOut("GlidexHID Exit");
}

void ToneAndClose() {
    MarkLinkClosing();
    ToneOrWait(300, 300);
    // A sensor that still streams has stored its marks again during the tone; the companion
    // must see the link closing all the same.
    MarkLinkClosing();
    ModeStopped();
    Close();
}

// The flush before a removal's end goes out through the send timer, which ticks on the thread
// that runs the probe; so it is queued from a thread of its own and given a bounded time. A
// sensor that refuses writes takes none of it, so the wait ends as soon as a write has failed.
std::atomic<bool> gFlushDone{false};

void FlushEntry(void*) {
    FlushSend();
    gFlushDone = true;
}

constexpr uint32_t kRemovalFlushWaitMs = 4000;

void FlushBeforeRemovalExit() {
    CPadlinkDlg* dialog = gDialog.load();
    gFlushDone = false;
    Plat().StartThread(FlushEntry, nullptr);
    for (uint32_t waited = 0; waited < kRemovalFlushWaitMs && !gFlushDone &&
                              (dialog == nullptr || !dialog->WriteFailed.load());
         waited += 15) {
        Plat().SleepMs(15);
        if (dialog != nullptr) dialog->SendTick();
    }
}

void TakeSteps(const EndEntry& entry) {
    switch (entry.steps) {
        case Steps::Close:
            Close();
            break;
        case Steps::ToneAndClose:
            // The link is closing already when there is no sensor to close.
            if (entry.reason == EndReason::NoSensor || entry.reason == EndReason::NoAccess ||
                entry.reason == EndReason::CannotConnect) {
                ShareStore(lpShare->LinkState, -1);
            }
            SayWhy(entry);
            ToneAndClose();
            break;
        case Steps::RemovalFlush:
            ModeStopped();
            SayWhy(entry);
            FlushBeforeRemovalExit();
            break;
        case Steps::Flush:
            SayWhy(entry);
            ModeStopped();
            FlushSend();
            break;
        case Steps::TypeFlush:
            // The block then says that no sensor is connected, while its DriverState tells
            // where start-up stopped.
            MarkLinkClosing();
            Plat().DebugOut("GlidexHID Exit");
            SayWhy(entry);
            FlushSend();
            break;
        case Steps::Bare:
            SayWhy(entry);
            break;
    }
}

}  // namespace

void UseDriverEnd(CPadlinkDlg* dialog) {
    gDialog = dialog;
    SetDriverEnd(FinishDriver);
}

void ForgetDriverEnd(const CPadlinkDlg* dialog) {
    CPadlinkDlg* expected = const_cast<CPadlinkDlg*>(dialog);
    gDialog.compare_exchange_strong(expected, nullptr);
}

int EndExitCode(EndReason reason) {
    return EntryOf(reason).code;
}

void FinishDriver(EndReason reason) {
    const EndEntry& entry = EntryOf(reason);
    TakeSteps(entry);
    Plat().ExitProcess(entry.code);
    std::abort();  // the backend's exit does not come back
}

}  // namespace padlink
