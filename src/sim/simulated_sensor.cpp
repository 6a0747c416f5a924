// The whole simulated sensor: firmware, camera, scripted pen, calibration responder and the
// lights around them (stray light, a reflection, noise), with its flash kept in a file if asked.
#include "sim/simulated_sensor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace padlink::sim {

namespace {

// Composes the lights of each camera frame and keeps the firmware's flash in step with the
// calibration responder and an image file. The firmware gets the world as its scene: NextFrame
// supplies lights, and OnEvent passes firmware events on to the stray light and the responder.
// Flash changes arrive through a listener that teaches the responder the new record, then saves
// the file. Construction reads no file; LoadFlash is a separate call.
constexpr uint8_t kPenBrightness = 200;
constexpr uint8_t kReflectionBrightness = 90;
constexpr uint8_t kStrayBrightness = 60;

}  // namespace

SimWorld::SimWorld(const SimOptions& options)
    : options_(options),
      camera_(options.camera),
      pen_(options.script),
      responder_(options.camera.screenW, options.camera.screenH, options.responder),
      noise_(0x9E3779B9u),
      strayPresent_(options.strayLight) {
    responder_.SetAuto(options.autoCalibrate);
    if (options.gridFixed) responder_.SetGrid(options.grid);
}

// Fills `lights` in the order pen, reflection, stray light and returns how many, within `max`:
// with `max` 1 and the pen present, the other two are dropped.
int SimWorld::NextFrame(SensorLight* lights, int max) {
    PenState pen;
    // A person answering a target puts the script aside until the answer is done.
    if (!responder_.NextFrame(&pen)) pen = pen_.Next();
    int count = 0;
    if (pen.present && count < max) {
        SensorLight light;
        camera_.ToSensor(pen.x, pen.y, &light.u, &light.v);
        light.brightness = kPenBrightness;
        lights[count++] = light;
        if (options_.secondLight && count < max) {
            lights[count++] = {light.u + options_.reflectU, light.v + options_.reflectV,
                               kReflectionBrightness};
        }
    }
    if (strayPresent_ && count < max) {
        lights[count++] = {options_.strayU, options_.strayV, kStrayBrightness};
    }
    // Noise goes on last and separately for each light, so the reflection's distance from the pen
    // can waver too.
    for (int i = 0; i < count; ++i) {
        lights[i].u += noise_.Next(options_.noise);
        lights[i].v += noise_.Next(options_.noise);
    }
    return count;
}

void SimWorld::OnEvent(const FirmwareEvent& event) {
    if (event.kind == FirmwareEvent::LightHandling) strayPresent_ = false;
    responder_.OnEvent(event);
}

// world_ is declared before firmware_ and so is built first, as the firmware takes its address.
// The listener captures `this`, so the object must stay where it was built. The first LearnRecord
// covers the record already in flash before the listener is set.
SimulatedSensor::SimulatedSensor(const SimOptions& options)
    : options_(options), world_(options), firmware_(options.firmware, &world_) {
    Responder().LearnRecord(firmware_.FlashContents().record);
    firmware_.SetFlashListener([this](const Flash& flash) {
        Responder().LearnRecord(flash.record);
        SaveFlash(flash);
    });
}

bool SimulatedSensor::LoadFlash(std::string* error) {
    if (options_.flashFile.empty()) return true;
    Flash flash;
    bool exists = false;
    if (!ReadFlashFile(options_.flashFile, &flash, &exists, error)) return false;
    if (!exists) return true;
    firmware_.SetFlash(flash);
    Responder().LearnRecord(flash.record);
    return true;
}

void SimulatedSensor::SaveFlash(const Flash& flash) {
    if (options_.flashFile.empty()) return;
    std::string error;
    if (!WriteFlashFile(options_.flashFile, flash, &error)) {
        std::fprintf(stderr, "padlink-sim: %s\n", error.c_str());
    }
}

// `exists` is false for an unreadable file as well as for a missing one, so the returned result
// has to be checked first.
bool ReadFlashFile(const std::string& path, Flash* flash, bool* exists, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    *exists = file != nullptr;
    if (file == nullptr) {
        if (errno == ENOENT) return true;
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // One byte more than an image: a longer file fills all 64 + 256 + 1 = 321 bytes and is
    // refused, where a 320-byte buffer would take it for complete.
    uint8_t image[fw::E4BlockSize + fw::CalRecordSize + 1];
    const size_t got = std::fread(image, 1, sizeof image, file);
    std::fclose(file);
    if (got != fw::E4BlockSize + fw::CalRecordSize) {
        *error = path + " is not a flash image (" +
                 std::to_string(fw::E4BlockSize + fw::CalRecordSize) + " bytes)";
        return false;
    }
    std::memcpy(flash->e4.data(), image, fw::E4BlockSize);
    std::memcpy(flash->record.data(), image + fw::E4BlockSize, fw::CalRecordSize);
    return true;
}

bool WriteFlashFile(const std::string& path, const Flash& flash, std::string* error) {
    // Written beside and renamed over, so that a crash never leaves half an image.
    const std::string temp = path + ".new";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(flash.e4.data(), 1, flash.e4.size(), file) == flash.e4.size() &&
              std::fwrite(flash.record.data(), 1, flash.record.size(), file) == flash.record.size();
    // fclose stands first so that the file is closed even after a failed write; it also flushes,
    // so its failure counts as a failed write.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        // Comes after the message is built, since remove may change errno.
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace padlink::sim
