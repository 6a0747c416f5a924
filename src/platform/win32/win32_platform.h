// The Windows backend of the seam. Each service lives in its own win32_*.cpp file; its state is
// held by the platform object, in members or in the service objects it owns (the main dialog, the
// TCP sensor), so that two platforms in one process share nothing.
#pragma once

// First, so that the seam below is read without windows.h's macros, whatever came before.
#include "platform/win32/win32_api.h"
// Then the rest.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_dialog.h"
#include "platform/win32/win32_link.h"

namespace padlink {

struct Win32Options {
    std::string configDir;       // stands for the folder of the executable when not empty
    std::string sensor = "hid";  // "hid" or "tcp:HOST:PORT"
    std::string output;          // the sensor's monitor by number or device name; empty: primary
    // The driver's program: it works in the user's folder, publishes its status file, and a
    // failing end with nobody reading standard error shows a box.
    bool isDriver = false;
    // How long a message to the companion's calibration window may take before the window is
    // given up as hung.
    uint32_t calWindowTimeoutMs = 2000;
};

// padlink.status in the user's local folder; empty when there is none.
std::string StatusFilePath();

class Win32Platform : public Platform {
  public:
    explicit Win32Platform(Win32Options options);
    ~Win32Platform() override;

    const Win32Options& Options() const { return options_; }
    // The hidden main dialog, for the pieces of this backend (and its tests) that need its window.
    Win32Dialog& Dialog() { return dialog_; }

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
    // The settings folders in search order.
    std::vector<std::string> SettingsFolders();
    char PathSeparator() override { return '\\'; }
    [[noreturn]] void ExitProcess(int code) override;

  private:
    void BecomeTheDriver();
    void PublishStatus();
    void WithdrawStatus();
    std::string StatusText();

    Win32Options options_;
    // The sensor's monitor as last handed to the driver: its origin on the virtual desktop and
    // its size, in physical pixels.
    std::atomic<int> screenX_{0};
    std::atomic<int> screenY_{0};
    std::atomic<int> screenW_{0};
    std::atomic<int> screenH_{0};
    std::mutex screenSaidMutex_;
    std::string screenSaid_;  // the screen's line as last told
    // The companion's calibration window as last found; null again once it did not answer.
    std::atomic<HWND> calWindow_{nullptr};
    // The last warning or error told, for the box of a failing end (under the output's lock).
    std::string lastTrouble_;
    // Why the last listing or open of a sensor came back empty.
    std::atomic<HidFailure> lastHidFailure_{HidFailure::NoDevice};
    // The status file and the facts it holds, under one lock; no path until it is published.
    std::mutex statusMutex_;
    std::string statusPath_;
    std::vector<std::pair<std::string, std::string>> facts_;
    TcpSensor tcpSensor_;
    Win32Dialog dialog_;
};

}  // namespace padlink
