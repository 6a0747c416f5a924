// Pointer input and keep-awake on Linux: the uinput pointer or XTest, chosen at start.
#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/exit_codes.h"
#include "platform/linux/desktop_mapping.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/x11_display.h"

namespace padlink {

namespace {

using PointerKind = LinuxPlatform::PointerKind;

PointerKind TryUinput(UinputPointer& uinput) {
    return uinput.Open() ? PointerKind::Uinput : PointerKind::None;
}
PointerKind TryXtest(XtestPointer& xtest) {
    return xtest.Open() ? PointerKind::Xtest : PointerKind::None;
}

const char* KindName(PointerKind kind) {
    switch (kind) {
        case PointerKind::Uinput:
            return "uinput";
        case PointerKind::Xtest:
            return "xtest";
        case PointerKind::None:
            break;
    }
    return "none";
}

std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0' ? std::string("DISPLAY is ") + display
                                                  : "DISPLAY is not set";
}

// Why `auto` took what it took.
std::string AutoReason(PointerKind kind) {
    switch (kind) {
        case PointerKind::Uinput:
            return "/dev/uinput can be opened";
        case PointerKind::Xtest:
            return "/dev/uinput cannot be opened; XTest on the X display, " + DisplayName();
        case PointerKind::None:
            break;
    }
    return "/dev/uinput cannot be opened and no X display with XTest is reachable";
}

}  // namespace

// The backend in use and why, for the person and for padlinkctl. Pointer input that was asked
// for by name and cannot be had is said as a failure; `auto` only says what it found.
void LinuxPlatform::SayPointer(PointerKind kind, const std::string& reason) {
    PublishFact("pointer", KindName(kind));
    PublishFact("pointer-reason", reason);
    const std::string text = kind == PointerKind::None ? "no pointer input: " + reason
                                                       : std::string("pointer input through ") +
                                                             KindName(kind) + " (" + reason + ")";
    Tell(kind == PointerKind::None ? Notice::Warning : Notice::Info, text.c_str());
}

void LinuxPlatform::OpenPointer() {
    const std::string& choice = options_.pointer;
    PointerKind kind = PointerKind::None;
    if (choice == "auto") {
        kind = TryUinput(uinput_);
        if (kind == PointerKind::None) kind = TryXtest(xtest_);
        if (kind == PointerKind::None)
            DebugOut(
                "Pointer: /dev/uinput cannot be opened and no X display with XTest is "
                "reachable; pointer input is off");
    } else if (choice == "uinput") {
        kind = TryUinput(uinput_);
        if (kind == PointerKind::None)
            DebugOut("Pointer: /dev/uinput cannot be opened; pointer input is off");
    } else if (choice == "xtest") {
        kind = TryXtest(xtest_);
        if (kind == PointerKind::None)
            DebugOut("Pointer: no X display with XTest is reachable; pointer input is off");
    } else if (choice != "none") {
        DebugOut("Pointer: unknown pointer choice; pointer input is off");
    }
    if (kind == PointerKind::Uinput) DebugOut("Pointer: uinput virtual pointer");
    if (kind == PointerKind::Xtest) DebugOut("Pointer: XTest on the X display");
    if (choice == "xtest" && kind == PointerKind::None) {
        // Asked for by name, XTest without a display would leave the pen moving nothing.
        Tell(Notice::Error, ("--pointer xtest needs an X display with XTest, and none is "
                             "reachable (" +
                             DisplayName() + "); the driver ends")
                                .c_str());
        ExitProcess(exit_code::kNoDisplay);
    }
    if (choice == "auto") SayPointer(kind, AutoReason(kind));
    if (choice == "uinput" || choice == "xtest")
        SayPointer(kind, kind == PointerKind::None ? "/dev/uinput cannot be opened"
                                                   : "asked for with --pointer " + choice);
    if (choice == "none") PublishFact("pointer", "none");
    // Where the sensor's monitor lies on the desktop, before the first move needs it.
    if (kind != PointerKind::None) OpenMonitors();
    if (kind != PointerKind::Xtest) {
        std::lock_guard<std::mutex> lock(awakeDisplay_.Mutex());
        awakeDisplay_.Open();
    }
    pointerKind_ = kind;
}

void LinuxPlatform::ClosePointer() {
    pointerKind_ = PointerKind::None;
    uinput_.Close();
    xtest_.Close();
    std::lock_guard<std::mutex> lock(awakeDisplay_.Mutex());
    awakeDisplay_.Close();
}

void LinuxPlatform::PointerMove(double x, double y) {
    switch (pointerKind_.load()) {
        case PointerKind::Uinput: {
            // The compositor spreads the virtual pointer's axes over the whole desktop; without
            // a desktop known, the screen the driver was given is taken for it.
            MonitorPlacement at = MonitorNow();
            if (!at.known) {
                const ScreenRect screen{0, 0, screenWidth_.load(), screenHeight_.load()};
                at.monitor = screen;
                at.desktop = screen;
            }
            uinput_.Send(
                kMouseMove | kMouseAbsolute,
                MonitorToDesktopAxis(x, at.monitor.x, at.monitor.width, at.desktop.width),
                MonitorToDesktopAxis(y, at.monitor.y, at.monitor.height, at.desktop.height));
            break;
        }
        case PointerKind::Xtest:
            xtest_.Move(x, y, MonitorNow());
            break;
        case PointerKind::None:
            break;
    }
}

void LinuxPlatform::PointerButton(uint32_t button) {
    switch (pointerKind_.load()) {
        case PointerKind::Uinput:
            uinput_.Send(button, 0, 0);
            break;
        case PointerKind::Xtest:
            xtest_.Button(button);
            break;
        case PointerKind::None:
            break;
    }
}

// Without an X display there is nothing to keep awake from here: on other desktops the
// pointer's own input keeps the session awake.
void LinuxPlatform::KeepAwake() {
    if (pointerKind_.load() == PointerKind::Xtest) {
        xtest_.ResetScreenSaver();
        return;
    }
    std::lock_guard<std::mutex> lock(awakeDisplay_.Mutex());
    if (awakeDisplay_.Get() != nullptr) ResetScreenSaver(awakeDisplay_.Get());
}

}  // namespace padlink
