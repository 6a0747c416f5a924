// The simulated firmware against the exact frames of the sensor's command set.
#include "sim/firmware.h"

#include <gtest/gtest.h>

#include <numeric>

#include "sim/position_frame.h"
#include "sim_test_util.h"

namespace padlink::test {
namespace {

using sim::Firmware;
using sim::FirmwareOptions;

// E4 checksum written from its definition.
void SealE4ByHand(std::vector<uint8_t>& b) {
    unsigned s = 0;
    // The pairs cover bytes 0 to 61 and leave out the two checksum bytes, so sealing a block again
    // gives the same result. A block of zeros sums to 61 * 3 * 5 = 915, or 0x0393, which puts 0x03
    // in byte 62 and 0x93 in byte 63.
    for (int i = 0; i <= 60; ++i) s += (b[i] + 3u) * (b[i + 1] + 5u);
    b[62] = static_cast<uint8_t>((s >> 8) & 0xFF);
    b[63] = static_cast<uint8_t>(s & 0xFF);
}

// Puts the command byte in front of its data, as the 'a' and 'v' uploads need; empty data gives
// the command alone.
std::vector<uint8_t> With(uint8_t command, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes(data.size() + 1);
    bytes[0] = command;
    std::copy(data.begin(), data.end(), bytes.begin() + 1);
    return bytes;
}

// Lights placed by the test.
struct FixedScene : sim::Scene {
    std::vector<sim::SensorLight> lights;
    std::vector<sim::FirmwareEvent> events;
    // Copies at most max lights and returns how many were copied. The list is not used up, so the
    // same lights appear in every frame until a test replaces them.
    int NextFrame(sim::SensorLight* out, int max) override {
        int n = 0;
        for (const auto& l : lights) {
            if (n < max) out[n++] = l;
        }
        return n;
    }
    void OnEvent(const sim::FirmwareEvent& e) override { events.push_back(e); }
};

class FirmwareTest : public ::testing::Test {
  protected:
    // A held sensor with its clock started, so that only replies come out.
    void Start(const FirmwareOptions& options = {}) {
        // The hold overrides what the caller asked for. Ask needs it, because TakeReplyBytes also
        // returns the bytes of running frames, which would mix with a reply.
        FirmwareOptions held = options;
        held.runAtPowerUp = false;
        fw_ = std::make_unique<Firmware>(held, &scene_);
        // The first AdvanceTo sets the starting time. Tests that move the clock further count from
        // 1000.
        fw_->AdvanceTo(1000);
    }
    // Does not move the clock, so it relies on the reply being ready as soon as the command has
    // been sent.
    std::vector<uint8_t> Ask(const std::vector<uint8_t>& command) {
        SendCommand(*fw_, command);
        return TakeReplyBytes(*fw_);
    }
    // Declared before fw_ and so destroyed after it, because the firmware holds a pointer to the
    // scene. Start replaces the firmware but keeps the lights and events gathered here.
    FixedScene scene_;
    std::unique_ptr<Firmware> fw_;
};

TEST_F(FirmwareTest, TypeQueryAnswersTypeVersionAndComplementsInOneReport) {
    struct Case {
        uint8_t type, version;
        std::vector<uint8_t> reply;
    };
    for (const Case& c :
         {Case{0x41, 0x02, {0x41, 0x02, 0xBE, 0xFD}}, Case{0x21, 0x05, {0x21, 0x05, 0xDE, 0xFA}}}) {
        Start({c.type, c.version});
        SendCommand(*fw_, {'T'});
        const auto reports = TakeReports(*fw_);
        ASSERT_EQ(reports.size(), 1u);
        // A report holds 0 in byte 0, its data from byte 1 and the number of data bytes in byte 7.
        // The last two data bytes are 255 minus the first two: 0x41 gives 0xBE and 0x02 gives
        // 0xFD.
        EXPECT_EQ(reports[0][0], 0);
        EXPECT_EQ(reports[0][7], 4);
        EXPECT_EQ(std::vector<uint8_t>(reports[0].begin() + 1, reports[0].begin() + 5), c.reply);
    }
}

TEST_F(FirmwareTest, RegisterWriteEchoesAndKeepsTheValueEvenWhenSplitOverReports) {
    Start();
    // 'c' 0x01 0x00 0xC8 leaves the driver as count 3 then count 1.
    EXPECT_EQ(Ask({'c', 0x01, 0x00, 0xC8}), (std::vector<uint8_t>{0x01, 0x00, 0xC8}));
    EXPECT_EQ(fw_->Register(0x01), 200);
    // An empty report between the two halves changes nothing.
    SendCommand(*fw_, {'c', 0x35, 0x00});
    // Byte 7, the count, is 0 here, so the report carries no data although it is nine bytes long.
    const uint8_t empty[9] = {};
    fw_->HostWrite(empty);
    // The lone 0x13 is taken as the missing last byte of the write, not as a command, and only
    // then does the echo of all three bytes come.
    EXPECT_EQ(Ask({0x13}), (std::vector<uint8_t>{0x35, 0x00, 0x13}));
    EXPECT_EQ(fw_->Register(0x35), 0x13);
}

TEST_F(FirmwareTest, MiraCamPairRaisesAndRestoresWithoutReply) {
    Start({0x21, 1});
    EXPECT_TRUE(Ask({'8', 1}).empty());
    EXPECT_TRUE(fw_->MiraRaised());
    EXPECT_TRUE(Ask({'8', 0}).empty());
    EXPECT_FALSE(fw_->MiraRaised());
    // The next command is read as a command again.
    EXPECT_EQ(Ask({'T'}).size(), 4u);
}

TEST_F(FirmwareTest, E4ReadGivesTheStoredBlockWithAValidChecksum) {
    Start();
    const auto block = Ask({'e'});
    ASSERT_EQ(block.size(), 64u);
    // Sealing a copy changes nothing only if bytes 62 and 63 already held the right checksum.
    std::vector<uint8_t> resealed = block;
    SealE4ByHand(resealed);
    EXPECT_EQ(resealed, block);
    EXPECT_EQ(block[10], 0xFF);  // zero trims on the driver's side
}

TEST_F(FirmwareTest, E4WriteStoresOnlyABlockWhoseChecksumHolds) {
    Start();
    std::vector<uint8_t> block = Ask({'e'});
    block[10] = 0xFB;
    block[11] = 0x00;
    block[12] = 0x01;
    std::vector<uint8_t> bad = block;  // old checksum: no longer holds
    EXPECT_EQ(Ask(With('a', bad)), std::vector<uint8_t>{sim::kReplyRefused});
    // The refusal must also leave the stored block alone, so byte 10 still reads 0xFF and not the
    // 0xFB that was sent.
    EXPECT_EQ(Ask({'e'})[10], 0xFF);

    SealE4ByHand(block);
    EXPECT_EQ(Ask(With('a', block)), std::vector<uint8_t>{sim::kReplyStored});
    EXPECT_EQ(Ask({'e'}), block);
}

TEST_F(FirmwareTest, NewDeviceRecordIsAllFill) {
    Start();
    // By the rule of the upload test below, this fill is not a valid record: 255 bytes of 0x6F sum
    // to 0x91 mod 256, which calls for 0xF4 in the last byte.
    EXPECT_EQ(Ask({'d'}), std::vector<uint8_t>(256, 0x6F));
}

TEST_F(FirmwareTest, RecordUploadIsConfirmedOnlyWithItsChecksum) {
    Start();
    std::vector<uint8_t> record(256, 0x6F);
    record[0] = 3;
    record[1] = 5;
    record[2] = 13;
    // Bytes 0..254 summing to 0x9D mod 256 carry 0x00.
    const unsigned sum = std::accumulate(record.begin(), record.begin() + 255, 0u);
    // Byte 3 takes up the difference. The sum before this line is 27993, or 0x59 mod 256, so 0x44
    // is added and 0x6F becomes 0xB3.
    record[3] = static_cast<uint8_t>(record[3] + (0x9D - sum % 256));
    ASSERT_EQ(std::accumulate(record.begin(), record.begin() + 255, 0u) % 256, 0x9Du);
    // The last byte is the sum of the others plus 0x63, mod 256: 0x9D + 0x63 = 0x100, which leaves
    // 0x00.
    record[255] = 0x00;

    std::vector<uint8_t> bad = record;
    bad[255] = 0x01;
    const auto refused = Ask(With('v', bad));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0], 0x33);
    EXPECT_EQ(Ask({'d'}), std::vector<uint8_t>(256, 0x6F));

