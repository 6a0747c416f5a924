// The recording backend for tests: records every effect as a trace line, in virtual time.
//
// A sleep returns at once and advances a simulated clock one millisecond at a time; on the way the
// send timer ticks (when started) and every time hook runs, so a simulated sensor can answer in
// that same time. Everything a worker thread does in simulated time therefore runs on the one
// thread that sleeps, in the same order on every run.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace padlink {

// A device behind the recording backend's HID service (the simulated sensor, or a test's fake).
class FakeHidDevice {
  public:
    virtual ~FakeHidDevice() = default;
    virtual HidReadResult Read(uint8_t report[9], uint32_t timeoutMs) = 0;
    virtual bool Write(const uint8_t report[9]) = 0;
    // Whether an open for `access` succeeds (all do unless a test says otherwise).
    virtual bool Open(HidAccess access) {
        (void)access;
        return true;
    }
};

class RecordingPlatform : public Platform {
  public:
    RecordingPlatform();
    ~RecordingPlatform() override;

    // --- What was recorded -------------------------------------------------------------
    // Lines without their leading milliseconds, e.g. "mouse 0x8001 10 20 0 0", "sleep 5".
    std::vector<std::string> Events();
    // Whole lines "<ms> <body>".
    std::vector<std::string> Lines();
    void ClearEvents();
    // The user's lines, kept apart from the trace lines: "error: ...", "warning: ...",
    // "info: ...".
    std::vector<std::string> Notices();
    // The last value published under `key`; empty when none is.
    std::string Fact(const std::string& key);
    // Whether sleeps are recorded as "sleep <ms>" lines (on by default).
    void RecordSleeps(bool on) { recordSleeps_ = on; }

    // --- Time ----------------------------------------------------------------------------
    // Real time: sleeps really sleep and the clock is the steady clock (for tests with threads).
    void SetRealTime(bool on) { realTime_ = on; }
    // Advances virtual time by `ms`, ticking the timer and the hooks, without recording a sleep.
    void Advance(uint64_t ms);
    // Runs every millisecond of virtual time with the new time; returns an id for removal.
    int AddTimeHook(std::function<void(uint64_t nowMs)> hook);
    void RemoveTimeHook(int id);
    bool TimerRunning() const { return timerPeriod_.load() != 0; }

    // --- Settings of the simulated machine -------------------------------------------------
    void SetScreenSize(int width, int height) { screenW_ = width, screenH_ = height; }
    void SetCalWindow(bool present) { calWindow_ = present; }
    void SetExecutableDir(std::string dir) { exeDir_ = std::move(dir); }
    void AddHidDevice(const HidDeviceInfo& info, FakeHidDevice* device);
    // What LastHidFailure says when no device was listed or opened (by default no device).
    void SetHidFailure(HidFailure failure) { hidFailure_ = failure; }
    // The pid that InstanceHolder names for a lock this backend holds already (0: unknown).
    void SetInstanceHolder(long pid) { instanceHolder_ = pid; }
    // HID handles opened and not yet closed.
    int OpenHidHandles() const { return openHandles_.load(); }
    // Makes a section exist as if another process had created it; returns its memory.
    void* PreCreateSection(const char* name, size_t size);
    // Called by ExitProcess after recording "exit <code>"; must not return. By default it
    // prints every recorded line to standard error and ends the process with `code`.
    void SetExitHandler(void (*handler)(int code)) { exitHandler_ = handler; }
    // The handlers that RunUiLoop was given (RunUiLoop records them and returns at once).

    // --- Platform ------------------------------------------------------------------------
    void DebugOut(const char* text) override;
    void StdOut(const char* text) override;
    void MessageBox(const char* caption, const char* text) override;
    void Tell(Notice level, const char* text) override;
    void PublishFact(const char* key, const std::string& value) override;
    void SleepMs(uint32_t ms) override;
    uint64_t NowMs() override;
    void StartThread(void (*entry)(void*), void* arg) override;
    void ToneOrWait(uint32_t hz, uint32_t ms, bool sound) override;
    // Recorded in the mouse_event forms' absolute units over the screen size set here, as
    // Windows would be given them.
    void PointerMove(double x, double y) override;
    void PointerButton(uint32_t button) override;
    void KeepAwake() override;
    void ScreenSize(int* width, int* height) override;
    void DrawCircle(int x, int y, TargetColour colour) override;
    void Repaint() override;
    bool FindCalWindow() override { return calWindow_; }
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
    HidFailure LastHidFailure() override { return hidFailure_; }
    void StartSendTimer(uint32_t periodMs) override;
    void StopSendTimer() override;
    void RunUiLoop(const UiHandlers& handlers) override { ui_ = handlers; }
    std::string ExecutableDir() override { return exeDir_; }
    [[noreturn]] void ExitProcess(int code) override;

    // Threads started with StartThread are recorded as "thread" and run only when this is on.
    void RunThreads(bool on) { runThreads_ = on; }

  private:
    void Record(const std::string& body);

    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::string> notices_;
    std::map<std::string, std::string> facts_;
    std::atomic<bool> recordSleeps_{true};
    std::atomic<bool> realTime_{false};
    std::atomic<bool> runThreads_{false};
    std::atomic<uint64_t> now_{0};
    uint64_t realStart_ = 0;
    std::atomic<uint32_t> timerPeriod_{0};
    uint64_t timerNext_ = 0;
    std::map<int, std::function<void(uint64_t)>> hooks_;
    int nextHook_ = 1;
    int screenW_ = 1024;
    int screenH_ = 768;
    bool calWindow_ = false;
    std::string exeDir_ = ".";
    std::map<std::string, std::unique_ptr<std::vector<uint8_t>>> sections_;
    std::set<std::string> locks_;
    std::atomic<long> instanceHolder_{0};
    std::vector<std::pair<HidDeviceInfo, FakeHidDevice*>> devices_;
    std::atomic<int> openHandles_{0};
    std::atomic<HidFailure> hidFailure_{HidFailure::NoDevice};
    UiHandlers ui_;
    void (*exitHandler_)(int) = nullptr;
};

}  // namespace padlink
