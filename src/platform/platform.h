// The platform seam: every effect of the driver on the operating system goes through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace padlink {

// The five mouse_event forms of the pointer modes.
enum MouseFlags : uint32_t {
    kMouseMove = 0x0001,
    kMouseLeftDown = 0x0002,
    kMouseLeftUp = 0x0004,
    kMouseRightDown = 0x0008,
    kMouseRightUp = 0x0010,
    kMouseAbsolute = 0x8000,
};

enum class TargetColour { Green, Black };

// How much a line for the person running the driver matters, as the journal's priorities.
enum class Notice { Error = 3, Warning = 4, Info = 6 };

struct HidDeviceInfo {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

// Opaque handle of an opened HID device (or of a stand-in such as the TCP transport).
struct HidHandle;

enum class HidAccess { Write, Read };

// Why no sensor could be had: what HidEnumerate and HidOpen met when they listed no device or
// opened none.
enum class HidFailure {
    NoDevice,       // no device with the ids looked for
    NoAccess,       // the device is there, but this user may not open it
    CannotConnect,  // the sensor's connection cannot be made (refused, unknown host)
};

enum class HidReadResult {
    Report,   // exactly 9 bytes were read
    Timeout,  // nothing within the time-out; the read was cancelled and has completed
    Failed,   // the read failed (device gone, connection closed)
    Short,    // fewer than 9 bytes were read
};

// What the user-interface thread's loop calls back into. Every callback runs on that thread.
struct UiHandlers {
    void* context = nullptr;
    void (*onInit)(void* context) = nullptr;   // first, when the (hidden) dialog is created
    void (*onTimer)(void* context) = nullptr;  // the send timer, when started
    // A device-interface notification of the HID class, by its event code (0x8004 removal
    // complete, 0x8000 arrival, 0x8003 remove pending, 0x0017 query change config,
    // 0x8005 device type specific, 0xFFFF user defined).
    void (*onDeviceChange)(void* context, uint32_t event) = nullptr;
    void (*onCancel)(void* context) = nullptr;                // the platform cancels the dialog
    void (*onCommand)(void* context, int control) = nullptr;  // a control's BN_CLICKED
    // The person asks to cancel the calibration run (a backend with no way to ask never calls).
    void (*onStopRun)(void* context) = nullptr;
    // The person asks for a check of the calibration on `columns` x `rows` cells (0 x 0: the
    // cells between the calibration's targets).
    void (*onCheck)(void* context, int columns, int rows) = nullptr;
};

class Platform {
  public:
    virtual ~Platform() = default;

    // Output. One call is one event; the text is exactly as given.
    virtual void DebugOut(const char* text) = 0;
    virtual void StdOut(const char* text) = 0;
    virtual void MessageBox(const char* caption, const char* text) = 0;
    // A plain line for the person running the driver: what happened and, where they can act,
    // what to do. These lines are not the driver's record: a trace keeps only the debug lines,
    // and a backend with no one to read them drops them.
    virtual void Tell(Notice level, const char* text) {
        (void)level;
        (void)text;
    }
    // A fact that the shared block has no field for (the calibration's state, the last run's
    // outcome), published for padlinkctl under `key`: one word of lower-case letters and
    // dashes. A value replaces the key's last one whole; an empty value withdraws the key.
    virtual void PublishFact(const char* key, const std::string& value) {
        (void)key;
        (void)value;
    }

    // Clock and threads.
    virtual void SleepMs(uint32_t ms) = 0;
    virtual uint64_t NowMs() = 0;
    virtual void StartThread(void (*entry)(void*), void* arg) = 0;  // detached

    // Sounds `hz` for `ms` when `sound` is true, else waits silently; holds the caller for `ms`.
    virtual void ToneOrWait(uint32_t hz, uint32_t ms, bool sound) = 0;

    // Pointer input: an absolute move to (x, y) in pixels of the screen that `ScreenSize` gives
    // (points in its margins lie outside it), and a button event (kMouseLeftDown, kMouseLeftUp,
    // kMouseRightDown or kMouseRightUp); and keeping the system awake.
    virtual void PointerMove(double x, double y) = 0;
    virtual void PointerButton(uint32_t button) = 0;
    virtual void KeepAwake() = 0;

    // The primary screen and the calibration targets drawn on it.
    virtual void ScreenSize(int* width, int* height) = 0;
    virtual void DrawCircle(int x, int y, TargetColour colour) = 0;
    virtual void Repaint() = 0;

    // The companion's calibration window.
    virtual bool FindCalWindow() = 0;
    virtual void SendCalMessage(int message, int wParam, int lParam) = 0;

    // The named shared section. Both return null when it cannot be had; `OpenSection` only
    // opens a section that exists and is in use by a live process.
    virtual void* OpenSection(const char* name, size_t size) = 0;
    virtual void* CreateSection(const char* name, size_t size) = 0;

    // Single instance: false when another process holds the lock of this name.
    virtual bool AcquireInstanceLock(const char* name) = 0;
    // The pid of the process that holds the lock of this name, for a process that could not
    // take it; 0 when unknown.
    virtual long InstanceHolder(const char* name) {
        (void)name;
        return 0;
    }

    // HID devices in enumeration order, and report I/O on an opened device. The ids say what
    // is looked for: a transport that reaches one fixed sensor (TCP, the simulated sensor)
    // lists it under these ids; a real bus may list other devices too.
    virtual std::vector<HidDeviceInfo> HidEnumerate(uint16_t vendorId, uint16_t productId) = 0;
    virtual HidHandle* HidOpen(const std::string& path, HidAccess access) = 0;
    virtual HidReadResult HidRead(HidHandle* handle, uint8_t report[9], uint32_t timeoutMs) = 0;
    virtual bool HidWrite(HidHandle* handle, const uint8_t report[9]) = 0;  // all 9 bytes written
    virtual void HidClose(HidHandle* handle) = 0;
    // Why the last HidEnumerate listed no device or the last HidOpen failed. A backend that
    // knows more than the core can say (the device node, the address) tells it itself.
    virtual HidFailure LastHidFailure() { return HidFailure::NoDevice; }

    // The user-interface thread: the send timer and the loop that delivers its events.
    virtual void StartSendTimer(uint32_t periodMs) = 0;
    virtual void StopSendTimer() = 0;
    virtual void RunUiLoop(const UiHandlers& handlers) = 0;  // returns only when the loop ends

    // The folder that stands for "the folder of the executable", without a trailing separator.
    virtual std::string ExecutableDir() = 0;
    // Where to read the settings file `fileName` (HW.txt, Product_Def.dat, cam.dat) from: the
    // first of this platform's settings folders that holds it, else its place in the last
    // one. Unless a backend has folders of its own, that is the folder of the executable.
    virtual std::string SettingsPath(const char* fileName) {
        return ExecutableDir() + PathSeparator() + fileName;
    }
    // Separator between a folder and a file name in paths built for this platform.
    virtual char PathSeparator() { return '/'; }

    // Ends the process with `code`; pending output is flushed first.
    [[noreturn]] virtual void ExitProcess(int code) = 0;
};

// The backend in use. Installed once at start (by main or by a test fixture).
Platform& Plat();
void SetPlatform(Platform* platform);

}  // namespace padlink