    EXPECT_EQ(Ask(With('v', record)), std::vector<uint8_t>{0x33});
    EXPECT_EQ(Ask({'d'}), record);
    EXPECT_EQ(fw_->FlashContents().record[0], 3);
}

TEST_F(FirmwareTest, SensingWindowIsAcceptedWhenKeysChecksAndSumHold) {
    Start();
    // The 'g' has to come first: after its answer the firmware takes the bytes that follow as the
    // window block, which has no command byte of its own.
    EXPECT_EQ(Ask({'g'}), (std::vector<uint8_t>{0xBB, 0x01, 0x40}));
    EXPECT_EQ(Ask(OpenWindowBlock(250)), (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11}));
    ASSERT_FALSE(scene_.events.empty());
    EXPECT_EQ(scene_.events.back().kind, sim::FirmwareEvent::WindowAccepted);
    EXPECT_EQ(scene_.events.back().value, 1);  // fully open
}

TEST_F(FirmwareTest, BadSensingWindowBlocksAreRefusedAndTheWindowKept) {
    std::array<int, 320> low{};
    std::array<int, 320> high{};
    high.fill(100);
    const auto good = WindowBlock(low, high);
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    std::vector<Case> cases;
    auto sumBroken = good;
    // Changes only the stored sum, whose low byte is the last of the block, so that the words
    // themselves stay valid.
    sumBroken[639] ^= 1;
    cases.push_back({"sum", sumBroken});
    // A word changed with the sum made to match: the check entries no longer hold.
    auto wordBroken = good;
    // Byte 11 is the low byte of a word, so raising it by one raises the sum by one. If byte 639
    // wraps to 0, the carry goes into byte 638.
    wordBroken[11] = static_cast<uint8_t>(wordBroken[11] + 1);
    wordBroken[639] = static_cast<uint8_t>(wordBroken[639] + 1);
    if (wordBroken[639] == 0) wordBroken[638]++;
    cases.push_back({"check entries", wordBroken});
    // Keys starting one too late: every word is off.
    auto keysWrong = good;
    unsigned sum = 0;
    for (int i = 0; i < 319; ++i) {
        unsigned w = (keysWrong[2 * i] << 8 | keysWrong[2 * i + 1]);
        const unsigned k = 7 + i, k1 = 8 + i;
        // Word i carries the cube of 7 + i as its key. Taking that off and adding the cube of 8 +
        // i shifts the keys by one: word 0 loses 343 and gains 512. Unsigned wrapping does no
        // harm, as only the low 16 bits are kept.
        w = (w - k * k * k + k1 * k1 * k1) & 0xFFFF;
        keysWrong[2 * i] = static_cast<uint8_t>(w >> 8);
        keysWrong[2 * i + 1] = static_cast<uint8_t>(w);
        sum += w;
    }
    // The sum is written anew over the 319 changed words, so a wrong sum cannot be the reason for
    // the refusal.
    keysWrong[638] = static_cast<uint8_t>(sum >> 8);
    keysWrong[639] = static_cast<uint8_t>(sum);
    cases.push_back({"keys", keysWrong});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new firmware for each case, so that the window compared below is the one it starts
        // with and not one left by an earlier block.
        Start();
        const auto before = fw_->Window().highRow;
        ASSERT_EQ(Ask({'g'})[0], 0xBB);
        const auto verdict = Ask(c.block);
        ASSERT_EQ(verdict.size(), 4u);
        EXPECT_NE(verdict, (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11}));
        EXPECT_EQ(fw_->Window().highRow, before);
        // The firmware reads commands again afterwards.
        EXPECT_EQ(Ask({'T'}).size(), 4u);
    }
}

