// The fixture of whole calibration runs against the simulated sensor in simulated time: a
// screen whose targets reach the simulated person, and the driver connected to a sensor that
// has seen no calibration yet.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/driver_mode.h"
#include "calibration/calibration_run.h"
#include "core/point.h"
#include "core/share_block.h"
#include "core/system_state.h"
#include "device/command_channel.h"
#include "settings/hw_settings.h"
#include "settings/product_def.h"
#include "sim/simulated_sensor.h"
#include "support/driver_fixture.h"
#include "support/sensor_wire.h"
#include "tables/cal_record.h"

namespace padlink::test {

// A recording backend whose companion window and target circles reach the simulated person at
// the screen: what the companion shows or the driver draws is what the person answers.
class ScreenPlatform : public RecordingPlatform {
  public:
    void SendCalMessage(int message, int wParam, int lParam) override {
        RecordingPlatform::SendCalMessage(message, wParam, lParam);
        const bool notice = lParam == 0 && (wParam == 4 || wParam == 5 || wParam == 7);
        if (person != nullptr && !notice) person->ShowTarget(wParam, lParam);
        if (onTarget && !notice) onTarget();
    }
    // The companion may write the block between any two of the run's steps: the hooks put its
    // writes right after a given debug line, or as a target is told.
    void DebugOut(const char* text) override {
        RecordingPlatform::DebugOut(text);
        if (onDebug) onDebug(text);
    }
    // Every fact as it is published, for tests of what a reader of the status file can see.
    void PublishFact(const char* key, const std::string& value) override {
        RecordingPlatform::PublishFact(key, value);
        if (onFact) onFact(key, value);
    }
    void DrawCircle(int x, int y, TargetColour colour) override {
        RecordingPlatform::DrawCircle(x, y, colour);
        if (person != nullptr && colour == TargetColour::Green) person->ShowTarget(x, y);
    }

