// The whole simulated sensor: firmware, camera, scripted pen, calibration responder and the
// lights around them (stray light, a reflection, noise), with its flash kept in a file if asked.
#pragma once

#include <memory>
#include <string>

#include "sim/cal_responder.h"
#include "sim/camera.h"
#include "sim/firmware.h"
#include "sim/pen.h"

namespace padlink::sim {

struct SimOptions {
    FirmwareOptions firmware;
    CameraConfig camera;
    PenScript script;
    // A light outside the screen's image that the camera sees until the light handling ('B')
    // has run; the fully open window of a calibration's light check shows it.
    bool strayLight = false;
    double strayU = 60.0;
    double strayV = 560.0;
    // A dimmer reflection of the pen a little beside it: the second light of the payload.
    bool secondLight = false;
    double reflectU = 18.0;
    double reflectV = 9.0;
    // Every light wanders by up to this many sensor units from frame to frame.
    double noise = 0.0;
    // The calibration responder: untold mode on at the start, its grid learned or fixed.
    bool autoCalibrate = true;
    bool gridFixed = false;
    CalGrid grid;
    ResponderTiming responder;
    // Where the flash (E4 block and record) lives across restarts; empty: in memory only.
    std::string flashFile;
};

// The lights in front of the camera, frame by frame.
class SimWorld : public Scene {
  public:
    explicit SimWorld(const SimOptions& options);

    int NextFrame(SensorLight* lights, int max) override;
    void OnEvent(const FirmwareEvent& event) override;

    CalResponder& Responder() { return responder_; }
    const Camera& Cam() const { return camera_; }
    // The host of the script's calibrate and unplug; set before the first frame.
    void SetPenHost(PenHost* host) { pen_.SetHost(host); }
    // The stray light comes back (a lamp switched on), until the next light handling; set
    // between frames.
    void SetStrayLight(bool on) { strayPresent_ = on; }

  private:
    SimOptions options_;
    Camera camera_;
    Pen pen_;
    CalResponder responder_;
    Jitter noise_;
    bool strayPresent_;
};

class SimulatedSensor : public SimSensor {
  public:
    explicit SimulatedSensor(const SimOptions& options);

    // Takes the flash from the options' file when it exists (a missing file is a new device);
    // false with `error` set when the file is there but not a flash image.
    bool LoadFlash(std::string* error);

    void HostWrite(const uint8_t report[9]) override { firmware_.HostWrite(report); }
    void AdvanceTo(uint64_t nowMs) override { firmware_.AdvanceTo(nowMs); }
    bool PopReport(uint8_t report[9]) override { return firmware_.PopReport(report); }
    void Reconnect() override { firmware_.Reconnect(); }

    Firmware& Device() { return firmware_; }
    SimWorld& World() { return world_; }
    CalResponder& Responder() { return world_.Responder(); }

  private:
    void SaveFlash(const Flash& flash);

    SimOptions options_;
    SimWorld world_;
    Firmware firmware_;
};

// A flash image file: the 64-byte E4 block followed by the 256-byte record.
bool ReadFlashFile(const std::string& path, Flash* flash, bool* exists, std::string* error);
bool WriteFlashFile(const std::string& path, const Flash& flash, std::string* error);

}  // namespace padlink::sim