TEST_F(FirmwareTest, AcceptedWindowHidesLightsOutsideIt) {
    struct Case {
        uint8_t type;
        int scale;
    };
    for (const Case& c : {Case{0x41, 4}, Case{0x21, 3}}) {
        SCOPED_TRACE(c.type);
        Start({c.type, 1});
        // Columns 50..150 (v 100..301) see rows 100..400; every other column is empty.
        std::array<int, 320> low{};
        std::array<int, 320> high{};
        // A low row of 250 above a high row of 0 leaves no row inside, which is how a column is
        // made empty.
        low.fill(250);
        for (int col = 50; col <= 150; ++col) {
            // Window rows are coarser than u by the scale of the type: 100 to 400 becomes 25 to
            // 100 at scale 4, and 33 to 133 at scale 3.
            low[col] = 100 / c.scale;
            high[col] = 400 / c.scale;
        }
        ASSERT_EQ(Ask({'g'})[0], 0xBB);
        ASSERT_EQ(Ask(WindowBlock(low, high))[3], 0x11);
        struct Light {
            double u, v;
            bool seen;
        };
        uint64_t now = 1000;
        // The lights outside miss by one side each: v 90 and 310 fall in columns 45 and 155, and u
        // 90 and 420 lie below and above the rows. The last light sits just inside a corner, in
        // column 50.
        for (const Light& l :
             {Light{200, 200, true}, Light{200, 90, false}, Light{200, 310, false},
              Light{90, 200, false}, Light{420, 200, false}, Light{101, 101, true}}) {
            scene_.lights = {{l.u, l.v, 200}};
            SendCommand(*fw_, {'r'});
            // Ten milliseconds between 'r' and 'p' let exactly one frame out. The time carries on
            // from light to light, since the firmware's clock is not restarted within a type.
            fw_->AdvanceTo(now += 10);
            SendCommand(*fw_, {'p'});
            const auto reports = TakeReports(*fw_);
            // A frame with a light takes two reports and begins with 0xFE; a frame without one is
            // a single report.
            ASSERT_EQ(reports.size(), l.seen ? 2u : 1u);
            EXPECT_EQ(reports[0][1] == 0xFE, l.seen) << l.u << "," << l.v;
        }
    }
}

