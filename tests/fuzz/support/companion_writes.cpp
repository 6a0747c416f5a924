// The companion's writes into the shared block, at the moments an input gives.
#include "fuzz/support/companion_writes.h"

namespace padlink::fuzz {

namespace {

constexpr int32_t kValues[] = {0,  1,  2,    3,    4,   5,   7,         8,        9,
                               -1, 49, 0x21, 0x41, 255, 256, INT32_MAX, INT32_MIN};
constexpr int kValueCount = sizeof kValues / sizeof kValues[0];

// The fields the driver reads or writes, in the order an input names them; any other value
// names a byte anywhere in the block.
enum Field {
    kRefNx,
    kRefNy,
    kSideSpace,
    kCalibF,
    kHoldMode,
    kSignKMode,
    kType,
    kVer,
    kDriverState,
    kLinkState,
    kDeviceCode,
    kAnyByte,
    kFieldCount
};

int32_t* IntField(ShareBlock& block, int field) {
    switch (field) {
        case kRefNx:
            return &block.refNx;
        case kRefNy:
            return &block.refNy;
        case kSideSpace:
            return &block.sideSpace;
        case kCalibF:
            return &block.CalibF;
        case kHoldMode:
            return &block.HoldMode;
        case kSignKMode:
            return &block.SignKMode;
        case kType:
            return &block.Type;
        case kVer:
            return &block.Ver;
        case kDriverState:
            return &block.DriverState;
        case kLinkState:
            return &block.LinkState;
        default:
            return nullptr;
    }
}

}  // namespace

int32_t BlockValue(FuzzInput& in) {
    uint8_t choice = in.Byte();
    if (choice < kValueCount) return kValues[choice];
    return static_cast<int32_t>(in.U32());
}

void CompanionWrites::Read(FuzzInput& in) {
    uint64_t at = 0;
    while (!in.Empty()) {
        Write write{};
        at += in.U16();
        write.at = at;
        write.field = in.Below(kFieldCount);
        if (write.field == kAnyByte)
            write.offset = static_cast<uint16_t>(in.U16() % kShareBlockSize);
        write.value = BlockValue(in);
        writes_.push_back(write);
    }
}

void CompanionWrites::Apply(const Write& write, ShareBlock& block) {
    if (write.field == kDeviceCode) {
        ShareStore(block.DeviceCode, static_cast<uint8_t>(write.value));
    } else if (write.field == kAnyByte) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&block);
        ShareStore(bytes[write.offset], static_cast<uint8_t>(write.value));
    } else {
        ShareStore(*IntField(block, write.field), write.value);
    }
}

void CompanionWrites::Moment(ShareBlock& block, ShareBlock* shadow) {
    while (next_ < writes_.size() && writes_[next_].at <= now_) {
        Apply(writes_[next_], block);
        if (shadow != nullptr) Apply(writes_[next_], *shadow);
        ++next_;
    }
    ++now_;
}

}  // namespace padlink::fuzz
