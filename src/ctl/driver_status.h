// A snapshot of the driver's published state, and its forms for people and for scripts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/share_block.h"
#include "platform/linux/status_file.h"

namespace padlink {

struct DriverStatus {
    int32_t DriverState = 0;
    int32_t LinkState = 0;
    int32_t Type = 0;
    int32_t Ver = 0;
    uint8_t DeviceCode = 0;
    uint8_t EncBytes[5] = {};
    int32_t refNx = 0;
    int32_t refNy = 0;
    int32_t sideSpace = 0;
    int32_t HoldMode = 0;
    int32_t SignKMode = 0;
    int32_t CalibF = 0;
    // From the driver's status file, when it has one: where it reads its settings.
    std::vector<std::string> settingsFolders;
    std::string workingFolder;
    // Every other fact of the status file, in its order, whether this tool knows it or not:
    // calibration, last-run, pointer, screen and the like.
    std::vector<std::pair<std::string, std::string>> facts;
};

// Each field read whole, as the driver writes them.
DriverStatus ReadDriverStatus(ShareBlock& block);
// Adds what the running driver's status file says: its folders and its facts.
void AddPublishedFacts(const PublishedStatus& published, DriverStatus* status);

// "Running" and the like; null for a value the driver never publishes.
const char* DriverStateName(int32_t state);
// The name, or the number itself for an unknown value.
std::string DriverStateText(int32_t state);
// "Mira" or "Zeto"; null while the sensor has not been identified yet.
const char* SensorFamily(const DriverStatus& status);
// The pointer mode that the driver picks: the gesture mode is tested before the hold mode.
const char* PointerModeName(const DriverStatus& status);

std::string FormatStatusText(const DriverStatus& status);  // several lines, for a person
std::string FormatStatusJson(const DriverStatus& status);  // one JSON object, one line
std::string FormatStatusLine(const DriverStatus& status);  // one short line, for watch

}  // namespace padlink
