// The sensor's operations against the simulated firmware in simulated time: frames on the wire,
// their pacing, the replies taken and the results.
#include "device/device_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <ostream>

#include "calibration/sense_window_upload.h"
#include "core/share_block.h"
#include "device/command_channel.h"
#include "platform/exit_codes.h"
#include "sim/firmware.h"
#include "support/driver_fixture.h"
#include "support/sensor_wire.h"
#include "support/text_in_order.h"
#include "tables/sense_bounds.h"

namespace padlink::test {
namespace {

// Tests call an operation directly and then read what it did from the platform's event log: Wire
// gives the reports with their times, SentBytes the command bytes without padding, Debug the
// messages. Tests that need no simulated firmware skip Connect and leave both pointers null.
class DeviceOpsTest : public DriverTest {
  protected:
    // Stores the family in the shared block as well, so operations can be tested without a type
    // query first.
    void Connect(sim::FirmwareOptions options = {}) {
        firmware_ = std::make_unique<sim::Firmware>(options);
        wire_ = std::make_unique<SensorWire>(plat(), *firmware_, dialog_);
        ShareStore(share().Type, options.type);
    }
    void TearDown() override {
        // The wire goes first, while the firmware it was built on still exists.
        wire_.reset();
        DriverTest::TearDown();
    }
    // Timed "hid-out" lines: "<ms> <18 hex digits>".
    std::vector<std::string> Wire() {
        std::vector<std::string> out;
        for (const std::string& line : plat().Lines()) {
            size_t at = line.find(" hid-out ");
            // Nine is the length of " hid-out " with both spaces: "60 hid-out 000170000000000000"
            // becomes "60 000170000000000000".
            if (at != std::string::npos)
                out.push_back(line.substr(0, at) + " " + line.substr(at + 9));
        }
        return out;
    }
    // Command bytes carried by the reports on the wire, in order.
    std::vector<uint8_t> SentBytes() {
        // A report is 18 hex digits: a leading 00, the count of command bytes, then room for seven
        // bytes. "000301020300000000" yields 1, 2, 3; an idle report has count 00 and adds
        // nothing.
        std::vector<uint8_t> bytes;
        for (const std::string& report : HidOut()) {
            int count = std::stoi(report.substr(2, 2), nullptr, 16);
            for (int i = 0; i < count; ++i)
                bytes.push_back(
                    static_cast<uint8_t>(std::stoi(report.substr(4 + 2 * i, 2), nullptr, 16)));
        }
        return bytes;
    }
    std::vector<std::string> Debug() {
        std::vector<std::string> out;
        for (const std::string& event : Only("debug")) out.push_back(event.substr(6));
        return out;
    }
    static std::string HexLine(const char* prefix, const uint8_t* bytes, int n) {
        std::string line = prefix;
        char buf[8];
        for (int i = 0; i < n; ++i) {
            // The width pads with a space, not a zero: 0x01 gives " 1 " and 0xBB gives "bb ".
            std::snprintf(buf, sizeof buf, "%2x ", bytes[i]);
            line += buf;
        }
        return line;
    }

