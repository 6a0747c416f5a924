// The hidraw transport on a machine without the sensor: the lookup finds nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/report_dispatch.h"
#include "hid/sensor_link.h"
#include "platform/linux/linux_platform.h"
#include "platform/trace/trace_platform.h"
#include "settings/hw_settings.h"

namespace padlink::test {
namespace {

TEST(HidapiTransportTest, NoSensorOnTheBusMeansThreeAfterTheDebugLine) {
    LinuxOptions options;
    options.debugToStderr = false;
    LinuxPlatform linux(options);
    std::FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    // The trace wraps the Linux backend and writes to a temporary file, which the test reads back.
    TracePlatform traced(linux, trace);
    SetPlatform(&traced);
    hw.Reset();
    hw.vendorID = 0xFFFE;  // ids no real device carries
    hw.productID = 0xFFFD;

    EXPECT_EQ(OpenSensor(SensorReportSink, nullptr), 3);
    EXPECT_FALSE(ReaderActive());
    CloseSensor();
    // The platform pointer refers to a local object, so it is cleared before that object goes
    // away.
    SetPlatform(nullptr);

    // The stream goes from writing to reading, which needs a flush or a reposition in between.
    std::fflush(trace);
    std::rewind(trace);
    char line[256];
    std::string text;
    while (std::fgets(line, sizeof line, trace) != nullptr) text += line;
    std::fclose(trace);
    // The ids appear in lowercase hex, 0xFFFE as fffe.
    EXPECT_NE(text.find(" debug vendorID=fffe, productID=fffd\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace padlink::test
