// Seeds of the simulated sensor's targets: pen scripts, and the firmware's input.
#include "fuzz/seeds/seed_bytes.h"
#include "fuzz/seeds/seeds.h"
#include "sim/demo_script.h"

namespace padlink::fuzz {

namespace {

// The operations of the firmware target.
constexpr uint8_t kHostWrite = 0, kTime = 2, kReconnect = 3;

// The host's reports as they went, with the firmware's time moving between them and every
// report it has taken.
std::string HostWrites(uint8_t options, const std::vector<RecordedReport>& reports, size_t count) {
    SeedBytes seed;
    seed.Byte(options);
    uint64_t now = 0;
    for (size_t i = 0; i < reports.size() && i < count; ++i) {
        if (reports[i].ms > now) {
            seed.Byte(kTime).U16(static_cast<uint16_t>(reports[i].ms - now)).Byte(255);
            now = reports[i].ms;
        }
        seed.Byte(kHostWrite);
        for (uint8_t b : reports[i].bytes) seed.Byte(b);
    }
    return seed.Byte(kTime).U16(100).Byte(255).Bytes();
}

// A type query, a block that stops half way, time beyond the block's stall, and a reconnection.
std::string StalledBlock() {
    SeedBytes seed;
    seed.Byte(0);
    const uint8_t writes[][9] = {{0, 1, 'T'}, {0, 3, 'v', 1, 2}, {0, 3, 3, 4, 5}};
    for (const auto& w : writes) {
        seed.Byte(kHostWrite);
        for (uint8_t b : w) seed.Byte(b);
    }
    seed.Byte(kTime).U16(3500).Byte(255).Byte(kHostWrite);
    const uint8_t run[9] = {0, 1, 'r'};
    for (uint8_t b : run) seed.Byte(b);
    return seed.Byte(kTime).U16(50).Byte(20).Byte(kReconnect).Byte(kTime).U16(30).Byte(255).Bytes();
}

}  // namespace

Seeds PenScriptSeeds(const std::string& recordedScript) {
    return {
        {"stroke",
         "# a stroke\ntouch 10 20 2\ndrag 10 20 40 50 4   # three steps of 10\n"
         "wait 1; lift 2\n\ntap 5 6\n"},
        {"hold_repeat", "hold 100 100 3; lift 1; repeat"},
        {"calibrate_unplug", "touch 1 2 1\ncalibrate 5X4 6; touch 7 8 1\nunplug"},
        {"demo_1920x1080", sim::DemoPenScript(1920, 1080)},
        {"demo_1024x768", sim::DemoPenScript(1024, 768)},
        {"recorded_session", recordedScript},
        {"unknown_command", "touch 1 2 3\nswipe 1 2"},
        {"not_a_number", "\n\ntouch 1 x 3"},
        {"frames_beyond", "lift 0\nwait 10000001"},
        {"after_repeat", "tap 1 2; repeat\ntouch 1 1 1"},
        {"grid_beyond", "calibrate 9x2 51"},
    };
}

Seeds SimFirmwareSeeds(const RecordedSession& session) {
    const size_t all = session.hostOut.size();
    return {
        {"recorded_session", HostWrites(0, session.hostOut, all)},
        {"recorded_start_mira", HostWrites(1, session.hostOut, 120)},
        {"recorded_start_garbled", HostWrites(0x1E, session.hostOut, 120)},
        {"recorded_start_silent", HostWrites(0x20, session.hostOut, 40)},
        {"stalled_block", StalledBlock()},
    };
}

}  // namespace padlink::fuzz