    std::unique_ptr<sim::Firmware> firmware_;
    std::unique_ptr<SensorWire> wire_;
};

TEST_F(DeviceOpsTest, HoldStopsTheSensorAndDropsWhatItSentBefore) {
    Connect();
    plat().SleepMs(50);  // the sensor streams no-light frames from power-up
    Hold();
    EXPECT_FALSE(firmware_->Running());
    // Frames streamed in the first 50 ms must not be left over, or the next reply would be read
    // behind them.
    EXPECT_EQ(channel.Buff_Count.load(), 0);
    EXPECT_EQ(Debug(), (std::vector<std::string>{"<Hold ", "Hlod>\\n"}));
    EXPECT_EQ(Only("sleep"), (std::vector<std::string>{"sleep 50", "sleep 100"}));
    // The command byte 0x70, 'p', is queued at 50 ms and leaves on the next 15 ms tick, at 60 ms.
    EXPECT_EQ(Wire(), std::vector<std::string>{"60 000170000000000000"});
}

TEST_F(DeviceOpsTest, RunStartsTheSensorWithoutWaiting) {
    sim::FirmwareOptions options;
    options.runAtPowerUp = false;
    Connect(options);
    // Without the qualifier the name would find the private member Run of testing::Test.
    padlink::Run();
    EXPECT_EQ(Debug(), (std::vector<std::string>{"<Run ", "Run>"}));
    EXPECT_EQ(plat().NowMs(), 0u);
    // The command leaves on the first tick, at 15 ms, after Run has long returned.
    plat().SleepMs(15);
    EXPECT_TRUE(firmware_->Running());
}

// result is the expected return value and also tells whether Type and Ver are expected to be
// written.
struct TypeCase {
    const char* name;
    uint8_t type;
    unsigned garble;
    bool silent;
    int result;
    const char* lastDebug;
};

// gtest finds this through argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

class TypeQueryTest : public DeviceOpsTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TypeQueryTest, AnswersAreCheckedByTheirComplements) {
    const TypeCase& c = GetParam();
    sim::FirmwareOptions options;
    options.type = c.type;
    options.garble = c.garble;
    options.silent = c.silent;
    Connect(options);
    // Connect has just stored the family. It is cleared so that the value checked below can come
    // only from the query.
    ShareStore(share().Type, 0);
    EXPECT_EQ(CheckMiraType(), c.result);
    EXPECT_EQ(Debug().back(), c.lastDebug);
    EXPECT_EQ(ShareLoad(share().Type), c.result ? c.type : 0);
    EXPECT_EQ(ShareLoad(share().Ver), c.result ? 2 : 0);
    // Hold, 100 ms, the query, 200 ms: an empty report falls between on the eleventh idle tick.
    EXPECT_EQ(Wire(),
              (std::vector<std::string>{"15 000170000000000000", "180 000070000000000000",
                                        "210 000154000000000000", "360 000054000000000000"}));
    // The wire and the clock are the same in all five cases: the operation waits its fixed times
    // whether the sensor answers, garbles or keeps silent.
    EXPECT_EQ(plat().NowMs(), 400u);
}

// TypeZero fails although its answer is not garbled. Silence adds no message of its own, so the
// last line is still the one from Hold. The names become test names, so they must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypeQueryTest,
    ::testing::Values(TypeCase{"Zeto", 0x41, 0, false, 1, "Type=41  2"},
                      TypeCase{"Mira", 0x21, 0, false, 1, "Type=21  2"},
                      TypeCase{"WrongComplement", 0x41, sim::kGarbleType, false, 0,
                               "CheckMiraType data error."},
                      TypeCase{"TypeZero", 0x00, 0, false, 0, "CheckMiraType data error."},
                      TypeCase{"Silent", 0x41, 0, true, 0, "Hlod>\\n"}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return info.param.name; });

TEST_F(DeviceOpsTest, DownE4ReadsTheBlockAsStored) {
    Connect();
    sim::Flash flash = firmware_->FlashContents();
    flash.e4[62] ^= 0x55;  // a wrong checksum is not looked at on reading
    firmware_->SetFlash(flash);
    uint8_t block[64] = {};
    EXPECT_EQ(DownE4(block), 1);
    EXPECT_TRUE(std::equal(block, block + 64, flash.e4.begin()));
    EXPECT_EQ(Debug().back(), HexLine("E4 read: ", block, 64));
    EXPECT_EQ(SentBytes(), (std::vector<uint8_t>{'p', 'e'}));
}

