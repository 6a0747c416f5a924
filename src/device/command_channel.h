// The command channel: the send buffer drained by the send timer and the reply buffer filled by
// the report dispatch, shared by the worker thread that talks to the sensor.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace padlink {

inline constexpr int kSendBuffSize = 1024;
inline constexpr int kBuffSize = 1024;
// An append is refused while the reply tail is above this.
inline constexpr int kBuffTailLimit = 990;
// Bytes of the flush that goes out before a fatal exit.
inline constexpr int kFlushBytes = 600;

// The send buffer, the reply buffer and the channel's owner.
struct CommandChannel {
    // Counters of the two buffers. They change only under their buffer's lock, together with the
    // bytes they count, and may be read at any time.
    std::atomic<int32_t> SendBuff_Pos{0};
    std::atomic<int32_t> SendBuff_Len{0};
    std::atomic<int32_t> Buff_Tail{0};
    std::atomic<int32_t> Buff_Head{0};
    std::atomic<int32_t> Buff_Count{0};
    // Send timer ticks that found nothing to send since the last empty report (timer thread only).
    std::atomic<int32_t> IdleTicks{0};

    // The bytes, touched only by the operations below. Each lock is held only for one copy with
    // its counter update, never across a sleep.
    std::mutex sendMutex;
    uint8_t SendBuff[kSendBuffSize] = {};
    std::mutex buffMutex;
    uint8_t Buff[kBuffSize] = {};

    // Set while a lease owns the channel (see ChannelLease).
    std::atomic<bool> owned{false};
    // Counts the channel's resets; a lease claimed before the last one no longer owns it.
    std::atomic<uint32_t> era{0};

    // Back to the channel at process start: both buffers empty and zeroed, nobody owning it.
    void Reset();
};
extern CommandChannel channel;

// Copies `n` command bytes into the send buffer at SendBuff_Pos; returns the number queued.
int QueueCommand(const uint8_t* bytes, int n);
// Drops every unread reply byte and every unsent command byte.
void ResetChannel();
// Copies up to `n` reply bytes without waiting; returns how many there were.
int TakeReply(uint8_t* buf, int n);
// Takes exactly `n` reply bytes, waiting up to 32 polls of 77 ms; a silent sensor ends the process.
int WaitReply(int n, uint8_t* buf);
// Sends 600 bytes 0x6F through the timer and waits (bounded) until they are gone.
void FlushSend();

// Timer side: takes the next one to three bytes of the pending command into `out`; returns their
// number, 0 when nothing is pending.
int NextSendChunk(uint8_t* out);
// Puts `n` bytes at the start of the send buffer in place of whatever is pending (the dialog's test
// handlers).
void ReplaceCommand(const uint8_t* bytes, int n);
// The first byte of the send buffer as it stands.
uint8_t FirstSendByte();

// Dispatch side: appends `count` reply bytes (at most 6). Above the tail limit the buffer is
// emptied instead, the bytes are lost and "Buff_Tail>990!" goes out.
void AppendReply(const uint8_t* bytes, int count);

// One worker at a time owns the channel: the start-up sequence, the calibration run or the check.
// Claiming it gives a lease that is handed to the worker and gives the channel back when it ends
// (its destructor or Release); a calibration request that finds the channel owned stays pending
// until it is given back.
class ChannelLease {
  public:
    ChannelLease() = default;
    ChannelLease(ChannelLease&& other) noexcept : held_(other.held_), era_(other.era_) {
        other.held_ = false;
    }
    ChannelLease& operator=(ChannelLease&& other) noexcept;
    ChannelLease(const ChannelLease&) = delete;
    ChannelLease& operator=(const ChannelLease&) = delete;
    ~ChannelLease() { Release(); }

    // True while this lease owns the channel.
    explicit operator bool() const { return held_; }
    // Gives the channel back now; nothing when this lease does not own it.
    void Release();

  private:
    friend ChannelLease TryClaimChannel();
    ChannelLease(bool held, uint32_t era) : held_(held), era_(era) {}
    bool held_ = false;
    uint32_t era_ = 0;  // the channel's era when claimed: a lease from before a Reset frees nothing
};

// A lease that owns the channel, or an empty one when another worker owns it.
ChannelLease TryClaimChannel();
bool ChannelClaimed();

}  // namespace padlink
