// The Windows backend of the seam. Each service lives in its own win32_*.cpp file, with whatever
// state it needs kept inside that file; the dialog side is in win32_dialog.cpp.
#pragma once

#include <atomic>
#include <string>

#include "platform/platform.h"

namespace padlink {

struct Win32Options {
    std::string configDir;       // stands for the folder of the executable when not empty
    std::string sensor = "hid";  // "hid" or "tcp:HOST:PORT"
};

class Win32Platform : public Platform {
  public:
    explicit Win32Platform(Win32Options options);
    ~Win32Platform() override;

    const Win32Options& Options() const { return options_; }

    void DebugOut(const char* text) override;
    void StdOut(const char* text) override;
    void MessageBox(const char* caption, const char* text) override;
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
    char PathSeparator() override { return '\\'; }
    [[noreturn]] void ExitProcess(int code) override;

  private:
    Win32Options options_;
    // The screen size last handed to the driver, over which mouse_event's absolute units run.
    std::atomic<int> screenW_{0};
    std::atomic<int> screenH_{0};
};

}  // namespace padlink