TEST_F(DeviceOpsTest, UpE4SealsTheBlockAndSendsItAfterTheCommand) {
    sim::FirmwareOptions held;
    held.runAtPowerUp = false;
    Connect(held);
    uint8_t block[64];
    std::iota(block, block + 64, 1);
    block[62] = block[63] = 0xEE;  // rewritten whatever they held
    EXPECT_EQ(UpE4(block), 1);
    // Computed after the call and still equal to the stored bytes, so the sum does not take in
    // bytes 62 and 63 themselves.
    uint16_t sum = E4Checksum(block);
    EXPECT_EQ(block[62], sum >> 8);
    EXPECT_EQ(block[63], sum & 0xFF);
    // UpE4 returns at 500 ms, after five of the six sleeps counted below. This sleep lets the idle
    // report at 510 ms go out; without it the log would hold 23 lines.
    plat().SleepMs(100);
    EXPECT_TRUE(std::equal(block, block + 64, firmware_->FlashContents().e4.begin()));

    std::vector<std::string> wire = Wire();
    ASSERT_EQ(wire.size(), 24u);
    EXPECT_EQ(wire[0], "15 000161000000000000");
    EXPECT_EQ(wire[1], "105 000301020300000000");  // 100 ms after the command byte
    // 64 bytes make 21 full reports and one with a single byte, which leaves at 105 + 21 x 15 =
    // 420 ms.
    EXPECT_EQ(wire[22].substr(0, 8), "420 0001");  // 22 reports, three bytes per 15 ms tick
    // The idle count runs on across data reports: five idle ticks from 30 to 90 ms and six from
    // 435 to 510 ms make eleven.
    EXPECT_EQ(wire[23].substr(0, 8), "510 0000");  // then idle: the eleventh idle tick
    // Three more sleeps while the block is still on its way; the answer stays unread.
    EXPECT_EQ(Only("sleep"), std::vector<std::string>(6, "sleep 100"));
    EXPECT_EQ(channel.Buff_Count.load(), 1);
}

TEST_F(DeviceOpsTest, E4ChecksumMatchesTheFirmwares) {
    uint8_t block[64];
    for (int i = 0; i < 64; ++i) block[i] = static_cast<uint8_t>(i * 37 + 11);
    EXPECT_EQ(E4Checksum(block), sim::E4Checksum(block));
    uint8_t zeros[64] = {};
    // A block of zeros sums to 915, not 0, so a blank block does not carry its own checksum.
    EXPECT_EQ(E4Checksum(zeros), 61 * 3 * 5);
}

TEST_F(DeviceOpsTest, RecordChecksumWrapsToZero) {
    uint8_t record[256] = {};
    // 0x9D + 0x63 is 0x100, so the sum starts from 0x63 and keeps the low byte; one more in the
    // next byte gives 1.
    record[0] = 0x9D;
    EXPECT_EQ(CalRecordChecksum(record), 0x00);
    record[1] = 0x01;
    EXPECT_EQ(CalRecordChecksum(record), 0x01);
}

// The parameter says whether the sensor misbehaves; the tests turn it into their own garble flag,
// kGarbleRecord for reading and kGarbleStore for writing.
class GarbleTest : public DeviceOpsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GarbleTest, DownCalDeliversTheRecordAndChecksItsSum) {
    {
        bool garbled = GetParam();
        sim::FirmwareOptions options;
        options.garble = garbled ? unsigned{sim::kGarbleRecord} : 0u;
        Connect(options);
        sim::Flash flash = firmware_->FlashContents();
        std::iota(flash.record.begin(), flash.record.end(), 0);
        flash.record[255] = CalRecordChecksum(flash.record.data());
        firmware_->SetFlash(flash);
        plat().ClearEvents();

        uint8_t record[256] = {};
        EXPECT_EQ(DownCAL(record), garbled ? 0 : 1);
        // Holds in both cases: on a wrong sum DownCAL returns 0 but has already filled the
        // caller's buffer, so the result must be looked at before the record is used.
        EXPECT_TRUE(std::equal(record, record + 255, flash.record.begin()));
        std::vector<std::string> expected = {"1", "<Hold ", "Hlod>\\n",
                                             "2", "3",      HexLine("", record, 255)};
        if (garbled) expected.push_back("DownCAL: checksum error");
        EXPECT_EQ(Debug(), expected);
    }
}

