// The Linux backend of the seam. Each service lives in its own linux_*.cpp file; its state is
// held by the platform object, in members or in the service objects it owns (the sensor's
// transport, the pointer devices, the screen's connection and targets, the monitors, the
// companion's connection, the send timer), so that two platforms in one process share nothing.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/linux_hid.h"
#include "platform/linux/linux_services.h"
#include "platform/linux/monitor_tracker.h"
#include "platform/linux/status_file.h"
#include "platform/linux/uinput_pointer.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_targets.h"
#include "platform/linux/xtest_pointer.h"
#include "platform/native_platform.h"
#include "platform/platform.h"

namespace padlink {

struct LinuxOptions {
    std::string configDir;             // stands for the folder of the executable when not empty
    std::string sensor = "hid";        // "hid", "tcp:HOST:PORT" or "sim" (the in-process sensor)
    std::string simulateScript;        // pen script of the in-process sensor
    InProcessSensorFactory simulated;  // makes the in-process sensor
    // "auto", "uinput", "xtest" or "none". Tools and tests that only need other services keep
    // "none", so that constructing a backend never creates a virtual pointer by itself.
    std::string pointer = "none";
    bool debugToStderr = true;  // debug output lines also go to standard error
    // Standard error is the journal's stream: every line carries its priority, debug lines 7.
    bool journal = false;
    int calWindowMs = 3000;  // longest wait for the calibration window to answer
    // The RandR monitor (or output) that the sensor's screen is on; empty: the primary one.
    std::string output;
    // The system-wide settings folder; when given, the driver reads the user's settings folder,
    // then this one, as an installed driver does. Empty: as the install layout beside the driver
    // says (see install_layout.h).
    std::string systemSettingsDir;
    // The driver itself (not a tool or a test): a second driver of the user is told apart before
    // anything is opened, so its pointer is opened, and its status file published in the
    // runtime folder, once it holds the instance lock.
    bool isDriver = false;
};

class LinuxPlatform : public Platform {
  public:
    explicit LinuxPlatform(LinuxOptions options);
    ~LinuxPlatform() override;

    const LinuxOptions& Options() const { return options_; }

    void DebugOut(const char* text) override;
    void StdOut(const char* text) override;
    void MessageBox(const char* caption, const char* text) override;
    void Tell(Notice level, const char* text) override;
    void PublishFact(const char* key, const std::string& value) override;
    void SleepMs(uint32_t ms) override;
    uint64_t NowMs() override;
    void StartThread(void (*entry)(void*), void* arg) override;
    void ToneOrWait(uint32_t hz, uint32_t ms, bool sound) override;
    void PointerMove(double x, double y) override;
    void PointerButton(uint32_t button) override;
    void KeepAwake() override;
    void ScreenSize(int* width, int* height) override;
    void DrawCircle(int x, int y, TargetColour colour) override;
    void Repaint() override;
    bool FindCalWindow() override;
    void SendCalMessage(int message, int wParam, int lParam) override;
    void* OpenSection(const char* name, size_t size) override;
    void* CreateSection(const char* name, size_t size) override;
    bool AcquireInstanceLock(const char* name) override;
    long InstanceHolder(const char* name) override;
    std::vector<HidDeviceInfo> HidEnumerate(uint16_t vendorId, uint16_t productId) override;
    HidHandle* HidOpen(const std::string& path, HidAccess access) override;
    HidReadResult HidRead(HidHandle* handle, uint8_t report[9], uint32_t timeoutMs) override;
    bool HidWrite(HidHandle* handle, const uint8_t report[9]) override;
    void HidClose(HidHandle* handle) override;
    HidFailure LastHidFailure() override;
    void StartSendTimer(uint32_t periodMs) override;
    void StopSendTimer() override;
    void RunUiLoop(const UiHandlers& handlers) override;
    std::string ExecutableDir() override;
    std::string SettingsPath(const char* fileName) override;
    [[noreturn]] void ExitProcess(int code) override;

