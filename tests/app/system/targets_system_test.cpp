// A calibration run of the real driver on Xvfb, watched on the screen: the green target circle
// at the first reference pixel while the run waits for the pen, no circles after the run, and
// the new record stored in the sensor.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/share_block.h"
#include "desktop_system_fixture.h"
#include "sim/cal_responder.h"
#include "sim/simulated_sensor.h"
// After gtest: the X headers' macros clash with it.
#include "support/x11_client.h"

namespace padlink::test {
namespace {

constexpr uint32_t kGreen = 0x32FF00;  // the target pen: red 50, green 255, blue 0
constexpr uint32_t kWhite = 0xFFFFFF;  // the circle's fill
constexpr uint32_t kBlack = 0x000000;  // Xvfb's root
constexpr int kReach = 10;             // a circle's pixels lie within 10 of its centre

// Whether the shot, centred on (x, y), shows a target circle there with a green ring: the
// ring 6 pixels out in every direction, its white fill inside and the screen outside.
bool GreenCircleAt(const Screenshot& shot, int x, int y) {
    if (shot.pixels.empty()) return false;
    return shot.At(x, y) == kWhite && shot.At(x - 6, y) == kGreen && shot.At(x + 6, y) == kGreen &&
           shot.At(x, y - 6) == kGreen && shot.At(x, y + 6) == kGreen &&
           shot.At(x - kReach, y) == kBlack && shot.At(x + kReach, y) == kBlack;
}

class DesktopTargetsTest : public DesktopSystemTest {};

TEST_F(DesktopTargetsTest, CalibrationShowsGreenTargetAtFirstReferencePixelAndClearsAfter) {
    X11Client screen;
    ASSERT_TRUE(screen.Connected());
    SessionSettings settings;
    settings.flashFile = MakeTempDir() + "/flash.bin";  // blank: the sensor holds no record
    DesktopSession session;
    std::string error;
    ASSERT_TRUE(session.Start(settings, &error)) << error;

    ASSERT_TRUE(RequestCalibration(4, 3, 5));
    ASSERT_TRUE(WaitForDriverState(Calibrating, 5000)) << session.Report();
    // The first reference pixel of a 4 × 3 grid with side space 5.
    const int x = (kScreenW / 4) / 5;
    const int y = (kScreenH / 3) / 5;
    bool seen = false;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!seen && std::chrono::steady_clock::now() < end) {
        seen = GreenCircleAt(screen.Capture(x - kReach, y - kReach, 2 * kReach + 1, 2 * kReach + 1),
                             x, y);
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(seen) << "no green circle at " << x << "," << y << "\n" << session.Report();

    ASSERT_TRUE(WaitForDriverState(Running, 60000)) << session.Report();
    for (const sim::PenState& target : sim::GridTargets({4, 3, 5}, kScreenW, kScreenH)) {
        const int tx = static_cast<int>(target.x);
        const int ty = static_cast<int>(target.y);
        Screenshot shot = screen.Capture(tx - kReach, ty - kReach, 2 * kReach + 1, 2 * kReach + 1);
        ASSERT_FALSE(shot.pixels.empty());
        for (uint32_t pixel : shot.pixels)
            ASSERT_EQ(pixel, kBlack) << "a circle is left at " << tx << "," << ty;
    }
    session.Stop();

    sim::Flash flash;
    bool exists = false;
    ASSERT_TRUE(sim::ReadFlashFile(settings.flashFile, &flash, &exists, &error)) << error;
    ASSERT_TRUE(exists);
    sim::CalGrid stored;
    ASSERT_TRUE(sim::GridOfRecord(flash.record, &stored)) << "no record stored";
    EXPECT_EQ(stored.cols, 4);
    EXPECT_EQ(stored.rows, 3);
    EXPECT_EQ(stored.sideSpace, 5);
}

}  // namespace
}  // namespace padlink::test
