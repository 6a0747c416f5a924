// The seed corpus of every fuzz target, made from the project's own test inputs: the settings
// files of the tests and of the installation, pen scripts, and the reports of a recorded session
// with the simulated sensor.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fuzz/seeds/recorded_session.h"

namespace padlink::fuzz {

// Named inputs of one target.
using Seeds = std::vector<std::pair<std::string, std::string>>;

// `sourceDir`: the project's folder (the installation's settings files are read from it).
Seeds SettingsSeeds(const std::string& sourceDir);
Seeds ReportDispatchSeeds(const RecordedSession& session);
Seeds CalRecordSeeds();
Seeds CalibrationRunSeeds();
Seeds StartupSeeds();
Seeds PenScriptSeeds(const std::string& recordedScript);
Seeds SimFirmwareSeeds(const RecordedSession& session);
Seeds CtlSeeds();
Seeds CalWindowSeeds();

}  // namespace padlink::fuzz
