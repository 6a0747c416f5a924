// The shared status block "ScwMapFile": the driver's state for the companion, and its requests.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace padlink {

inline constexpr size_t kShareBlockSize = 16384;
inline constexpr const char* kShareBlockName = "ScwMapFile";

// Values of DriverState.
inline constexpr int32_t BlockReady = 1;
inline constexpr int32_t Connected = 2;
inline constexpr int32_t TypeChecked = 3;
inline constexpr int32_t Configured = 4;
inline constexpr int32_t Calibrating = 5;
inline constexpr int32_t Running = 9;
inline constexpr int32_t Stopped = -1;

// Fixed offsets that the companion relies on. Bytes not named here belong to the companion.
struct ShareBlock {
    uint8_t companion0[36];
    uint8_t EncBytes[5];  // 36
    uint8_t DeviceCode;   // 41
    uint8_t companion1[78];
    int32_t DriverState;  // 120
    uint8_t companion2[100];
    int32_t moveThr;  // 224
    int32_t Spare22;  // 228
    int32_t VInfo;    // 232
    uint8_t companion3[8];
    int32_t refNx;  // 244
    int32_t refNy;  // 248
    uint8_t companion4[4];
    int32_t CalibF;     // 256
    int32_t sideSpace;  // 260
    int32_t HoldMode;   // 264
    int32_t SignKMode;  // 268
    int32_t Type;       // 272
    int32_t Ver;        // 276
    uint8_t companion5[2076];
    int32_t LinkState;  // 2356
    uint8_t companion6[kShareBlockSize - 2360];
};

static_assert(sizeof(ShareBlock) == kShareBlockSize);
static_assert(offsetof(ShareBlock, EncBytes) == 36);
static_assert(offsetof(ShareBlock, DeviceCode) == 41);
static_assert(offsetof(ShareBlock, DriverState) == 120);
static_assert(offsetof(ShareBlock, moveThr) == 224);
static_assert(offsetof(ShareBlock, Spare22) == 228);
static_assert(offsetof(ShareBlock, VInfo) == 232);
static_assert(offsetof(ShareBlock, refNx) == 244);
static_assert(offsetof(ShareBlock, refNy) == 248);
static_assert(offsetof(ShareBlock, CalibF) == 256);
static_assert(offsetof(ShareBlock, sideSpace) == 260);
static_assert(offsetof(ShareBlock, HoldMode) == 264);
static_assert(offsetof(ShareBlock, SignKMode) == 268);
static_assert(offsetof(ShareBlock, Type) == 272);
static_assert(offsetof(ShareBlock, Ver) == 276);
static_assert(offsetof(ShareBlock, LinkState) == 2356);

// Process-wide: the one mapping all threads share, set by OpenOrCreateShareBlock until the end.
extern ShareBlock* lpShare;

// Every field is read and written whole by one atomic load or store: four driver threads and
// the companion process share the block without a lock.
template <typename T>
inline T ShareLoad(T& field) {
    return std::atomic_ref<T>(field).load(std::memory_order_relaxed);
}
template <typename T, typename V>
inline void ShareStore(T& field, V value) {
    std::atomic_ref<T>(field).store(static_cast<T>(value), std::memory_order_relaxed);
}
// The two ends of a request: the writer stores the request's own fields first, then its flag with
// release; the reader that sees the flag with acquire sees those fields as they were written.
template <typename T>
inline T ShareLoadAcquire(T& field) {
    return std::atomic_ref<T>(field).load(std::memory_order_acquire);
}
template <typename T, typename V>
inline void ShareStoreRelease(T& field, V value) {
    std::atomic_ref<T>(field).store(static_cast<T>(value), std::memory_order_release);
}

}  // namespace padlink
