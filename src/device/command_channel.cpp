// The command channel's buffers, their locks and the operations on them.
#include "device/command_channel.h"

#include <algorithm>
#include <cstring>

#include "core/driver_end.h"
#include "core/firmware_constants.h"
#include "core/share_block.h"
#include "platform/platform.h"

namespace padlink {

CommandChannel channel;

namespace {

// Reply polls before a wait gives up, and their length.
constexpr int kReplyPolls = 32;
constexpr uint32_t kReplyPollMs = 77;
// The flush needs 200 ticks (3 s); it gives up after twice that, so a fatal exit always happens.
constexpr uint32_t kFlushPollMs = 20;
constexpr int kFlushPolls = 300;

void ClearReplyLocked() {
    channel.Buff_Head = 0;
    channel.Buff_Tail = 0;
    channel.Buff_Count = 0;
}

// Copies `n` unread bytes (n <= Buff_Count) and advances the head; caller holds buffMutex.
void ConsumeLocked(uint8_t* buf, int n) {
    std::memcpy(buf, channel.Buff + channel.Buff_Head.load(), static_cast<size_t>(n));
    channel.Buff_Head += n;
    if ((channel.Buff_Count -= n) == 0) ClearReplyLocked();
}

}  // namespace

void CommandChannel::Reset() {
    {
        std::lock_guard<std::mutex> lock(buffMutex);
        std::memset(Buff, 0, sizeof Buff);
        ClearReplyLocked();
    }
    {
        std::lock_guard<std::mutex> lock(sendMutex);
        std::memset(SendBuff, 0, sizeof SendBuff);
        SendBuff_Len = 0;
        SendBuff_Pos = 0;
    }
    IdleTicks = 0;
    ++era;
    owned = false;
}

int QueueCommand(const uint8_t* bytes, int n) {
    std::lock_guard<std::mutex> lock(channel.sendMutex);
    int pos = channel.SendBuff_Pos.load();
    // A command never reaches past the buffer, whatever a caller asks for.
    n = std::clamp(n, 0, kSendBuffSize - pos);
    std::memcpy(channel.SendBuff + pos, bytes, static_cast<size_t>(n));
    channel.SendBuff_Len += n;
    return n;
}

void ResetChannel() {
    {
        std::lock_guard<std::mutex> lock(channel.buffMutex);
        ClearReplyLocked();
    }
    std::lock_guard<std::mutex> lock(channel.sendMutex);
    channel.SendBuff_Len = 0;
    channel.SendBuff_Pos = 0;
}

int TakeReply(uint8_t* buf, int n) {
    std::lock_guard<std::mutex> lock(channel.buffMutex);
    int count = channel.Buff_Count.load();
    if (count < n) {
        std::memcpy(buf, channel.Buff + channel.Buff_Head.load(),
                    static_cast<size_t>(std::max(count, 0)));
        ClearReplyLocked();
        return std::max(count, 0);
    }
    ConsumeLocked(buf, n);
    return n;
}

int WaitReply(int n, uint8_t* buf) {
    // Checked at entry and after each of the first 31 polls; the 32nd poll ends the wait.
    for (int poll = 0; poll < kReplyPolls; ++poll) {
        if (channel.Buff_Count.load() >= n) {
            std::lock_guard<std::mutex> lock(channel.buffMutex);
            // Checked again under the lock: a reset may have come in between.
            if (channel.Buff_Count.load() >= n) {
                ConsumeLocked(buf, n);
                return n;
            }
        }
        Plat().SleepMs(kReplyPollMs);
    }
    Plat().DebugOut("Data reading error -- exit! ");
    EndDriver(EndReason::SilentSensor);
}

void FlushSend() {
    {
        std::lock_guard<std::mutex> lock(channel.sendMutex);
        std::memset(channel.SendBuff, fw::CmdFlush, kFlushBytes);
        channel.SendBuff_Pos = 0;
        channel.SendBuff_Len = kFlushBytes;
    }
    for (int poll = 0; poll < kFlushPolls && channel.SendBuff_Len.load() > 0; ++poll) {
        Plat().SleepMs(kFlushPollMs);
    }
}

int NextSendChunk(uint8_t* out) {
    std::lock_guard<std::mutex> lock(channel.sendMutex);
    int len = channel.SendBuff_Len.load();
    if (len <= 0) return 0;
    int pos = channel.SendBuff_Pos.load();
    int n = std::min(len, 3);
    std::memcpy(out, channel.SendBuff + pos, static_cast<size_t>(n));
    if (len >= 3) {
        channel.SendBuff_Len = len - 3;
        channel.SendBuff_Pos = pos + 3;
    } else {
        channel.SendBuff_Len = 0;
        channel.SendBuff_Pos = 0;
    }
    return n;
}

void ReplaceCommand(const uint8_t* bytes, int n) {
    std::lock_guard<std::mutex> lock(channel.sendMutex);
    n = std::clamp(n, 0, kSendBuffSize);
    std::memcpy(channel.SendBuff, bytes, static_cast<size_t>(n));
    channel.SendBuff_Len = n;
    channel.SendBuff_Pos = 0;
}

uint8_t FirstSendByte() {
    std::lock_guard<std::mutex> lock(channel.sendMutex);
    return channel.SendBuff[0];
}

void AppendReply(const uint8_t* bytes, int count) {
    count = std::clamp(count, 0, 6);  // a report carries at most six payload bytes
    {
        std::lock_guard<std::mutex> lock(channel.buffMutex);
        int tail = channel.Buff_Tail.load();
        if (tail <= kBuffTailLimit) {
            std::memcpy(channel.Buff + tail, bytes, static_cast<size_t>(count));
            channel.Buff_Tail = tail + count;
            channel.Buff_Count += count;
            return;
        }
        ClearReplyLocked();
    }
    Plat().DebugOut("Buff_Tail>990!");
}

ChannelLease& ChannelLease::operator=(ChannelLease&& other) noexcept {
    if (this != &other) {
        Release();
        held_ = other.held_;
        era_ = other.era_;
        other.held_ = false;
    }
    return *this;
}

void ChannelLease::Release() {
    if (!held_) return;
    held_ = false;
    if (channel.era.load() == era_) channel.owned = false;
}

ChannelLease TryClaimChannel() {
    bool expected = false;
    const uint32_t era = channel.era.load();
    return ChannelLease(channel.owned.compare_exchange_strong(expected, true), era);
}

bool ChannelClaimed() {
    return channel.owned.load();
}

}  // namespace padlink
