// The transport and protocol fixture.
#include "support/driver_fixture.h"

#include <cstdio>
#include <cstdlib>

namespace padlink::test {

namespace {
// Turns the recording backend's event list into strings and counts that a test can compare, and
// into a report for tests that end the process. The exit handler gets nothing but a code, so it
// finds the backend through this pointer. SetUp and UsePlatform point it at the current backend,
// and TearDown clears it before the base class lets go.
RecordingPlatform* gExitPlat = nullptr;
}  // namespace

void DriverTest::SetUp() {
    RecordingTest::SetUp();
    gExitPlat = plat_.get();
    plat().SetExitHandler(ReportAndExit);
}

void DriverTest::TearDown() {
    gExitPlat = nullptr;
    RecordingTest::TearDown();
}

void DriverTest::UsePlatform(std::unique_ptr<RecordingPlatform> platform) {
    // This assignment destroys the former backend, so the platform pointer, gExitPlat and the exit
    // handler must all be set again before driver code runs.
    plat_ = std::move(platform);
    SetPlatform(plat_.get());
    gExitPlat = plat_.get();
    plat_->SetExitHandler(ReportAndExit);
}

std::vector<std::string> DriverTest::HidOut() {
    std::vector<std::string> out;
    for (const std::string& event : Only("hid-out")) out.push_back(event.substr(8));
    return out;
}

std::vector<std::string> DriverTest::EventsAfter(const std::string& from) {
    std::vector<std::string> events = plat().Events();
    std::vector<std::string> out;
    bool seen = false;
    for (const std::string& event : events) {
        // Testing before setting keeps `from` itself out; later events equal to it are kept.
        if (seen) out.push_back(event);
        if (event == from) seen = true;
    }
    return out;
}

void DriverTest::ReportAndExit(int code) {
    int hidOut = 0;
    int flushBytes = 0;
    int polls = 0;
    for (const std::string& event : gExitPlat->Events()) {
        polls += event == "sleep 77";
        if (event.rfind("hid-out ", 0) != 0) continue;
        ++hidOut;
        // "hid-out 00 03 6f6f6f ...": count in the second byte, command bytes after it.
        int count = std::stoi(event.substr(10, 2), nullptr, 16);
        // With "hid-out 00026f41..." the count is 2, the pairs at 12 and 14 are read, and one is
        // added.
        for (int i = 0; i < count; ++i) flushBytes += event.substr(12 + 2 * i, 2) == "6f";
    }
    for (const std::string& line : gExitPlat->Lines()) std::fprintf(stderr, "%s\n", line.c_str());
    std::fprintf(stderr, "DriverState=%d hid-out=%d flush-bytes=%d polls=%d code=%d\n",
                 lpShare != nullptr ? ShareLoad(lpShare->DriverState) : 0, hidOut, flushBytes,
                 polls, code);
    for (const std::string& notice : gExitPlat->Notices())
        std::fprintf(stderr, "notice %s\n", notice.c_str());
    // _Exit flushes no streams and runs no destructors, so buffered output has to leave here.
    std::fflush(nullptr);
    std::_Exit(code);
}

std::vector<uint8_t> InputReport(std::vector<uint8_t> payload) {
    std::vector<uint8_t> report(9, 0);
    for (size_t i = 0; i < payload.size() && i < 6; ++i) report[1 + i] = payload[i];
    // The count is the full payload size, even when only the first six bytes were copied.
    report[7] = static_cast<uint8_t>(payload.size());
    return report;
}

}  // namespace padlink::test
