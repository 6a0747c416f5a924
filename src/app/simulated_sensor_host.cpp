// The simulated sensor inside the driver, driven in real time, and the roles it plays around the
// driver through the shared block.
#include "app/simulated_sensor_host.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/share_block.h"
#include "core/system_state.h"
#include "sim/demo_script.h"
#include "sim/simulated_sensor.h"

namespace padlink {

namespace {

// The sensor and its clock; reads and writes come from different threads. It is also the host
// of the pen script's calibrate and unplug, which run inside its clock (under its lock).
class SimDevice : public InProcessSensor, public sim::PenHost {
  public:
    explicit SimDevice(const sim::SimOptions& options)
        : sensor_(options), start_(std::chrono::steady_clock::now()) {
        sensor_.World().SetPenHost(this);
    }

    bool Unplugged() override { return unplugged_.load(); }

    // A target drawn on the screen: the person at the screen sees it.
    void ShowTarget(int x, int y) override { sensor_.Responder().ShowTarget(x, y); }

    // This process's own running flag rather than the block's DriverState, which another
    // driver that opened the same block would write too. The dispatch clears the flag before it
    // clears CalibF, so a request never looks done before its run has begun.
    bool DriverRunning() override {
        return lpShare != nullptr && sys.SystemRunning.load() == 1 &&
               ShareLoad(lpShare->CalibF) == 0;
    }

    // As the companion asks: the grid first, the request last.
    void RequestCalibration(int cols, int rows, int sideSpace) override {
        if (lpShare == nullptr) return;
        ShareStore(lpShare->refNx, cols);
        ShareStore(lpShare->refNy, rows);
        ShareStore(lpShare->sideSpace, sideSpace);
        ShareStoreRelease(lpShare->CalibF, 1);
    }

    void Unplug() override { unplugged_.store(true); }

    bool Pop(uint8_t report[9]) override {
        std::lock_guard<std::mutex> lock(mutex_);
        sensor_.AdvanceTo(NowMs());
        return sensor_.PopReport(report);
    }

    void Write(const uint8_t report[9]) override {
        std::lock_guard<std::mutex> lock(mutex_);
        sensor_.AdvanceTo(NowMs());
        sensor_.HostWrite(report);
    }

  private:
    uint64_t NowMs() const {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start_)
                                         .count());
    }

    std::mutex mutex_;
    sim::SimulatedSensor sensor_;
    std::chrono::steady_clock::time_point start_;
    std::atomic<bool> unplugged_{false};
};

// The pen script from its file; false with `error` saying why when it cannot be used.
bool LoadScript(const std::string& path, sim::PenScript* script, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot open the pen script " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    const bool unread = std::ferror(file) != 0;
    const int why = errno;
    std::fclose(file);
    if (unread) {
        *error = "cannot read the pen script " + path + ": " + std::strerror(why);
        return false;
    }
    std::string wrong;
    if (sim::ParsePenScript(text, script, &wrong)) return true;
    *error = "the pen script " + path + " cannot be used: " + wrong;
    return false;
}

}  // namespace

InProcessSensorFactory MakeSimulatedSensorFactory(const std::string& scriptFile,
                                                  std::string* error) {
    sim::PenScript script;
    if (!scriptFile.empty() && !LoadScript(scriptFile, &script, error)) return nullptr;
    return [scriptFile, script](int screenW, int screenH) -> std::shared_ptr<InProcessSensor> {
        sim::SimOptions options;
        // The camera looks at the screen the driver calibrates against.
        options.camera.screenW = screenW;
        options.camera.screenH = screenH;
        if (scriptFile.empty()) {
            std::string unused;
            sim::ParsePenScript(sim::DemoPenScript(screenW, screenH), &options.script, &unused);
        } else {
            options.script = script;
        }
        return std::make_shared<SimDevice>(options);
    };
}

}  // namespace padlink
