// Numbering the calibration runs and the checks in the status file.
#include "calibration/run_numbers.h"

#include <string>

#include "calibration/run_control.h"
#include "platform/platform.h"

namespace padlink {

namespace {

// The results of a check: withdrawn when the next one is taken, so that they are never read as
// the results of that one.
constexpr const char* kCheckResults[] = {"check-points", "check-mean", "check-max",
                                         "check-max-point", "last-check"};

}  // namespace

void NumberNewRun() {
    const int32_t number = runControl.runNumber.fetch_add(1) + 1;
    Plat().PublishFact("last-run-number", "");
    Plat().PublishFact("run-number", std::to_string(number));
}

void PublishRunEnded() {
    Plat().PublishFact("last-run-number", std::to_string(runControl.runNumber.load()));
}

void NumberNewCheck() {
    const int32_t number = runControl.checkNumber.fetch_add(1) + 1;
    Plat().PublishFact("last-check-number", "");
    for (const char* key : kCheckResults) Plat().PublishFact(key, "");
    Plat().PublishFact("check-number", std::to_string(number));
}

void PublishCheckEnded() {
    Plat().PublishFact("last-check-number", std::to_string(runControl.checkNumber.load()));
}

}  // namespace padlink
