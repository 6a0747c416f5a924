// The command line of padlink-sim.
#pragma once

#include <string>
#include <vector>

#include "sim/simulated_sensor.h"

namespace padlink::sim {

inline constexpr int kDefaultPort = 47420;

struct SimProgramOptions {
    SimOptions sim;
    std::string host = "127.0.0.1";
    int port = kDefaultPort;
    std::string scriptFile;
    bool help = false;
    bool version = false;
};

// Reads the arguments (without the program name). False with `error` set on a bad one. The
// script file is named, not read: the caller reads and parses it.
bool ParseSimArgs(const std::vector<std::string>& args, SimProgramOptions* options,
                  std::string* error);

// What --version prints.
std::string SimVersionText();

// What --help prints.
std::string SimHelpText();

}  // namespace padlink::sim
