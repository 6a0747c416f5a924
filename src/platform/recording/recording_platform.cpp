// Recording backend: a deterministic machine for unit and protocol tests.
#include "platform/recording/recording_platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/trace/trace_format.h"

namespace padlink {

// Calls on the simulated machine are turned into text by the trace functions and appended, stamped
// with the current time, to one list that tests read back. In virtual time a sleep or a tone runs
// Advance, which moves the clock and calls the send timer and the hooks on the calling thread. HID
// calls go through a handle to the fake device registered under its path. One non-recursive mutex
// guards the lines, notices, facts and hooks, so code holding it must not call Record. Devices,
// sections and locks are outside that mutex.
struct HidHandle {
    FakeHidDevice* device;
};

namespace {
uint64_t SteadyMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

RecordingPlatform::RecordingPlatform() : realStart_(SteadyMs()) {}
RecordingPlatform::~RecordingPlatform() = default;

void RecordingPlatform::Record(const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The time is read while the lock is held, so lines from several threads are stored in the
    // order of their stamps. NowMs takes no lock itself, which makes this possible.
    lines_.push_back(trace::Line(NowMs(), body));
}

std::vector<std::string> RecordingPlatform::Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

// Cuts each line after its first space, the one that follows the time: "12 sleep 5" becomes "sleep
// 5".
std::vector<std::string> RecordingPlatform::Events() {
    std::vector<std::string> out;
    for (const std::string& line : Lines()) out.push_back(line.substr(line.find(' ') + 1));
    return out;
}

void RecordingPlatform::ClearEvents() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
    notices_.clear();
}

// Each millisecond is a step of its own: from 10, advancing by 3 visits 11, 12 and 13, with the
// timer before the hooks in each. Advancing by 0 runs nothing.
void RecordingPlatform::Advance(uint64_t ms) {
    for (uint64_t step = 0; step < ms; ++step) {
        uint64_t now = now_.fetch_add(1) + 1;
        uint32_t period = timerPeriod_.load();
        if (period != 0 && now >= timerNext_) {
            // The next tick is set before the callback runs, so a callback that sleeps does not
            // trigger the same tick again, and one that restarts the timer keeps its new schedule.
            timerNext_ = now + period;
            if (ui_.onTimer != nullptr) ui_.onTimer(ui_.context);
        }
        // The hooks are copied and then called without the lock, because a hook may record a line
        // or add and remove hooks. One removed during this step can still run once from the copy.
        std::vector<std::function<void(uint64_t)>> hooks;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& [id, hook] : hooks_) hooks.push_back(hook);
        }
        for (auto& hook : hooks) hook(now);
    }
}

int RecordingPlatform::AddTimeHook(std::function<void(uint64_t)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hooks_[nextHook_] = std::move(hook);
    // Ids count up from 1 and are not reused, so a stale id cannot remove a later hook; the map
    // runs hooks in the order they were added.
    return nextHook_++;
}

void RecordingPlatform::RemoveTimeHook(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    hooks_.erase(id);
}

void RecordingPlatform::AddHidDevice(const HidDeviceInfo& info, FakeHidDevice* device) {
    // The pointer is kept without ownership: the device must outlive its entry here and every
    // handle opened on it.
    devices_.emplace_back(info, device);
}

void* RecordingPlatform::PreCreateSection(const char* name, size_t size) {
    auto& section = sections_[name];
    // A section already under this name is freed, which leaves pointers handed out for it
    // dangling. The new one starts as zeros.
    section = std::make_unique<std::vector<uint8_t>>(size, 0);
    return section->data();
}

void RecordingPlatform::DebugOut(const char* text) {
    Record(trace::Debug(text));
}
void RecordingPlatform::StdOut(const char* text) {
    Record(trace::StdOut(text));
}
void RecordingPlatform::MessageBox(const char* caption, const char* text) {
    Record(trace::MessageBox(caption, text));
}

void RecordingPlatform::Tell(Notice level, const char* text) {
    const char* name = level == Notice::Error     ? "error: "
                       : level == Notice::Warning ? "warning: "
                                                  : "info: ";
    std::lock_guard<std::mutex> lock(mutex_);
    notices_.push_back(name + std::string(text));
}
void RecordingPlatform::PublishFact(const char* key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (value.empty()) {
        facts_.erase(key);
    } else {
        facts_[key] = value;
    }
}
std::vector<std::string> RecordingPlatform::Notices() {
    std::lock_guard<std::mutex> lock(mutex_);
    return notices_;
}
std::string RecordingPlatform::Fact(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = facts_.find(key);
    return it == facts_.end() ? std::string() : it->second;
}

