// The padlink program: the driver, with its command-line options.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

// The program's own path. On Windows argv[0] is the command as typed ("PADLINK", "padlink.exe",
// with a folder or without), so the path of the module that runs is taken instead.
const char* ProgramPath(const char* argv0) {
#ifdef _WIN32
    if (_pgmptr != nullptr && _pgmptr[0] != '\0') return _pgmptr;
#endif
    return argv0;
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

    if (!line.systemTask.empty()) {
        std::string message;
        int code = RunSystemTask(line.systemTask, &message);
        std::fprintf(code == exit_code::kOk ? stdout : stderr, "padlink: %s\n", message.c_str());
        return code;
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
    if (!app.TakeInstance(ApplicationName(ProgramPath(argv[0])).c_str())) return exit_code::kOk;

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
    // Every end of the driver ends the process on its way out: the dialog's loop comes back only
    // when it could not run at all (Windows with no desktop for its window), which is a failure.
    Plat().ExitProcess(exit_code::kFailed);
}
