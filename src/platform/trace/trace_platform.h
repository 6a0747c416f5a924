// The trace backend: writes every platform effect as one line, then passes it to the real backend.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/platform.h"

namespace padlink {

class TracePlatform : public Platform {
  public:
    // `out` stays owned by the caller and open for the life of the process.
    TracePlatform(Platform& inner, std::FILE* out);

    void DebugOut(const char* text) override;
    void StdOut(const char* text) override;
    void MessageBox(const char* caption, const char* text) override;
    // The user's lines and the published facts are not part of the trace.
    void Tell(Notice level, const char* text) override { inner_.Tell(level, text); }
    void PublishFact(const char* key, const std::string& value) override {
        inner_.PublishFact(key, value);
    }
    void SleepMs(uint32_t ms) override { inner_.SleepMs(ms); }
    uint64_t NowMs() override { return inner_.NowMs(); }
    void StartThread(void (*entry)(void*), void* arg) override { inner_.StartThread(entry, arg); }
    void ToneOrWait(uint32_t hz, uint32_t ms, bool sound) override;
    // Traced in the mouse_event forms' absolute units over the screen size last handed to the
    // driver, on which it laid its grid out.
    void PointerMove(double x, double y) override;
    void PointerButton(uint32_t button) override;
    void KeepAwake() override;
    void ScreenSize(int* width, int* height) override;
    void DrawCircle(int x, int y, TargetColour colour) override;
    void Repaint() override;
    bool FindCalWindow() override { return inner_.FindCalWindow(); }
    void SendCalMessage(int message, int wParam, int lParam) override;
    void* OpenSection(const char* name, size_t size) override {
        return inner_.OpenSection(name, size);
    }
    void* CreateSection(const char* name, size_t size) override {
        return inner_.CreateSection(name, size);
    }
    bool AcquireInstanceLock(const char* name) override { return inner_.AcquireInstanceLock(name); }
    long InstanceHolder(const char* name) override { return inner_.InstanceHolder(name); }
    std::vector<HidDeviceInfo> HidEnumerate(uint16_t vendorId, uint16_t productId) override {
        return inner_.HidEnumerate(vendorId, productId);
    }
    HidHandle* HidOpen(const std::string& path, HidAccess access) override {
        return inner_.HidOpen(path, access);
    }
    HidReadResult HidRead(HidHandle* handle, uint8_t report[9], uint32_t timeoutMs) override;
    bool HidWrite(HidHandle* handle, const uint8_t report[9]) override;
    void HidClose(HidHandle* handle) override { inner_.HidClose(handle); }
    HidFailure LastHidFailure() override { return inner_.LastHidFailure(); }
    void StartSendTimer(uint32_t periodMs) override { inner_.StartSendTimer(periodMs); }
    void StopSendTimer() override { inner_.StopSendTimer(); }
    void RunUiLoop(const UiHandlers& handlers) override { inner_.RunUiLoop(handlers); }
    std::string ExecutableDir() override { return inner_.ExecutableDir(); }
    std::string SettingsPath(const char* fileName) override {
        return inner_.SettingsPath(fileName);
    }
    char PathSeparator() override { return inner_.PathSeparator(); }
    [[noreturn]] void ExitProcess(int code) override;

  private:
    void Write(const std::string& body);

    Platform& inner_;
    std::FILE* out_;
    uint64_t startMs_;
    std::mutex mutex_;
    // The screen size last handed to the driver (start-up or a run lays the grid out on it, the
    // reader thread moves the pointer over it).
    std::atomic<int> screenW_{0};
    std::atomic<int> screenH_{0};
};

}  // namespace padlink