    // OpenSection without a line for the person, for a companion that says itself why it found
    // no driver.
    virtual void* OpenSectionSilently(const char* name, size_t size);
    // For a view returned by this platform's OpenSection or CreateSection: true while any other
    // open of the section still holds it. A companion uses this to tell that the driver has gone.
    virtual bool SectionHeldByOthers(const void* view);

    // The settings folders in the order they are searched.
    std::vector<std::string> SettingsSearchOrder();
    // A plain line for the person running the driver, for information: Tell at Notice::Info.
    virtual void Inform(const char* text);

    // How pointer input reaches the desktop.
    enum class PointerKind { None, Uinput, Xtest };

  private:
    // The pointer of `options_.pointer`, made ready at construction so that the desktop has
    // taken up a new virtual device long before the first touch.
    void OpenPointer();
    void ClosePointer();
    void SayPointer(PointerKind kind, const std::string& reason);
    // Takes the targets off the screen and lets go of the display.
    void CloseScreen();
    // A section's refusal, told once.
    void SayRefusal(const std::string& refusal);
    // The status file: written when this process becomes the user's driver, removed at its end.
    void PublishStatus();
    void WithdrawStatus();
    // The sensor's monitor: connects to the X display for it when not connected yet (false
    // without a display), and says what it found.
    bool OpenMonitors();
    void CloseMonitors();
    MonitorPlacement MonitorNow();
    // The descriptor the event loop watches for RandR changes; -1 without a display.
    int MonitorEventFd();
    void OnMonitorEvents();
    // The monitor's size now, which the calibration's maths takes from here on.
    // `name` is the monitor's RandR name, empty for the whole X screen.
    bool MonitorForMaths(int* width, int* height, std::string* name);
    // The screen used, said to the person and published whenever it is not the one said last.
    void SayScreen(int width, int height, bool guessed, const std::string& monitor);
    void SayMonitorNotes(const std::vector<MonitorNote>& notes);
    // True when `line` is not what was last told for the settings file `fileName`.
    bool FirstTimeSaid(const char* fileName, const std::string& line);

    LinuxOptions options_;
    // The screen size last handed to the driver: what a move spans when no desktop is known.
    std::atomic<int> screenWidth_{0};
    std::atomic<int> screenHeight_{0};

    // The sensor's link (linux_hid.cpp).
    linuxhid::HidService hid_;
    // Pointer input (linux_pointer.cpp): the kind chosen at start and its device, and
    // keep-awake's own connection when the pointer does not hold one (uinput).
    std::atomic<PointerKind> pointerKind_{PointerKind::None};
    UinputPointer uinput_;
    XtestPointer xtest_;
    X11Display awakeDisplay_;
    // The sensor's monitor (linux_monitor.cpp).
    MonitorTracker monitors_;
    // The screen's own connection (linux_screen.cpp): the target windows live as long as it
    // does. It is opened at first use, and again later when the display was not there yet.
    X11Display screenDisplay_;
    X11Targets targets_;
    // What SayScreen said last.
    std::mutex screenSaidMutex_;
    std::string screenSaid_;
    // The line each settings file was last told with (linux_paths.cpp).
    std::mutex settingsSaidMutex_;
    std::map<std::string, std::string> settingsSaid_;
    // The companion's calibration window (linux_companion.cpp).
    CalWindowConnection calWindow_;
    // The send timer the event loop watches (linux_ui_loop.cpp).
    SendTimer sendTimer_;
    // The shared sections mapped (linux_section.cpp).
    SharedSections sections_;
    // The status file (linux_status.cpp): what it says, kept so that each new fact rewrites the
    // whole file; its one lock is held for one update and one write.
    std::mutex statusMutex_;
    PublishedStatus status_;
    std::atomic<bool> statusPublished_{false};
};

// True when standard error is the journal's stream (JOURNAL_STREAM names its device and inode).
bool StderrIsJournal();

// The POSIX shared memory name of the section `name`: "/" + name + the user's id, for example
// "/ScwMapFile1000".
std::string SectionShmName(const char* name);

// Why opening the section `name` would be refused now; empty when it would not.
std::string SectionRefusal(const char* name);

}  // namespace padlink
