// The padlink program: the driver, with its command-line options.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/padlink_app.h"
#include "app/simulated_sensor_host.h"
#include "calibration/run_control.h"
#include "platform/exit_codes.h"
#include "platform/native_platform.h"
#include "platform/trace/trace_platform.h"

namespace {

// The executable's file name without its folder and extension: the name of the instance lock.
std::string ApplicationName(const char* argv0) {
    std::string name = argv0 != nullptr ? argv0 : "padlink";
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return name.empty() ? "padlink" : name;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace padlink;
    CommandLine line;
    if (ParseCommandLine(argc, argv, &line) == 0) {
        std::fprintf(stderr, "padlink: %s\nTry 'padlink --help'.\n", line.error.c_str());
        return exit_code::kBadCommandLine;
    }
    if (line.help) {
        std::fputs(UsageText(), stdout);
        return exit_code::kOk;
    }
    if (line.version) {
        std::fputs(VersionText().c_str(), stdout);
        return exit_code::kOk;
    }

    NativeOptions options;
    options.configDir = line.configDir;
    options.sensor = line.sensor;
    options.simulateScript = line.simulateScript;
    std::string error;
    if (line.sensor == "sim") {
        // A pen script that cannot be used is a bad command line, said before anything is
        // opened: without it there is no sensor to look for.
        options.simulated = MakeSimulatedSensorFactory(line.simulateScript, &error);
        if (!options.simulated) {
            std::fprintf(stderr, "padlink: %s\n", error.c_str());
            return exit_code::kBadCommandLine;
        }
    }
    options.pointer = line.pointer;
    options.output = line.output;
    options.verbose = line.verbose;
    std::unique_ptr<Platform> native = CreateNativePlatform(options, &error);
    if (!native) {
        std::fprintf(stderr, "padlink: %s\n", error.c_str());
        return exit_code::kBadCommandLine;
    }

    // A second driver of the user ends before it opens anything, the trace included.
    SetPlatform(native.get());
    CPadlinkApp app;
    if (!app.TakeInstance(ApplicationName(argv[0]).c_str())) return exit_code::kOk;

    std::unique_ptr<TracePlatform> tracer;
    if (!line.trace.empty()) {
        std::FILE* out = line.trace == "-" ? stdout : std::fopen(line.trace.c_str(), "w");
        if (out == nullptr) {
            std::fprintf(stderr, "padlink: cannot write the trace to '%s': %s\n",
                         line.trace.c_str(), std::strerror(errno));
            native->ExitProcess(exit_code::kBadCommandLine);
        }
        tracer = std::make_unique<TracePlatform>(*native, out);
    }
    SetPlatform(tracer ? static_cast<Platform*>(tracer.get()) : native.get());

    runControl.CalTargetTimeout = line.calTargetTimeout;
    app.RunDialog();
    return exit_code::kOk;
}
