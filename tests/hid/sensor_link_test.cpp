// The sensor's HID link over the recording backend: lookup, opens, the read step, closing.
#include "hid/sensor_link.h"

#include <gtest/gtest.h>

#include <deque>

#include "settings/hw_settings.h"
#include "support/driver_fixture.h"

namespace padlink::test {
namespace {

// A device whose reads give what the test queued, then time-outs.
class QueuedDevice : public FakeHidDevice {
  public:
    // Each Read takes one entry from the front, so the order of the entries is the order of the
    // read steps.
    std::deque<std::pair<HidReadResult, uint8_t>> reads;  // result and the report's byte 1
    bool openForRead = true;

    HidReadResult Read(uint8_t report[9], uint32_t) override {
        // An empty queue leaves the report untouched and gives a time-out, so extra read steps
        // stay idle instead of failing.
        if (reads.empty()) return HidReadResult::Timeout;
        auto [result, byte] = reads.front();
        reads.pop_front();
        for (int i = 0; i < 9; ++i) report[i] = 0;
        // This byte tags the report, so that a sink call can be traced back to the entry and the
        // device it came from.
        report[1] = byte;
        report[7] = 1;
        return result;
    }
    bool Write(const uint8_t*) override { return true; }
    // Clearing openForRead refuses the read handle alone; an open for writing succeeds either way.
    bool Open(HidAccess access) override { return access == HidAccess::Write || openForRead; }
};

struct SinkCall {
    bool null;
    uint8_t byte;
};
std::vector<SinkCall> gSinkCalls;
void RecordingSink(uint8_t* report, void*) {
    // The byte is copied out during the call, so no pointer to the reader's buffer is kept; a null
    // report is stored as byte 0 with the flag set.
    gSinkCalls.push_back({report == nullptr, report != nullptr ? report[1] : uint8_t{0}});
}
// Records first, then closes the sensor while ReadStep is still on the stack, which is the case of
// a sink that shuts down its own reader.
void ClosingSink(uint8_t* report, void* context) {
    RecordingSink(report, context);
    CloseSensor();
}

class SensorLinkTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        // The record is global and outlives each test, so calls of an earlier test would otherwise
        // be counted here.
        gSinkCalls.clear();
        hw.vendorID = 0x1A2B;
        hw.productID = 0x3C4D;
    }
    void TearDown() override {
        // The tests play the reader themselves by calling ReadStep, so they must also report its
        // end. After that and the close, no handle may be left, whatever the test did.
        LeaveReader();
        CloseSensor();
        EXPECT_EQ(plat().OpenHidHandles(), 0);
        DriverTest::TearDown();
    }
};

TEST_F(SensorLinkTest, NoMatchingDeviceMeansThreeAfterTheDebugLine) {
    QueuedDevice other;
    // The vendor matches and the product does not: one equal id is not enough.
    plat().AddHidDevice({"other", 0x1A2B, 0x0001}, &other);
    EXPECT_EQ(OpenSensor(RecordingSink, nullptr), 3);
    EXPECT_EQ(plat().Events(), std::vector<std::string>{"debug vendorID=1a2b, productID=3c4d"});
    EXPECT_EQ(plat().OpenHidHandles(), 0);
}

TEST_F(SensorLinkTest, FirstMatchInEnumerationOrderWins) {
    QueuedDevice other, first, second;
    plat().AddHidDevice({"other", 0x0001, 0x3C4D}, &other);
    plat().AddHidDevice({"first", 0x1A2B, 0x3C4D}, &first);
    plat().AddHidDevice({"second", 0x1A2B, 0x3C4D}, &second);
    first.reads.push_back({HidReadResult::Report, 0x11});
    second.reads.push_back({HidReadResult::Report, 0x22});
    ASSERT_EQ(OpenSensor(RecordingSink, nullptr), 0);
    // One handle for reading and one for writing, both on the same device.
    EXPECT_EQ(plat().OpenHidHandles(), 2);
    EXPECT_TRUE(ReaderActive());
    EXPECT_EQ(Only("thread").size(), 1u);
    EXPECT_EQ(ReadStep(), 0);
    ASSERT_EQ(gSinkCalls.size(), 1u);
    // 0x11 was queued on the first match; 0x22 would mean that the later one had been opened.
    EXPECT_EQ(gSinkCalls[0].byte, 0x11);
}