    sim::CalResponder* person = nullptr;
    std::function<void(const std::string&)> onDebug;
    std::function<void()> onTarget;
    std::function<void(const std::string& key, const std::string& value)> onFact;
};

struct Target {
    int x, y;
};

// The sensor and the driver's situation when the companion asks for a calibration.
struct RunSetup {
    uint8_t type = 0x41;
    bool companion = true;
    int standAlone = 0;
    int dotOn = 1;
    int refNx = 4;
    int refNy = 3;
    int sideSpace = 5;
    bool strayLight = false;
    unsigned garble = 0;
    double tremorPx = 1.0;  // how far the person's hand trembles on a target
};

class CalibrationRunTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        auto platform = std::make_unique<ScreenPlatform>();
        screen_ = platform.get();
        UsePlatform(std::move(platform));
        plat().SetScreenSize(1920, 1080);
        hw.BeepOn = 0.0f;
        // A coarse sensor grid that still covers the screen's image keeps the build short.
        geometry.NodesU = 100;
        geometry.NodesV = 75;
        geometry.CellU = 8;
        geometry.CellV = 8;
    }
    void TearDown() override {
        wire_.reset();
        DriverTest::TearDown();
    }

    // The driver runs against a sensor that has seen no calibration yet, as start-up leaves it
    // once it has found that the sensor holds none.
    void Connect(const RunSetup& setup) {
        sim::SimOptions options;
        options.firmware.type = setup.type;
        options.firmware.garble = setup.garble;
        options.strayLight = setup.strayLight;
        options.responder.jitterPx = setup.tremorPx;
        sensor_ = std::make_unique<sim::SimulatedSensor>(options);
        screen_->person = &sensor_->Responder();
        wire_ = std::make_unique<SensorWire>(plat(), *sensor_, dialog_);
        ShareStore(share().Type, setup.type);
        ShareStore(share().Ver, 2);
        ShareStore(share().refNx, setup.refNx);
        ShareStore(share().refNy, setup.refNy);
        ShareStore(share().sideSpace, setup.sideSpace);
        ShareStore(share().DriverState, Running);
        plat().SetCalWindow(setup.companion);
        sys.StandAlone = setup.standAlone;
        hw.DotOn = setup.dotOn;
        activeCal.settled = true;
        sys.SystemRunning = 1;
    }

    // The request is taken by the next report, whose dispatch claims the channel and starts the
    // calibration thread; the run then goes on this thread in its place.
    void RequestAndRun() {
        ShareStore(share().CalibF, 1);
        plat().Advance(20);
        ASSERT_EQ(Only("thread").size(), 1u);
        ASSERT_EQ(ShareLoad(share().DriverState), Calibrating);
        ASSERT_EQ(sys.SystemRunning.load(), 0);
        ASSERT_TRUE(ChannelClaimed());
        CalibrationWorkerThread(nullptr);
    }

    void Run(const RunSetup& setup) {
        Connect(setup);
        RequestAndRun();
    }

    std::vector<std::string> Debug() {
        std::vector<std::string> out;
        for (const std::string& event : Only("debug")) out.push_back(event.substr(6));
        return out;
    }
    bool HasDebug(const std::string& text) {
        for (const std::string& line : Debug())
            if (line == text) return true;
        return false;
    }
    // Whether `wanted` appear in the debug output in this order (other lines between them).
    bool DebugInOrder(const std::vector<std::string>& wanted) {
        size_t next = 0;
        for (const std::string& line : Debug())
            if (next < wanted.size() && line == wanted[next]) ++next;
        return next == wanted.size();
    }
    // What the person at the screen sees and hears: tones, companion messages, circles, repaint.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const std::string& event : plat().Events()) {
            if (event.rfind("tone ", 0) == 0 || event.rfind("calmsg ", 0) == 0 ||
                event.rfind("circle ", 0) == 0 || event == "repaint")
                out.push_back(event);
        }
        return out;
    }
    // The targets the companion was told, in order.
    std::vector<Target> TargetsTold() {
        std::vector<Target> out;
        for (const std::string& event : Only("calmsg")) {
            Target t{};
            std::sscanf(event.c_str(), "calmsg %d %d", &t.x, &t.y);
            if (t.y != 0) out.push_back(t);
        }
        return out;
    }
    // Command bytes carried by the output reports among `events`, in order.
    static std::vector<uint8_t> CommandBytes(const std::vector<std::string>& events) {
        std::vector<uint8_t> bytes;
        for (const std::string& event : events) {
            if (event.rfind("hid-out ", 0) != 0) continue;
            int count = std::stoi(event.substr(10, 2), nullptr, 16);
            for (int i = 0; i < count; ++i)
                bytes.push_back(
                    static_cast<uint8_t>(std::stoi(event.substr(12 + 2 * i, 2), nullptr, 16)));
        }
        return bytes;
    }
    // Events after the first `from` and before the next event that equals `to`.
    std::vector<std::string> EventsBetween(const std::string& from, const std::string& to) {
        std::vector<std::string> out;
        for (const std::string& event : EventsAfter(from)) {
            if (event == to) break;
            out.push_back(event);
        }
        return out;
    }

    sim::Flash StoredFlash() { return sensor_->Device().FlashContents(); }

    // Each captured point lies where the sensor's camera sees the target it belongs to; the
    // person's hand trembles by up to a pixel, a third of a sensor unit.
    void ExpectCapturedAt(const std::vector<Target>& targets) {
        for (size_t k = 0; k < targets.size(); ++k) {
            double u = 0.0;
            double v = 0.0;
            sensor_->World().Cam().ToSensor(targets[k].x, targets[k].y, &u, &v);
            EXPECT_NEAR(activeCal.UlB[k], u, 0.4) << "point " << k;
            EXPECT_NEAR(activeCal.VlB[k], v, 0.4) << "point " << k;
        }
    }
    static std::vector<Target> GridTargets(const int* xs, int nx, const int* ys, int ny) {
        std::vector<Target> out;
        for (int row = 0; row < ny; ++row)
            for (int column = 0; column < nx; ++column) out.push_back({xs[column], ys[row]});
        return out;
    }
    void ExpectBackToRunning() {
        plat().Advance(20);  // the run's last command on its way
        EXPECT_TRUE(DebugInOrder({"CTB: 11", "12", "13", "14", "SBD0 ------- ", "11 11 11 11",
                                  "<Run ", "Run>", "System running ......"}));
        EXPECT_EQ(ShareLoad(share().DriverState), Running);
        EXPECT_EQ(sys.SystemRunning.load(), 1);
        EXPECT_FALSE(ChannelClaimed());
        EXPECT_TRUE(sensor_->Device().Running());
        // The sensing window follows the screen's image now, no longer the fully open one.
        const int rowLimit = sensor_->Device().RowLimit();
        const sim::SenseWindow open = sim::OpenSenseWindow(rowLimit);
        const sim::SenseWindow window = sensor_->Device().Window();
        EXPECT_NE(window.lowRow, open.lowRow);
        EXPECT_NE(window.highRow, open.highRow);
    }

    ScreenPlatform* screen_ = nullptr;
    std::unique_ptr<sim::SimulatedSensor> sensor_;
    std::unique_ptr<SensorWire> wire_;
};

// Parameterised tests are named by their case.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

}  // namespace padlink::test
