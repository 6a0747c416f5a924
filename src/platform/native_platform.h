// The backend of the machine the program runs on, built from the program's options.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace padlink {

struct NativeOptions {
    std::string configDir;       // stands for the folder of the executable when not empty
    std::string sensor = "hid";  // "hid", "tcp:HOST:PORT" or "sim"
    std::string simulateScript;  // pen script of the in-process simulated sensor
    std::string pointer = "auto";
};

// Implemented once per operating system, beside that system's backend. Null when the options
// ask for something this system's backend does not have (the message says what).
std::unique_ptr<Platform> CreateNativePlatform(const NativeOptions& options, std::string* error);

}  // namespace padlink