void RecordingPlatform::SleepMs(uint32_t ms) {
    // Recorded before time moves, so the line carries the start of the sleep: a sleep of 5 at time
    // 100 is "100 sleep 5", and what the hooks record follows at 101 to 105.
    if (recordSleeps_) Record("sleep " + std::to_string(ms));
    if (realTime_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else {
        Advance(ms);
    }
}

uint64_t RecordingPlatform::NowMs() {
    return realTime_ ? SteadyMs() - realStart_ : now_.load();
}

void RecordingPlatform::StartThread(void (*entry)(void*), void* arg) {
    Record("thread");
    // A detached thread is never joined, so this backend and `arg` must stay alive for as long as
    // it uses them.
    if (runThreads_) std::thread(entry, arg).detach();
}

void RecordingPlatform::ToneOrWait(uint32_t hz, uint32_t ms, bool sound) {
    Record(trace::Tone(hz, ms, sound));
    if (realTime_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else {
        Advance(ms);
    }
}

void RecordingPlatform::PointerMove(double x, double y) {
    Record(trace::Move(x, y, screenW_, screenH_));
}

void RecordingPlatform::PointerButton(uint32_t button) {
    Record(trace::Button(button));
}

void RecordingPlatform::KeepAwake() {
    Record(trace::Awake());
}

void RecordingPlatform::ScreenSize(int* width, int* height) {
    *width = screenW_;
    *height = screenH_;
}

void RecordingPlatform::DrawCircle(int x, int y, TargetColour colour) {
    Record(trace::Circle(x, y, colour));
}

void RecordingPlatform::Repaint() {
    Record(trace::Repaint());
}

void RecordingPlatform::SendCalMessage(int /*message*/, int wParam, int lParam) {
    Record(trace::CalMessage(wParam, lParam));
}

void* RecordingPlatform::OpenSection(const char* name, size_t size) {
    auto it = sections_.find(name);
    // A section smaller than asked for counts as missing, so the caller never gets memory shorter
    // than `size`.
    if (it == sections_.end() || it->second->size() < size) return nullptr;
    return it->second->data();
}

void* RecordingPlatform::CreateSection(const char* name, size_t size) {
    auto it = sections_.find(name);
    // A section that is large enough is returned with its contents intact; a smaller one is
    // replaced by a zeroed one.
    if (it != sections_.end() && it->second->size() >= size) return it->second->data();
    return PreCreateSection(name, size);
}

bool RecordingPlatform::AcquireInstanceLock(const char* name) {
    // Inserting fails when the name is already in the set, so a second request for the same lock
    // returns false even within this process.
    return locks_.insert(name).second;
}

long RecordingPlatform::InstanceHolder(const char* name) {
    return locks_.count(name) != 0 ? instanceHolder_.load() : 0;
}

// The ids are ignored: every registered device is listed, in the order of registration.
std::vector<HidDeviceInfo> RecordingPlatform::HidEnumerate(uint16_t, uint16_t) {
    std::vector<HidDeviceInfo> out;
    for (auto& [info, device] : devices_) out.push_back(info);
    return out;
}

HidHandle* RecordingPlatform::HidOpen(const std::string& path, HidAccess access) {
    for (auto& [info, device] : devices_) {
        if (info.path != path) continue;
        // The first device with this path decides; a refusal ends the search, and the handle count
        // rises only for an open that succeeded.
        if (!device->Open(access)) return nullptr;
        ++openHandles_;
        return new HidHandle{device};
    }
    return nullptr;
}

HidReadResult RecordingPlatform::HidRead(HidHandle* handle, uint8_t report[9], uint32_t timeoutMs) {
    HidReadResult result = handle->device->Read(report, timeoutMs);
    // Only a complete report leaves a line; time-outs, failures and short reads are visible to the
    // caller alone.
    if (result == HidReadResult::Report) Record(trace::HidIn(report));
    return result;
}

bool RecordingPlatform::HidWrite(HidHandle* handle, const uint8_t report[9]) {
    // Recorded before the device sees it, so whatever the device records in answer comes later in
    // the trace. A write that fails is recorded as well.
    Record(trace::HidOut(report));
    return handle->device->Write(report);
}

void RecordingPlatform::HidClose(HidHandle* handle) {
    // The handle is freed here, so it must be closed exactly once and not used afterwards.
    --openHandles_;
    delete handle;
}

void RecordingPlatform::StartSendTimer(uint32_t periodMs) {
    // The first tick comes a full period from now: started at 100 with a period of 20, it is due
    // at 120. A period of 0 leaves the timer off.
    timerNext_ = now_.load() + periodMs;
    timerPeriod_ = periodMs;
}

void RecordingPlatform::StopSendTimer() {
    timerPeriod_ = 0;
}

void RecordingPlatform::ExitProcess(int code) {
    Record(trace::Exit(code));
    if (exitHandler_ != nullptr) exitHandler_(code);
    for (const std::string& line : Lines()) std::fprintf(stderr, "%s\n", line.c_str());
    // _Exit runs no destructors and need not flush streams, so all open output is flushed first.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace padlink
