// The trace backend: the line of each platform effect, written over the recording backend.
#include "platform/trace/trace_platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/recording/recording_platform.h"

namespace padlink::test {
namespace {

// Answers every read with one fixed report and takes every write.
class FixedDevice : public FakeHidDevice {
  public:
    // The timeout is ignored, so a read returns at once and its trace line is known beforehand:
    // 00fe123456789a05ff.
    HidReadResult Read(uint8_t report[9], uint32_t) override {
        const uint8_t fixed[9] = {0x00, 0xFE, 0x12, 0x34, 0x56, 0x78, 0x9A, 0x05, 0xFF};
        for (int i = 0; i < 9; ++i) report[i] = fixed[i];
        return HidReadResult::Report;
    }
    bool Write(const uint8_t[9]) override { return true; }
};

// Carries the exit code out of the exit handler as an exception, so the test can catch it and go
// on.
struct ExitCalled {
    int code;
};

class TracePlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        out_ = std::tmpfile();
        ASSERT_NE(out_, nullptr);
        // The recording backend's exit must not return; here it unwinds back into the test.
        inner_.SetExitHandler([](int code) { throw ExitCalled{code}; });
        inner_.AddHidDevice({"dev0", 0x1d57, 0xac01}, &device_);
    }
    void TearDown() override { std::fclose(out_); }

    // The trace and this reader share one stream. C requires a flush or a reposition between
    // writing and reading, and rewind does that as well as going back to the start. The lines keep
    // their newline, which is why the expected strings end in one.
    std::vector<std::string> Written() {
        std::vector<std::string> lines;
        std::rewind(out_);
        char buf[512];
        while (std::fgets(buf, sizeof buf, out_) != nullptr) lines.emplace_back(buf);
        return lines;
    }

    RecordingPlatform inner_;
    FixedDevice device_;
    std::FILE* out_ = nullptr;
};

TEST_F(TracePlatformTest, EachEffectIsOneLineWithItsTime) {
    inner_.SleepMs(40);  // the trace counts from its own start
    TracePlatform trace(inner_, out_);
    // A newline or carriage return inside the text would break the rule of one line for each
    // effect, so both are escaped. The backslash is doubled, which keeps a real newline distinct
    // from a typed backslash and n.
    trace.DebugOut("a\\b\nc\rd");
    trace.StdOut("System running ......\n");
    // A wait has no line of its own and shows only in the later times: 15 after this one, 15 + 200
    // = 215 after the first tone and 215 + 500 = 715 after the second. A tone's line carries the
    // time at which it began.
    trace.SleepMs(15);
    // A screen 65535 pixels across: the traced absolute units are the pixels, truncated.
    inner_.SetScreenSize(65535, 65535);
    int width = 0;
    int height = 0;
    // Asking for the size leaves no trace line, nor do HidOpen and HidClose below.
    trace.ScreenSize(&width, &height);
    trace.PointerMove(-5, -10);
    trace.PointerButton(kMouseLeftDown);
    trace.ToneOrWait(800, 200, true);
    // With the tone off the 500 ms still pass, so the next line is at 715.
    trace.ToneOrWait(300, 500, false);
    trace.MessageBox("Orvane Driver", "Cannot open HW.txt");
    HidHandle* handle = trace.HidOpen("dev0", HidAccess::Write);
    ASSERT_NE(handle, nullptr);
    const uint8_t out[9] = {0x00, 0x03, 0x63, 0x0A, 0xFF, 0x00, 0x00, 0x00, 0x00};
    EXPECT_TRUE(trace.HidWrite(handle, out));
    uint8_t in[9];
    EXPECT_EQ(trace.HidRead(handle, in, 100), HidReadResult::Report);
    trace.HidClose(handle);
    trace.KeepAwake();
    trace.DrawCircle(512, 384, TargetColour::Green);
    trace.Repaint();
    trace.SendCalMessage(3034, 2, 7);
    int exitCode = -1;
    // The inner handler throws, so nothing after the forwarded call would run: the exit line has
    // to be written before it. The code stays -1 if no exception arrives.
    try {
        trace.ExitProcess(3);
    } catch (const ExitCalled& exit) {
        exitCode = exit.code;
    }
    EXPECT_EQ(exitCode, 3);

    // Comparing the whole list also catches an extra, missing or misplaced line.
    EXPECT_EQ(Written(), (std::vector<std::string>{
                             "0 debug a\\\\b\\nc\\rd\n",
                             "0 stdout System running ......\\n\n",
                             "15 mouse 0x8001 -5 -10 0 0\n",
                             "15 mouse 0x0002 1 1 0 0\n",
                             "15 tone 800 200 on\n",
                             "215 tone 300 500 off\n",
                             "715 msgbox Orvane Driver\tCannot open HW.txt\n",
                             "715 hid-out 0003630aff00000000\n",
                             "715 hid-in 00fe123456789a05ff\n",
                             "715 awake\n",
                             "715 circle 512 384 green\n",
                             "715 repaint\n",
                             "715 calmsg 2 7\n",
                             "715 exit 3\n",
                         }));
    // Every effect reached the real backend as well.
    EXPECT_EQ(inner_.Events().back(), "exit 3");
}

}  // namespace
}  // namespace padlink::test
