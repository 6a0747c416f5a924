// A fixture for tests of the transport and the command protocol: a fresh recording backend and
// shared block, the driver's module state back at its start, and one main dialog.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/padlink_dlg.h"
#include "support/recording_fixture.h"

namespace padlink::test {

class DriverTest : public RecordingTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Puts `platform` (a recording backend with some services of its own) in place of the
    // fixture's backend.
    void UsePlatform(std::unique_ptr<RecordingPlatform> platform);
    // "hid-out" lines as their 18 hex digits.
    std::vector<std::string> HidOut();
    // Events between (not including) the first event equal to `from` and the end.
    std::vector<std::string> EventsAfter(const std::string& from);
    // Prints the recorded lines, then "DriverState=.. hid-out=.. flush-bytes=.. polls=.. code=.."
    // (reports written, 0x6F command bytes among them, 77 ms reply polls), then the person's
    // lines as "notice error: ..." to standard error and ends the process: the exit handler of
    // death tests.
    static void ReportAndExit(int code);

    CPadlinkDlg dialog_;
};

// An input report with `payload` as its payload bytes and their count in byte 7.
std::vector<uint8_t> InputReport(std::vector<uint8_t> payload);

}  // namespace padlink::test
