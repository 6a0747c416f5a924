// The Windows backend as the program's native platform.
#include "platform/native_platform.h"

#include "platform/win32/win32_platform.h"

namespace padlink {

std::unique_ptr<Platform> CreateNativePlatform(const NativeOptions& options, std::string* error) {
    if (options.sensor == "sim") {
        *error = "the in-process simulated sensor is not built for Windows; run padlink-sim and "
                 "use --sensor tcp:HOST:PORT";
        return nullptr;
    }
    if (!options.output.empty()) {
        *error =
            "--output picks a monitor of an X11 desktop; on Windows the sensor's screen is "
            "the primary one";
        return nullptr;
    }
    Win32Options win32;
    win32.configDir = options.configDir;
    win32.sensor = options.sensor;
    return std::make_unique<Win32Platform>(win32);
}

}  // namespace padlink