TEST_P(GarbleTest, UpCalSendsTheSealedRecordAndReadsTheVerdict) {
    {
        bool refused = GetParam();
        sim::FirmwareOptions options;
        options.garble = refused ? unsigned{sim::kGarbleStore} : 0u;
        options.runAtPowerUp = false;
        Connect(options);
        uint8_t record[256];
        std::iota(record, record + 256, 7);
        EXPECT_EQ(UpCAL(record), refused ? 0 : 1);
        EXPECT_EQ(record[255], CalRecordChecksum(record));
        EXPECT_EQ(Debug().back(), refused ? "UpCAL error" : "UpCAL ok");
        EXPECT_EQ(Debug().at(1), refused ? "UpCAL read 1: 45" : "UpCAL read 1: 33");
        // 'v', then the record 100 ms later in 86 reports; 1000 ms sleep, then polls until the
        // last report has gone and the answer came.
        std::vector<std::string> wire = Wire();
        ASSERT_EQ(wire.size(), 87u);
        EXPECT_EQ(wire[0], "15 000176000000000000");
        EXPECT_EQ(wire[1].substr(0, 4), "105 ");
        // 256 bytes make 85 full reports and one with a single byte, which leaves at 105 + 85 x 15
        // = 1380 ms.
        EXPECT_EQ(wire[86].substr(0, 9), "1380 0001");
        // The polls wake at 1177, 1254, 1331 and 1408 ms; only the last is later than the final
        // report.
        EXPECT_EQ(Only("sleep"), (std::vector<std::string>{"sleep 100", "sleep 1000", "sleep 77",
                                                           "sleep 77", "sleep 77", "sleep 77"}));
        bool stored = std::equal(record, record + 256, firmware_->FlashContents().record.begin());
        EXPECT_EQ(stored, !refused);
    }
}

INSTANTIATE_TEST_SUITE_P(SoundAndGarbled, GarbleTest, ::testing::Bool());

TEST_F(DeviceOpsTest, OpenWindowForZetoSendsRowsScaledToQuarterWithTheChecks) {
    ShareStore(share().Type, 0x41);
    ResetSenseBounds();
    // The block is 320 words, high byte first: 319 entries and a sum. An entry has the low row in
    // its high byte and the high row in its low byte, with the cube of k added modulo 65536.
    uint8_t block[640];
    BuildSenseBlock(false, block);
    uint32_t sum = 0;
    for (int i = 0; i < 319; ++i) {
        uint32_t k = 7 + i;
        uint32_t word = (block[2 * i] << 8) | block[2 * i + 1];
        // The unsigned subtraction may wrap, and the mask still leaves the right 16 bits. k
        // reaches 325, whose cube, 34328125, fits in 32 bits.
        uint32_t plain = (word - k * k * k) & 0xFFFF;
        // The sum covers the encoded words and takes in entries 311 and 312 before they are
        // skipped below as check values.
        sum += word;
        if (i == 311 || i == 312) continue;
        EXPECT_EQ(plain >> 8, 0u) << i;
        EXPECT_EQ(plain & 0xFF, 250u) << i;
    }
    EXPECT_EQ(((block[638] << 8) | block[639]), static_cast<int>(sum & 0xFFFF));
    // Entry 311 = S + a, entry 312 = S + entry 311 + b, S the low bytes of 0..310 mod 256.
    int sHigh = (311 * 250) & 0xFF;
    // S is 0xB6, so entry 311 is 0xB6 + 0x71 = 0x127, kept as 0x27, and entry 312 is 0xB6 + 0x27 +
    // 0x0F = 0xEC. The second check takes in the first, so 311 has to be made before 312.
    EXPECT_EQ(senseBounds.SenseRowHigh[311], (sHigh + 0x71) & 0xFF);
    EXPECT_EQ(senseBounds.SenseRowHigh[312], (sHigh + senseBounds.SenseRowHigh[311] + 0x0F) & 0xFF);
    // The low row is zero before the checks, so S is 0 and the constants remain: 0x3A, then 0x96.
    EXPECT_EQ(senseBounds.SenseRowLow[311], 0x3A);
    EXPECT_EQ(senseBounds.SenseRowLow[312], (0x3A + 0x5C) & 0xFF);
}

TEST_F(DeviceOpsTest, OversizedEntriesAreLimitedTo255BeforeEncoding) {
    for (int i = 0; i < kSenseColumns; ++i) {
        senseBounds.SenseRowLow[i] = 0;
        senseBounds.SenseRowHigh[i] = 3000;  // 750 after scaling by 4
    }
    uint8_t block[640];
    BuildSenseBlock(false, block);
    // The build writes the limited values back into senseBounds, so the bounds must be set afresh
    // before another build.
    EXPECT_EQ(senseBounds.SenseRowHigh[0], 255);
    uint32_t word = (block[0] << 8) | block[1];
    // With k = 7 the first word is 343 + 255 = 598, sent as 0x02 0x56.
    EXPECT_EQ((word - 7 * 7 * 7) & 0xFFFF, 255u);
}

