// The numbers of runs and checks in the published facts, in simulated time: a reader of the
// status file that finds the number of a run or check as ended finds that one's outcome beside
// it, whenever it reads, and one that sees the driver calibrating can tell which run it is.
#include "calibration/run_numbers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "calibration/check_run.h"
#include "calibration/run_control.h"
#include "calibration_run_fixture.h"

namespace padlink::test {
namespace {

// The facts as a reader of the status file finds them after one publication, and the driver's
// state at that moment.
struct Seen {
    std::map<std::string, std::string> facts;
    int32_t state;

    std::string Get(const char* key) const {
        auto it = facts.find(key);
        return it == facts.end() ? "" : it->second;
    }
};

class RunNumbersTest : public CalibrationRunTest {
  protected:
    void SetUp() override {
        CalibrationRunTest::SetUp();
        screen_->onFact = [this](const std::string& key, const std::string& value) {
            if (value.empty()) {
                facts_.erase(key);
            } else {
                facts_[key] = value;
            }
            seen_.push_back({facts_, ShareLoad(share().DriverState)});
        };
    }

    // A check that the next report takes; cancelled at its first target when `cancel`.
    void Check(bool cancel) {
        screen_->onTarget = [cancel] {
            if (cancel) AskRunToStop();
        };
        plat().ClearEvents();
        AskForCheck(0, 0);
        plat().Advance(20);
        CheckWorkerThread(nullptr);
        plat().Advance(20);
        screen_->onTarget = nullptr;
    }
    // A run that the next report takes; cancelled at its second target when `cancel`.
    void Calibrate(bool cancel) {
        int told = 0;
        screen_->onTarget = [&] {
            if (cancel && ++told == 2) AskRunToStop();
        };
        plat().ClearEvents();
        RequestAndRun();
        plat().Advance(20);
        screen_->onTarget = nullptr;
    }

    std::map<std::string, std::string> facts_;
    std::vector<Seen> seen_;
};

TEST_F(RunNumbersTest, AReaderFindsTheOutcomeOfTheNumberItFinds) {
    Connect({});
    Calibrate(false);
    Check(false);
    Check(true);
    Calibrate(true);
    const std::map<std::string, std::string> runs = {{"1", "stored"}, {"2", "cancelled"}};
    const std::map<std::string, std::string> checks = {{"1", "done"}, {"2", "cancelled"}};

    EXPECT_EQ(facts_["run-number"], "2");
    EXPECT_EQ(facts_["last-run-number"], "2");
    EXPECT_EQ(facts_["check-number"], "2");
    EXPECT_EQ(facts_["last-check-number"], "2");
    for (size_t i = 0; i < seen_.size(); ++i) {
        const Seen& s = seen_[i];
        const std::string run = s.Get("last-run-number");
        if (!run.empty()) {
            EXPECT_EQ(s.Get("last-run"), runs.at(run)) << "publication " << i;
            if (runs.at(run) == "stored") {
                EXPECT_NE(s.Get("spread-max"), "") << "publication " << i;
            }
        }
        const std::string check = s.Get("last-check-number");
        if (!check.empty()) {
            EXPECT_EQ(s.Get("last-check"), checks.at(check)) << "publication " << i;
            EXPECT_EQ(s.Get("check-points").empty(), checks.at(check) != "done") << i;
        }
        // A check's results are gone from the moment the next one is numbered.
        if (s.Get("check-number") == "2") {
            EXPECT_EQ(s.Get("check-points"), "") << "publication " << i;
        }
        if (i == 0) continue;
        // Numbered before the driver shows Calibrating, ended before it runs again.
        for (const char* started : {"run-number", "check-number"}) {
            if (s.Get(started) != seen_[i - 1].Get(started)) {
                EXPECT_EQ(s.state, Running) << "publication " << i;
            }
        }
        for (const char* ended : {"last-run-number", "last-check-number"}) {
            if (!s.Get(ended).empty() && s.Get(ended) != seen_[i - 1].Get(ended)) {
                EXPECT_EQ(s.state, Calibrating) << "publication " << i;
            }
        }
    }
}

}  // namespace
}  // namespace padlink::test
