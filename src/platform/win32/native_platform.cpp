// The Windows backend as the program's native platform.
#include "platform/native_platform.h"

#include "platform/win32/win32_monitors.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

// Checks the sensor and output options, then builds the Windows backend as the driver. A refused
// option sets error and returns null; on success error is left untouched.
std::unique_ptr<Platform> CreateNativePlatform(const NativeOptions& options, std::string* error) {
    if (options.sensor == "sim") {
        *error =
            "the in-process simulated sensor is not built for Windows; run padlink-sim and "
            "use --sensor tcp:HOST:PORT";
        return nullptr;
    }
    Win32Monitor monitor;
    // An empty output skips the lookup. Only the monitor's existence matters here: the name is
    // passed on, not the result.
    if (!options.output.empty() && !FindMonitor(options.output, &monitor)) {
        *error =
            "--output " + options.output + ": no such monitor; the monitors are " + MonitorList();
        return nullptr;
    }
    Win32Options win32;
    win32.configDir = options.configDir;
    win32.sensor = options.sensor;
    win32.output = options.output;
    win32.isDriver = true;
    return std::make_unique<Win32Platform>(win32);
}

}  // namespace padlink
