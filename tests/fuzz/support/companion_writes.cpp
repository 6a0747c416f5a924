// The companion's writes into the shared block, at the moments an input gives.
#include "fuzz/support/companion_writes.h"

namespace padlink::fuzz {

namespace {

// An input names a value by its index here: bytes 0 to 16 pick one of the 17 entries, and a higher
// byte announces four bytes of a raw value. Inserting or reordering entries changes the meaning of
// existing inputs.
constexpr int32_t kValues[] = {0,  1,  2,    3,    4,   5,   7,         8,        9,
                               -1, 49, 0x21, 0x41, 255, 256, INT32_MAX, INT32_MIN};
constexpr int kValueCount = sizeof kValues / sizeof kValues[0];

// Gives null for DeviceCode and AnyByte, which Apply handles before it gets here, since it
// dereferences the result unchecked. A new BlockField needs a case here or a branch in Apply.
int32_t* IntField(ShareBlock& block, BlockField field) {
    switch (field) {
        case BlockField::RefNx:
            return &block.refNx;
        case BlockField::RefNy:
            return &block.refNy;
        case BlockField::SideSpace:
            return &block.sideSpace;
        case BlockField::CalibF:
            return &block.CalibF;
        case BlockField::HoldMode:
            return &block.HoldMode;
        case BlockField::SignKMode:
            return &block.SignKMode;
        case BlockField::Type:
            return &block.Type;
        case BlockField::Ver:
            return &block.Ver;
        case BlockField::DriverState:
            return &block.DriverState;
        case BlockField::LinkState:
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

// The inverse of BlockValue, preferring the short form: 0x41 is entry 12 and becomes the single
// byte 0C, while 6 is not in the table and becomes FF 06 00 00 00.
std::string BlockValueBytes(int32_t value) {
    for (int i = 0; i < kValueCount; ++i) {
        if (kValues[i] == value) return std::string(1, static_cast<char>(i));
    }
    std::string bytes(1, static_cast<char>(0xFF));
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    return bytes;
}

// Read takes the field through Below, which uses one byte while Count is at most 256, so the plain
// enum value reads back unchanged. A gap of 5 and CalibF set to 1 give 05 00 03 01.
std::string CompanionWriteBytes(uint16_t gap, BlockField field, int32_t value, uint16_t offset) {
    std::string bytes;
    bytes += static_cast<char>(gap & 0xFF);
    bytes += static_cast<char>(gap >> 8);
    bytes += static_cast<char>(static_cast<int>(field));
    if (field == BlockField::AnyByte) {
        bytes += static_cast<char>(offset & 0xFF);
        bytes += static_cast<char>(offset >> 8);
    }
    return bytes + BlockValueBytes(value);
}

void CompanionWrites::Read(FuzzInput& in) {
    uint64_t at = 0;
    while (!in.Empty()) {
        Write write{};
        // Gaps add up to absolute moments, so the list is in time order by construction, and
        // Moment depends on that. An input that ends inside a write completes it with zeros.
        at += in.U16();
        write.at = at;
        write.field = static_cast<BlockField>(in.Below(static_cast<int>(BlockField::Count)));
        if (write.field == BlockField::AnyByte)
            write.offset = static_cast<uint16_t>(in.U16() % kShareBlockSize);
        write.value = BlockValue(in);
        writes_.push_back(write);
    }
}

// DeviceCode and AnyByte are one byte wide and keep the low byte of the value: 256 stores 0.
void CompanionWrites::Apply(const Write& write, ShareBlock& block) {
    if (write.field == BlockField::DeviceCode) {
        ShareStore(block.DeviceCode, static_cast<uint8_t>(write.value));
    } else if (write.field == BlockField::AnyByte) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&block);
        ShareStore(bytes[write.offset], static_cast<uint8_t>(write.value));
    } else {
        ShareStore(*IntField(block, write.field), write.value);
    }
}

void CompanionWrites::Moment(ShareBlock& block, ShareBlock* shadow) {
    // Tested before `now_` advances, so a write with gap 0 at the start is made on the first call.
    // Writes due at the same moment are all made in that call, in input order.
    while (next_ < writes_.size() && writes_[next_].at <= now_) {
        Apply(writes_[next_], block);
        if (shadow != nullptr) Apply(writes_[next_], *shadow);
        ++next_;
    }
    ++now_;
}

}  // namespace padlink::fuzz