TEST_F(FirmwareTest, RunsWithAFrameEvery10MsAndHoldsSilently) {
    Start();
    fw_->AdvanceTo(1100);
    EXPECT_TRUE(TakeReports(*fw_).empty());  // held
    SendCommand(*fw_, {'r'});
    fw_->AdvanceTo(1200);
    const auto frames = TakeReports(*fw_);
    // Frames are due every 10 ms from the 'r' at 1100, so 1200 brings the tenth. The time spent
    // held before it adds none.
    ASSERT_EQ(frames.size(), 10u);
    for (const auto& f : frames) {
        EXPECT_EQ(f[7], 1);
        EXPECT_EQ(f[1], 0xFF);
    }
    SendCommand(*fw_, {'p'});
    fw_->AdvanceTo(1500);
    EXPECT_TRUE(TakeReports(*fw_).empty());
    // Replies still come while held.
    EXPECT_EQ(Ask({'T'}).size(), 4u);
}

TEST_F(FirmwareTest, FlushBytesAndUnknownBytesAreIgnored) {
    Start();
    EXPECT_TRUE(Ask(std::vector<uint8_t>(600, 'o')).empty());
    EXPECT_EQ(Ask({'T'}).size(), 4u);
}

TEST_F(FirmwareTest, LightHandlingIsReported) {
    Start();
    EXPECT_TRUE(Ask({'B'}).empty());
    ASSERT_FALSE(scene_.events.empty());
    EXPECT_EQ(scene_.events.back().kind, sim::FirmwareEvent::LightHandling);
}

