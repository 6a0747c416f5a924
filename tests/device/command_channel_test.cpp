// The command channel: send pacing, idle reports, reply taking and waiting, flush, failures.
#include "device/command_channel.h"

#include <gtest/gtest.h>

#include "core/share_block.h"
#include "platform/exit_codes.h"
#include "support/driver_fixture.h"
#include "support/sensor_wire.h"
#include "support/text_in_order.h"

namespace padlink::test {
namespace {

// Drives the command channel in simulated time and checks both directions. QueueCommand fills the
// send buffer, which a 15 ms timer empties by up to three bytes a report; Feed passes input
// reports to the dialog, which adds their bytes to the receive buffer that TakeReply and WaitReply
// empty. Both buffers live in the shared `channel`, whose positions and counts the tests read
// directly. A SensorWire must exist for reports to leave, and the last tests cover the lease that
// gives one worker the channel.
class CommandChannelTest : public DriverTest {
  protected:
    void Feed(std::vector<uint8_t> payload) {
        std::vector<uint8_t> report = InputReport(std::move(payload));
        dialog_.OnSensorReport(report.data());
    }
    // Keeps the time in front of each line, so that a test can check the tick on which a report
    // left.
    std::vector<std::string> TimedHidOut() {
        std::vector<std::string> out;
        for (const std::string& line : plat().Lines()) {
            if (line.find(" hid-out ") != std::string::npos) out.push_back(line);
        }
        return out;
    }
    ScriptedSensor sensor_;
};

TEST_F(CommandChannelTest, FourByteCommandLeavesInTwoTicksKeepingOldBytesBehindTheCount) {
    SensorWire wire(plat(), sensor_, dialog_);
    const uint8_t frame[4] = {'c', 0x01, 0x00, 0xC8};
    EXPECT_EQ(QueueCommand(frame, 4), 4);
    plat().SleepMs(30);
    // After the leading 00 comes the count, then the data. The first report carries 63 01 00; the
    // second counts 1 and carries c8, and the 01 00 behind it is left over from the first.
    EXPECT_EQ(TimedHidOut(), (std::vector<std::string>{"15 hid-out 000363010000000000",
                                                       "30 hid-out 0001c8010000000000"}));
    EXPECT_EQ(channel.SendBuff_Pos.load(), 0);
    EXPECT_EQ(channel.SendBuff_Len.load(), 0);
    EXPECT_EQ(sensor_.received, (std::vector<uint8_t>{'c', 0x01, 0x00, 0xC8}));
}

TEST_F(CommandChannelTest, EmptyReportFollowsEveryEleventhIdleTickCommandsOrNot) {
    SensorWire wire(plat(), sensor_, dialog_);
    // 165 ms is 11 ticks of 15 ms, so exactly one empty report is due.
    plat().SleepMs(165);
    EXPECT_EQ(TimedHidOut(), std::vector<std::string>{"165 hid-out 000000000000000000"});

    // Five idle ticks, a command, then the empty report comes six idle ticks later.
    plat().ClearEvents();
    plat().SleepMs(75);
    const uint8_t hold = 'p';
    QueueCommand(&hold, 1);
    plat().SleepMs(120);
    // Ticks 180 to 240 are the five idle ones, the command leaves at 255, and six more idle ticks
    // end at 345. The command's tick neither counts nor restarts the count. The empty report still
    // shows the old 70 behind its count of 0.
    EXPECT_EQ(TimedHidOut(), (std::vector<std::string>{"255 hid-out 000170000000000000",
                                                       "345 hid-out 000070000000000000"}));
}

TEST_F(CommandChannelTest, TakeReplyCopiesWhatIsThereAndEmptiesOnShortage) {
    Feed({1, 2, 3, 4, 5});
    uint8_t buf[3] = {9, 9, 9};
    EXPECT_EQ(TakeReply(buf, 3), 3);
    EXPECT_EQ(channel.Buff_Count.load(), 2);
    EXPECT_EQ(channel.Buff_Head.load(), 3);

    buf[2] = 9;
    // Two of the five bytes are left, so a request for three returns two without waiting.
    EXPECT_EQ(TakeReply(buf, 3), 2);
    EXPECT_EQ(buf[0], 4);
    EXPECT_EQ(buf[1], 5);
    EXPECT_EQ(buf[2], 9);  // beyond the copied bytes the buffer keeps what it held
    EXPECT_EQ(channel.Buff_Count.load(), 0);
    EXPECT_EQ(channel.Buff_Head.load(), 0);
    EXPECT_EQ(channel.Buff_Tail.load(), 0);
}

TEST_F(CommandChannelTest, TakingTheLastByteRewindsTheBuffer) {
    Feed({1, 2, 3, 4});
    uint8_t buf[4];
    EXPECT_EQ(TakeReply(buf, 4), 4);
    // Head would otherwise stand at 4. Going back to 0 whenever the buffer runs empty keeps its
    // whole length free for new replies.
    EXPECT_EQ(channel.Buff_Head.load(), 0);
    EXPECT_EQ(channel.Buff_Tail.load(), 0);
}

TEST_F(CommandChannelTest, WaitReplyWithEnoughBytesReturnsWithoutSleeping) {
    Feed({0x41, 0x02, 0xBE, 0xFD, 0x77});
    uint8_t buf[4] = {};
    EXPECT_EQ(WaitReply(4, buf), 4);
    EXPECT_EQ(buf[3], 0xFD);
    // The fifth byte stays in the buffer for the next taker.
    EXPECT_EQ(channel.Buff_Count.load(), 1);
    EXPECT_TRUE(Only("sleep").empty());
}

TEST_F(CommandChannelTest, WaitReplyPollsEvery77MsUntilTheReplyIsThere) {
    SensorWire wire(plat(), sensor_, dialog_);
    // The reply comes about 400 ms after the command left.
    sensor_.onByte = [](ScriptedSensor& s, uint8_t) { s.Reply({}); };
    const uint8_t type = 'T';
    QueueCommand(&type, 1);
    plat().AddTimeHook([this](uint64_t now) {
        if (now == 400) sensor_.Reply({0x41, 0x02, 0xBE, 0xFD});
    });
    uint8_t buf[4] = {};
    EXPECT_EQ(WaitReply(4, buf), 4);
    // Polls fall at 77, 154, 231, 308, 385 and 462 ms, so the sixth is the first one after the
    // reply at 400.
    EXPECT_EQ(Only("sleep"), std::vector<std::string>(6, "sleep 77"));
    EXPECT_EQ(buf[0], 0x41);
}

TEST_F(CommandChannelTest, SilentSensorEndsTheProcessAfter32PollsWithTheFlush) {
    // The process really exits, so the wire is built inside the statement, which runs in a child
    // process. 32 polls of 77 ms make the 2464 in the message, and the 600 bytes are the flush
    // sent before the exit.
    EXPECT_EXIT(
        {
            SensorWire wire(plat(), sensor_, dialog_);
            uint8_t buf[4];
            WaitReply(4, buf);
        },
        ::testing::ExitedWithCode(exit_code::kSilentSensor),
        TextInOrder(std::vector<std::string>{
            "2464 debug Data reading error -- exit! \n",
            "exit 6\nDriverState=-1 hid-out=", " flush-bytes=600 polls=32 code=6\n",
            "notice error: the sensor stopped answering; unplug it and plug it in again"}));
}

TEST_F(CommandChannelTest, FlushSendsSixHundredBytesInTwoHundredReports) {
    SensorWire wire(plat(), sensor_, dialog_);
    FlushSend();
    std::vector<std::string> out = HidOut();
    ASSERT_EQ(out.size(), 200u);
    for (const std::string& report : out) EXPECT_EQ(report, "00036f6f6f00000000");
    // 200 reports at 15 ms each; FlushSend returns only when all have left.
    EXPECT_EQ(plat().NowMs(), 3000u);
}

TEST_F(CommandChannelTest, FlushGivesUpWhenTheTimerDoesNotRun) {
    SensorWire wire(plat(), sensor_, dialog_);
    plat().StopSendTimer();
    FlushSend();
    // Twice the 3000 ms that a working flush takes. The bytes stay queued, as the next check
    // shows.
    EXPECT_EQ(plat().NowMs(), 6000u);
    EXPECT_EQ(channel.SendBuff_Len.load(), 600);
}

TEST_F(CommandChannelTest, FailedWriteStopsSendingForGood) {
    SensorWire wire(plat(), sensor_, dialog_);
    wire.FailWrites();
    const uint8_t frame[4] = {'c', 0x35, 0x00, 0x18};
    QueueCommand(frame, 4);
    plat().SleepMs(500);
    // 500 ms covers 33 ticks, yet only the first one tries to write.
    EXPECT_EQ(wire.Writes(), 1);
    EXPECT_TRUE(dialog_.WriteFailed.load());
    EXPECT_EQ(Only("debug"), std::vector<std::string>{"debug USB write error!"});
    // The failed report had already taken three of the four bytes off the count.
    EXPECT_EQ(channel.SendBuff_Len.load(), 1);  // the rest of the command is never sent
}

TEST_F(CommandChannelTest, AppendAtTail990StillFitsAt991TheBufferIsEmptied) {
    // 165 reports of 6 bytes bring the tail to exactly 990, the last position from which an append
    // is accepted.
    for (int i = 0; i < 165; ++i) Feed({1, 2, 3, 4, 5, 6});
    ASSERT_EQ(channel.Buff_Tail.load(), 990);
    Feed({7});
    EXPECT_EQ(channel.Buff_Tail.load(), 991);
    EXPECT_EQ(channel.Buff_Count.load(), 991);
    EXPECT_TRUE(Only("debug").empty());

    // With the tail at 991 everything is dropped: the 991 bytes waiting and also the new 8 and 9.
    // The channel works on from an empty buffer, so the 10 fed next is the first byte read.
    Feed({8, 9});
    EXPECT_EQ(channel.Buff_Tail.load(), 0);
    EXPECT_EQ(channel.Buff_Count.load(), 0);
    EXPECT_EQ(Only("debug"), std::vector<std::string>{"debug Buff_Tail>990!"});
    Feed({10});
    uint8_t b = 0;
    EXPECT_EQ(TakeReply(&b, 1), 1);
    EXPECT_EQ(b, 10);
}

TEST_F(CommandChannelTest, OneWorkerAtATimeOwnsTheChannel) {
    ChannelLease first = TryClaimChannel();
    EXPECT_TRUE(first);
    EXPECT_TRUE(ChannelClaimed());
    // A refused claim returns an empty lease, whose end must leave the first claim alone.
    EXPECT_FALSE(TryClaimChannel());
    first.Release();
    // This lease is a temporary and gives the channel back at the end of the statement.
    EXPECT_TRUE(TryClaimChannel());
}

// The lease gives the channel back however it goes: dropped, moved on and dropped there, or
// replaced; a lease from before a reset of the channel no longer frees it.
TEST_F(CommandChannelTest, LeaseGivesTheChannelBackWhenItEnds) {
    {
        ChannelLease lease = TryClaimChannel();
        ASSERT_TRUE(lease);
    }
    EXPECT_FALSE(ChannelClaimed());

    ChannelLease first = TryClaimChannel();
    ChannelLease moved = std::move(first);
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved-from lease owns nothing
    // Does nothing, since the claim now belongs to `moved`.
    first.Release();
    EXPECT_TRUE(ChannelClaimed());
    // Assigning over a lease first gives back the claim it held.
    moved = ChannelLease();
    EXPECT_FALSE(ChannelClaimed());

    ChannelLease stale = TryClaimChannel();
    channel.Reset();
    // The reset freed the channel although `stale` still exists, so this claim succeeds. Had
    // Release looked only at whether the channel is claimed, the old lease would now free the new
    // owner's claim.
    ChannelLease fresh = TryClaimChannel();
    ASSERT_TRUE(fresh);
    stale.Release();
    EXPECT_TRUE(ChannelClaimed());
}

}  // namespace
}  // namespace padlink::test
