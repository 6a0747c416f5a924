// padlink-sim: the simulated pen sensor served over TCP.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/sim_options.h"
#include "sim/sim_server.h"
#include "sim/simulated_sensor.h"

namespace {

// A signal handler receives no context of its own, so the server is reached through this pointer.
// It stays null until the server is listening.
padlink::sim::SimServer* g_server = nullptr;

extern "C" void OnStopSignal(int) {
    if (g_server != nullptr) g_server->Stop();
}

bool ReadScript(const std::string& path, padlink::sim::PenScript* script, std::string* error) {
    std::ifstream file(path);
    if (!file) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    if (!padlink::sim::ParsePenScript(text.str(), script, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace padlink::sim;
    SimProgramOptions options;
    std::string error;
    // Exit status 2 stands for bad arguments or a bad script, 1 for a failure to load the flash or
    // to listen.
    if (!ParseSimArgs(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        std::fprintf(stderr, "padlink-sim: %s\n", error.c_str());
        return 2;
    }
    if (options.version) {
        std::fputs(SimVersionText().c_str(), stdout);
        return 0;
    }
    if (options.help) {
        std::fputs(SimHelpText().c_str(), stdout);
        return 0;
    }
    if (!options.scriptFile.empty() &&
        !ReadScript(options.scriptFile, &options.sim.script, &error)) {
        std::fprintf(stderr, "padlink-sim: %s\n", error.c_str());
        return 2;
    }
    SimulatedSensor sensor(options.sim);
    // The flash is loaded before the port is opened, so no client can connect to a sensor still
    // without its contents.
    if (!sensor.LoadFlash(&error)) {
        std::fprintf(stderr, "padlink-sim: %s\n", error.c_str());
        return 1;
    }
    SimServer server(sensor);
    if (!server.Listen(options.host, options.port, &error)) {
        std::fprintf(stderr, "padlink-sim: %s\n", error.c_str());
        return 1;
    }
    // The pointer is set before the handlers are installed, so that an early signal finds the
    // server.
    g_server = &server;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::printf("listening on %s\n", server.Address().c_str());
    // Output to a pipe is usually held back in a buffer. Without the flush, a program waiting for
    // this line might not see it while Serve runs.
    std::fflush(stdout);
    server.Serve();
    return 0;
}
