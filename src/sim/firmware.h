// The simulated sensor's firmware: command stream in, replies and position frames out.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "sim/sensor_blocks.h"
#include "sim/sim_sensor.h"

namespace padlink::sim {

// Sensor time between two frames while the sensor runs.
inline constexpr uint64_t kFramePeriodMs = 10;
// A block whose bytes stop coming for this long is abandoned, and the bytes after it are read
// as commands again.
inline constexpr uint64_t kBlockStallMs = 3000;
// Reports waiting for the host beyond this many are lost, newest first, as in a device buffer.
inline constexpr size_t kMaxPendingReports = 4096;
// The one-byte answers to an E4 block write and a record upload (the driver reads the latter).
inline constexpr uint8_t kReplyStored = fw::ReplyCalStored;
inline constexpr uint8_t kReplyRefused = 0x45;

// Which answers a garbling firmware gets wrong.
enum GarbleFlags : unsigned {
    kGarbleType = 1u << 0,    // 'T': wrong complement of the type
    kGarbleRecord = 1u << 1,  // 'd': record with a wrong checksum byte
    kGarbleStore = 1u << 2,   // 'v': refuses every record
    kGarbleWindow = 1u << 3,  // 'g': refuses every sensing window
    kGarbleAll = 0xFu,
};

struct FirmwareOptions {
    uint8_t type = 0x41;  // Zeto family; 0x21 is a Mira-family sensor
    uint8_t version = 0x02;
    bool silent = false;  // answers nothing and sends no frames
    unsigned garble = 0;  // GarbleFlags
    int dropEvery = 0;    // every Nth position frame is lost (0: none)
    bool runAtPowerUp = true;
};

// A light in front of the camera, in sensor coordinates, with its brightness (1..255), which
// becomes its marker in the position payload.
struct SensorLight {
    double u = 0.0;
    double v = 0.0;
    uint8_t brightness = 200;
};

// What the firmware carried out, as its surroundings (pen, responder) may want to know.
struct FirmwareEvent {
    enum Kind {
        Run,             // 'r'
        Hold,            // 'p'
        RegisterWrite,   // 'c': reg, value
        MiraCam,         // '8': value 1 raise, 0 restore
        LightHandling,   // 'B'
        WindowAccepted,  // 'g' block accepted; value 1 when the window is fully open
        E4Stored,        // 'a' block stored
        RecordStored,    // 'v' record stored
    };
    Kind kind;
    int reg = 0;
    int value = 0;
};

// The world in front of the camera. The firmware asks it for the lights of every frame it
// produces and tells it what it carried out. Both calls come with the firmware's lock held.
class Scene {
  public:
    virtual ~Scene() = default;
    // Fills up to `max` lights for the next frame; returns how many.
    virtual int NextFrame(SensorLight* lights, int max) = 0;
    virtual void OnEvent(const FirmwareEvent& event) { (void)event; }
};

class Firmware : public SimSensor {
  public:
    explicit Firmware(const FirmwareOptions& options = {}, Scene* scene = nullptr);

    void HostWrite(const uint8_t report[9]) override;
    void AdvanceTo(uint64_t nowMs) override;
    bool PopReport(uint8_t report[9]) override;
    void Reconnect() override;

    void SetScene(Scene* scene);
    // Called, with the firmware's lock held, whenever the flash changed.
    void SetFlashListener(std::function<void(const Flash&)> listener);
    void SetFlash(const Flash& flash);

    // What a test may look at.
    Flash FlashContents() const;
    uint16_t Register(uint8_t reg) const;
    bool Running() const;
    bool MiraRaised() const;
    SenseWindow Window() const;
    size_t PendingReports() const;
    int RowLimit() const { return rowLimit_; }
    const FirmwareOptions& Options() const { return options_; }

  private:
    void PowerUp();
    void TakeByte(uint8_t byte);
    void StartCommand(uint8_t command);
    void FinishBlock();
    void StoreBlock(bool holds, uint8_t* into, FirmwareEvent::Kind stored);
    void Reply(const uint8_t* bytes, size_t n);
    void Push(const Report& report);
    void EmitFrame();
    void Notify(const FirmwareEvent& event);
    void FlashChanged();

    mutable std::mutex mutex_;
    FirmwareOptions options_;
    Scene* scene_ = nullptr;
    std::function<void(const Flash&)> flashListener_;
    int rowLimit_;
    int senseScale_;

    Flash flash_;
    std::array<uint16_t, 256> registers_{};
    SenseWindow window_;
    bool running_ = false;
    bool miraRaised_ = false;

    // The command being assembled: its first byte, the bytes it still needs, what came so far.
    uint8_t command_ = 0;
    size_t needed_ = 0;
    std::vector<uint8_t> data_;
    uint64_t lastByteMs_ = 0;
    bool windowExpected_ = false;  // 'g' answered: the next 640 bytes are the window block

    bool clockStarted_ = false;
    uint64_t nowMs_ = 0;
    uint64_t nextFrameMs_ = 0;
    uint64_t framesMade_ = 0;
    std::deque<Report> out_;
};

}  // namespace padlink::sim
