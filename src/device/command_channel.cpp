// The command channel's buffers, their locks and the operations on them.
#include "device/command_channel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/firmware_constants.h"
#include "core/share_block.h"
#include "platform/platform.h"

namespace padlink {

std::atomic<int32_t> SendBuff_Pos{0};
std::atomic<int32_t> SendBuff_Len{0};
std::atomic<int32_t> Buff_Tail{0};
std::atomic<int32_t> Buff_Head{0};
std::atomic<int32_t> Buff_Count{0};
std::atomic<int32_t> IdleTicks{0};

namespace {

// Each lock is held only for one copy with its counter update, never across a sleep.
std::mutex gSendMutex;
uint8_t SendBuff[kSendBuffSize];
std::mutex gBuffMutex;
uint8_t Buff[kBuffSize];

std::atomic<bool> gChannelOwned{false};

// Reply polls before a wait gives up, and their length.
constexpr int kReplyPolls = 32;
constexpr uint32_t kReplyPollMs = 77;
// The flush needs 200 ticks (3 s); it gives up after twice that, so a fatal exit always happens.
constexpr uint32_t kFlushPollMs = 20;
constexpr int kFlushPolls = 300;

void ClearReplyLocked() {
    Buff_Head = 0;
    Buff_Tail = 0;
    Buff_Count = 0;
}

// Copies `n` unread bytes (n <= Buff_Count) and advances the head; caller holds gBuffMutex.
void ConsumeLocked(uint8_t* buf, int n) {
    std::memcpy(buf, Buff + Buff_Head.load(), static_cast<size_t>(n));
    Buff_Head += n;
    if ((Buff_Count -= n) == 0) ClearReplyLocked();
}

}  // namespace

int QueueCommand(const uint8_t* bytes, int n) {
    std::lock_guard<std::mutex> lock(gSendMutex);
    int pos = SendBuff_Pos.load();
    // A command never reaches past the buffer, whatever a caller asks for.
    n = std::clamp(n, 0, kSendBuffSize - pos);
    std::memcpy(SendBuff + pos, bytes, static_cast<size_t>(n));
    SendBuff_Len += n;
    return n;
}

void ResetChannel() {
    {
        std::lock_guard<std::mutex> lock(gBuffMutex);
        ClearReplyLocked();
    }
    std::lock_guard<std::mutex> lock(gSendMutex);
    SendBuff_Len = 0;
    SendBuff_Pos = 0;
}

int TakeReply(uint8_t* buf, int n) {
    std::lock_guard<std::mutex> lock(gBuffMutex);
    int count = Buff_Count.load();
    if (count < n) {
        std::memcpy(buf, Buff + Buff_Head.load(), static_cast<size_t>(std::max(count, 0)));
        ClearReplyLocked();
        return std::max(count, 0);
    }
    ConsumeLocked(buf, n);
    return n;
}

int WaitReply(int n, uint8_t* buf) {
    // Checked at entry and after each of the first 31 polls; the 32nd poll ends the wait.
    for (int poll = 0; poll < kReplyPolls; ++poll) {
        if (Buff_Count.load() >= n) {
            std::lock_guard<std::mutex> lock(gBuffMutex);
            // Checked again under the lock: a reset may have come in between.
            if (Buff_Count.load() >= n) {
                ConsumeLocked(buf, n);
                return n;
            }
        }
        Plat().SleepMs(kReplyPollMs);
    }
    Plat().DebugOut("Data reading error -- exit! ");
    ShareStore(lpShare->DriverState, Stopped);
    FlushSend();
    Plat().ExitProcess(0);
    std::abort();  // the backend's exit does not come back
}

void FlushSend() {
    {
        std::lock_guard<std::mutex> lock(gSendMutex);
        std::memset(SendBuff, fw::CmdFlush, kFlushBytes);
        SendBuff_Pos = 0;
        SendBuff_Len = kFlushBytes;
    }
    for (int poll = 0; poll < kFlushPolls && SendBuff_Len.load() > 0; ++poll) {
        Plat().SleepMs(kFlushPollMs);
    }
}

int NextSendChunk(uint8_t* out) {
    std::lock_guard<std::mutex> lock(gSendMutex);
    int len = SendBuff_Len.load();
    if (len <= 0) return 0;
    int pos = SendBuff_Pos.load();
    int n = std::min(len, 3);
    std::memcpy(out, SendBuff + pos, static_cast<size_t>(n));
    if (len >= 3) {
        SendBuff_Len = len - 3;
        SendBuff_Pos = pos + 3;
    } else {
        SendBuff_Len = 0;
        SendBuff_Pos = 0;
    }
    return n;
}

void ReplaceCommand(const uint8_t* bytes, int n) {
    std::lock_guard<std::mutex> lock(gSendMutex);
    n = std::clamp(n, 0, kSendBuffSize);
    std::memcpy(SendBuff, bytes, static_cast<size_t>(n));
    SendBuff_Len = n;
    SendBuff_Pos = 0;
}

uint8_t FirstSendByte() {
    std::lock_guard<std::mutex> lock(gSendMutex);
    return SendBuff[0];
}

void AppendReply(const uint8_t* bytes, int count) {
    count = std::clamp(count, 0, 6);  // a report carries at most six payload bytes
    {
        std::lock_guard<std::mutex> lock(gBuffMutex);
        int tail = Buff_Tail.load();
        if (tail <= kBuffTailLimit) {
            std::memcpy(Buff + tail, bytes, static_cast<size_t>(count));
            Buff_Tail = tail + count;
            Buff_Count += count;
            return;
        }
        ClearReplyLocked();
    }
    Plat().DebugOut("Buff_Tail>990!");
}

bool TryClaimChannel() {
    bool expected = false;
    return gChannelOwned.compare_exchange_strong(expected, true);
}

void ReleaseChannel() {
    gChannelOwned = false;
}

bool ChannelClaimed() {
    return gChannelOwned.load();
}

}  // namespace padlink
