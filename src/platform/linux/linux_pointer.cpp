// Pointer input and keep-awake on Linux: the uinput pointer or XTest, chosen at start.
#include <atomic>

#include "platform/linux/desktop_mapping.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/uinput_pointer.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/xtest_pointer.h"

namespace padlink {

namespace {

enum class PointerKind { None, Uinput, Xtest };

std::atomic<PointerKind> gKind{PointerKind::None};
UinputPointer gUinput;
XtestPointer gXtest;
// Keep-awake's own connection when the pointer does not hold one (uinput).
X11Display gAwakeDisplay;

PointerKind TryUinput() {
    return gUinput.Open() ? PointerKind::Uinput : PointerKind::None;
}
PointerKind TryXtest() {
    return gXtest.Open() ? PointerKind::Xtest : PointerKind::None;
}

}  // namespace

void LinuxPlatform::OpenPointer() {
    const std::string& choice = options_.pointer;
    PointerKind kind = PointerKind::None;
    if (choice == "auto") {
        kind = TryUinput();
        if (kind == PointerKind::None) kind = TryXtest();
        if (kind == PointerKind::None)
            DebugOut(
                "Pointer: /dev/uinput cannot be opened and no X display with XTest is "
                "reachable; pointer input is off");
    } else if (choice == "uinput") {
        kind = TryUinput();
        if (kind == PointerKind::None)
            DebugOut("Pointer: /dev/uinput cannot be opened; pointer input is off");
    } else if (choice == "xtest") {
        kind = TryXtest();
        if (kind == PointerKind::None)
            DebugOut("Pointer: no X display with XTest is reachable; pointer input is off");
    } else if (choice != "none") {
        DebugOut("Pointer: unknown pointer choice; pointer input is off");
    }
    if (kind == PointerKind::Uinput) DebugOut("Pointer: uinput virtual pointer");
    if (kind == PointerKind::Xtest) DebugOut("Pointer: XTest on the X display");
    // Where the sensor's monitor lies on the desktop, before the first move needs it.
    if (kind != PointerKind::None) OpenMonitors();
    if (kind != PointerKind::Xtest) {
        std::lock_guard<std::mutex> lock(gAwakeDisplay.Mutex());
        gAwakeDisplay.Open();
    }
    gKind = kind;
}

void LinuxPlatform::ClosePointer() {
    gKind = PointerKind::None;
    gUinput.Close();
    gXtest.Close();
    std::lock_guard<std::mutex> lock(gAwakeDisplay.Mutex());
    gAwakeDisplay.Close();
}

// The data and extra-info arguments carry nothing for the five forms the driver sends.
void LinuxPlatform::MouseEvent(uint32_t flags, int32_t dx, int32_t dy, uint32_t, uintptr_t) {
    switch (gKind.load()) {
        case PointerKind::Uinput: {
            // The compositor spreads the virtual pointer's axes over the whole desktop.
            MonitorPlacement at = MonitorNow();
            if (at.known && (flags & kMouseMove) && (flags & kMouseAbsolute)) {
                dx = MonitorToDesktopAxis(dx, at.monitor.x, at.monitor.width, at.desktop.width);
                dy = MonitorToDesktopAxis(dy, at.monitor.y, at.monitor.height, at.desktop.height);
            }
            gUinput.Send(flags, dx, dy);
            break;
        }
        case PointerKind::Xtest:
            gXtest.Send(flags, dx, dy, MonitorNow());
            break;
        case PointerKind::None:
            break;
    }
}

// Without an X display there is nothing to keep awake from here: on other desktops the
// pointer's own input keeps the session awake.
void LinuxPlatform::KeepAwake() {
    if (gKind.load() == PointerKind::Xtest) {
        gXtest.ResetScreenSaver();
        return;
    }
    std::lock_guard<std::mutex> lock(gAwakeDisplay.Mutex());
    if (gAwakeDisplay.Get() != nullptr) ResetScreenSaver(gAwakeDisplay.Get());
}

}  // namespace padlink