TEST_F(SensorLinkTest, ADeviceThatCannotBeReadCountsAsNoSensor) {
    QueuedDevice device;
    device.openForRead = false;
    plat().AddHidDevice({"sensor", 0x1A2B, 0x3C4D}, &device);
    EXPECT_EQ(OpenSensor(RecordingSink, nullptr), 3);
    // The ids match here, so this also checks that a failed open leaves no write handle behind.
    EXPECT_EQ(plat().OpenHidHandles(), 0);
    EXPECT_FALSE(ReaderActive());
}

TEST_F(SensorLinkTest, ReadStepHandsOnReportsAndFailuresAndEndsOnAShortRead) {
    QueuedDevice device;
    plat().AddHidDevice({"sensor", 0x1A2B, 0x3C4D}, &device);
    // One entry per step: the time-out makes no call, the report passes 0x41, the failure passes
    // null and the short read returns 1. Four steps thus give two sink calls.
    device.reads = {{HidReadResult::Timeout, 0},
                    {HidReadResult::Report, 0x41},
                    {HidReadResult::Failed, 0},
                    {HidReadResult::Short, 0}};
    ASSERT_EQ(OpenSensor(RecordingSink, nullptr), 0);
    EXPECT_EQ(ReadStep(), 0);  // idle: cancelled and issued anew, no sink call
    EXPECT_TRUE(gSinkCalls.empty());
    EXPECT_EQ(ReadStep(), 0);
    EXPECT_EQ(ReadStep(), 0);
    EXPECT_EQ(ReadStep(), 1);  // a short read ends the reader without a sink call
    ASSERT_EQ(gSinkCalls.size(), 2u);
    EXPECT_FALSE(gSinkCalls[0].null);
    EXPECT_EQ(gSinkCalls[0].byte, 0x41);
    EXPECT_TRUE(gSinkCalls[1].null);
}

TEST_F(SensorLinkTest, WritesGoOutWithReportIdZeroUntilClosed) {
    QueuedDevice device;
    plat().AddHidDevice({"sensor", 0x1A2B, 0x3C4D}, &device);
    ASSERT_EQ(OpenSensor(RecordingSink, nullptr), 0);
    // The leading 7 must not reach the device: the event shows 00 in its place, then 01, then 70
    // for 'p', and six zero bytes.
    uint8_t report[9] = {7, 1, 'p', 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(WriteReport(report), 0);
    EXPECT_EQ(Only("hid-out"), std::vector<std::string>{"hid-out 000170000000000000"});
    LeaveReader();
    CloseSensor();
    EXPECT_EQ(plat().OpenHidHandles(), 0);
    EXPECT_NE(WriteReport(report), 0);
}

TEST_F(SensorLinkTest, CloseWithNothingOpenDoesNothing) {
    CloseSensor();
    EXPECT_TRUE(plat().Events().empty());
}

TEST_F(SensorLinkTest, CloseFromInsideTheSinkLeavesTheReadHandleToTheReader) {
    QueuedDevice device;
    plat().AddHidDevice({"sensor", 0x1A2B, 0x3C4D}, &device);
    // The second report is queued to show that it is held back once the sink has closed the
    // sensor.
    device.reads = {{HidReadResult::Report, 0x41}, {HidReadResult::Report, 0x42}};
    ASSERT_EQ(OpenSensor(ClosingSink, nullptr), 0);
    EXPECT_EQ(ReadStep(), 0);
    EXPECT_TRUE(Only("sleep").empty());     // the reader does not wait for itself
    EXPECT_EQ(plat().OpenHidHandles(), 1);  // the write handle is gone, the read handle is not
    EXPECT_EQ(ReadStep(), 0);
    EXPECT_EQ(gSinkCalls.size(), 1u);  // the stopped reader passes on no more reports
    // The reader's end releases the read handle that CloseSensor left open.
    LeaveReader();
    EXPECT_EQ(plat().OpenHidHandles(), 0);
}

}  // namespace
}  // namespace padlink::test