TEST_F(DeviceOpsTest, SensingWindowUploadIsAccepted) {
    sim::FirmwareOptions options;
    options.runAtPowerUp = false;
    Connect(options);
    ResetSenseBounds();
    EXPECT_EQ(SBD0(), 1);
    EXPECT_EQ(Debug(), (std::vector<std::string>{"SBD0 ------- ", "To read 4: ", "11 11 11 11"}));
    // 'g', then the 640-byte block as soon as the ready answer is taken: 214 reports.
    std::vector<uint8_t> sent = SentBytes();
    ASSERT_EQ(sent.size(), 641u);
    EXPECT_EQ(sent[0], 'g');
    std::vector<std::string> out = HidOut();
    // Idle reports, with count 00, are left out. One report carries 'g'; 640 bytes at three a
    // report need 214 more.
    EXPECT_EQ(std::count_if(out.begin(), out.end(),
                            [](const std::string& r) { return r.substr(2, 2) != "00"; }),
              215);
    // At 15 ms a report the block takes about 3.2 s, so the first 2 s poll comes too early and the
    // second finds the verdict.
    EXPECT_EQ(Only("sleep"), (std::vector<std::string>{"sleep 77", "sleep 2000", "sleep 2000"}));
}

TEST_F(DeviceOpsTest, RefusedSensingWindowReturnsZero) {
    sim::FirmwareOptions options;
    options.garble = sim::kGarbleWindow;
    options.runAtPowerUp = false;  // callers hold the sensor first
    Connect(options);
    ResetSenseBounds();
    EXPECT_EQ(SBD0(), 0);
    EXPECT_EQ(Debug().back(), "11 11 11 10");
}

TEST_F(DeviceOpsTest, SensingWindowNotReadySendsNoBlock) {
    // Declared before the wire built on it, so that the wire is destroyed first.
    ScriptedSensor sensor;
    SensorWire wire(plat(), sensor, dialog_);
    sensor.onByte = [](ScriptedSensor& s, uint8_t byte) {
        if (byte == 'g') s.Reply({0xBA, 0x01, 0x40});
    };
    EXPECT_EQ(SBD0(), 0);
    // Leaves time for 33 ticks, so a block queued by mistake would show up in received.
    plat().SleepMs(500);
    EXPECT_EQ(sensor.received, std::vector<uint8_t>{'g'});
    EXPECT_EQ(Debug(), std::vector<std::string>{"SBD0 ------- "});
}

TEST_F(DeviceOpsTest, SilentVerdictShowsTheReadyAnswerWhereBytesAreMissing) {
    ScriptedSensor sensor;
    SensorWire wire(plat(), sensor, dialog_);
    sensor.onByte = [](ScriptedSensor& s, uint8_t byte) {
        // The size check ties the answer to the command itself, as the block that follows may also
        // contain a byte equal to 'g'.
        if (byte == 'g' && s.received.size() == 1) s.Reply({0xBB, 0x01, 0x40});
    };
    ResetSenseBounds();
    EXPECT_EQ(SBD0(), 0);
    EXPECT_EQ(Debug().back(), "bb  1 40  0");
    EXPECT_EQ(Only("sleep").size(), 11u);  // the ready poll and ten verdict polls of 2 s
}

TEST_F(DeviceOpsTest, SilentSensorDuringAnE4ReadEndsTheProcess) {
    sim::FirmwareOptions options;
    options.silent = true;
    // gtest runs the block in a child process, so the sensor is connected inside it and the
    // parent's fixture stays unconnected.
    EXPECT_EXIT(
        {
            Connect(options);
            uint8_t block[64];
            DownE4(block);
        },
        ::testing::ExitedWithCode(exit_code::kSilentSensor),
        TextInOrder(std::vector<std::string>{
            "debug Data reading error -- exit! \n",
            "\nDriverState=-1 hid-out=", " flush-bytes=600 polls=32 code=6\n"}));
}

}  // namespace
}  // namespace padlink::test