TEST_F(FirmwareTest, StalledBlockIsAbandoned) {
    Start();
    SendCommand(*fw_, {'v', 1, 2, 3, 4, 5, 6, 7, 8});
    fw_->AdvanceTo(1000 + sim::kBlockStallMs + 10);
    // A 'v' block needs 256 data bytes and only eight came. Were it still open, the 'T' would be
    // swallowed as the ninth and get no answer.
    EXPECT_EQ(Ask({'T'}).size(), 4u);
}

TEST_F(FirmwareTest, ReconnectDropsAHalfReceivedCommandAndPendingReports) {
    Start();
    SendCommand(*fw_, {'T'});
    // Leaves a write that still lacks two bytes, while the four reply bytes of the 'T' before it
    // are waiting unread. Reconnect has to clear both.
    SendCommand(*fw_, {'c', 0x01});
    fw_->Reconnect();
    EXPECT_EQ(fw_->PendingReports(), 0u);
    EXPECT_EQ(Ask({'T'}).size(), 4u);
}

TEST_F(FirmwareTest, ReconnectLeavesNoBacklogOfFramesFromTheTimeWithoutAHost) {
    Firmware fw;
    fw.AdvanceTo(0);
    fw.AdvanceTo(100);
    fw.Reconnect();
    // The first AdvanceTo after Reconnect only sets the time again. Counted from 100, this jump
    // would queue 5990 frames.
    fw.AdvanceTo(60000);
    EXPECT_EQ(fw.PendingReports(), 0u);
    fw.AdvanceTo(60100);
    EXPECT_EQ(fw.PendingReports(), 10u);
}

TEST_F(FirmwareTest, SilentFirmwareAnswersNothingAndSendsNoFrames) {
    FirmwareOptions options;
    options.silent = true;
    Start(options);
    SendCommand(*fw_, {'T'});
    SendCommand(*fw_, {'r'});
    fw_->AdvanceTo(2000);
    EXPECT_TRUE(TakeReports(*fw_).empty());
}

TEST_F(FirmwareTest, GarblingFirmwareGetsEachChosenAnswerWrong) {
    FirmwareOptions options;
    options.garble = sim::kGarbleAll;
    Start(options);
    const auto type = Ask({'T'});
    ASSERT_EQ(type.size(), 4u);
    // In a right answer the type and its complement add up to 255, as 0x41 and 0xBE do.
    EXPECT_NE(type[0] + type[2], 255);

    std::vector<uint8_t> record(256, 0);
    // With 255 zero bytes the right checksum is 0x63, so the record is valid and the missing 0x33
    // comes from the garbling alone.
    record[255] = 0x63;
    EXPECT_NE(Ask(With('v', record)), std::vector<uint8_t>{0x33});
    const auto stored = Ask({'d'});
    // Starting the sum at 0x63 gives the checksum that the last byte of a sound record would hold.
    unsigned sum = std::accumulate(stored.begin(), stored.begin() + 255, 0x63u);
    EXPECT_NE(stored[255], sum % 256);

    ASSERT_EQ(Ask({'g'})[0], 0xBB);
    EXPECT_NE(Ask(OpenWindowBlock(250)), (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11}));
}

TEST_F(FirmwareTest, DroppedFramesAreMissing) {
    FirmwareOptions options;
    options.dropEvery = 2;
    Start(options);
    SendCommand(*fw_, {'r'});
    fw_->AdvanceTo(1200);
    // From 1000 to 1200 twenty frames are due, and every second one is dropped.
    EXPECT_EQ(TakeReports(*fw_).size(), 10u);
}

TEST_F(FirmwareTest, RunningAtPowerUpStreamsNoLightFrames) {
    Firmware fw;
    fw.AdvanceTo(0);
    fw.AdvanceTo(500);
    // A frame without lights carries the single byte 0xFF, so 500 ms give fifty of them.
    EXPECT_EQ(TakeReplyBytes(fw), std::vector<uint8_t>(50, 0xFF));
}

}  // namespace
}  // namespace padlink::test
