// Fuzz target: padlinkctl's commands, their arguments and the driver's block they read. The
// block is this process's own section, held as a driver would hold it, or absent, or left by a
// driver that has gone; while a command follows the driver, the driver's side of the block
// changes at every nap, and Ctrl-C comes after a while.
//
// Input: a byte for the command and the block, a byte with the number of arguments, each
// argument (a length, then its bytes), then the driver's writes into the block (see
// CompanionWrites; the first ones are there before the command starts).
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/share_block.h"
#include "ctl/ctl_commands.h"
#include "ctl/ctl_context.h"
#include "fuzz/support/companion_writes.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/require.h"
#include "fuzz/support/scratch_dir.h"
#include "platform/linux/linux_platform.h"

namespace padlink::fuzz {
namespace {

// Naps after which Ctrl-C comes: a command that follows the driver ends there.
constexpr int kNapsBeforeStop = 60;
constexpr int kMaxArgs = 7;
constexpr size_t kMaxArgLength = 40;

enum class BlockState { Held, Absent, Gone };

// The Linux backend with the driver's section of this process and a clock of its own: a nap
// takes no time, moves the clock on and gives the driver a moment to write.
class CtlPlatform : public LinuxPlatform {
  public:
    CtlPlatform() : LinuxPlatform(LinuxOptions{}) {}

    // Made once per process: created, and opened a second time as the driver's own hold.
    ShareBlock* HeldBlock();

    void Begin(BlockState state, CompanionWrites* driver, ShareBlock* shadow,
               std::atomic<bool>* stop) {
        state_ = state;
        driver_ = driver;
        shadow_ = shadow;
        stop_ = stop;
        naps_ = 0;
    }
    ShareBlock* Block() { return state_ == BlockState::Held ? HeldBlock() : &goneBlock_; }

    void* OpenSectionSilently(const char*, size_t) override {
        return state_ == BlockState::Absent ? nullptr : Block();
    }
    void SleepMs(uint32_t ms) override {
        now_ += ms;
        if (driver_ != nullptr) driver_->Moment(*Block(), shadow_);
        if (++naps_ >= kNapsBeforeStop && stop_ != nullptr) *stop_ = true;
    }
    uint64_t NowMs() override { return now_; }

  private:
    std::string sectionName_;
    ShareBlock* held_ = nullptr;
    ShareBlock goneBlock_{};  // a block that no process holds any more
    BlockState state_ = BlockState::Held;
    CompanionWrites* driver_ = nullptr;
    ShareBlock* shadow_ = nullptr;
    std::atomic<bool>* stop_ = nullptr;
    int naps_ = 0;
    uint64_t now_ = 0;
};

ShareBlock* CtlPlatform::HeldBlock() {
    if (held_ != nullptr) return held_;
    sectionName_ = "padlink-fuzz-" + std::to_string(getpid());
    held_ = static_cast<ShareBlock*>(CreateSection(sectionName_.c_str(), kShareBlockSize));
    Require(held_ != nullptr && CreateSection(sectionName_.c_str(), kShareBlockSize) != nullptr,
            "no section for the driver's block");
    // The name goes at once: the mappings stay, and nothing is left behind in /dev/shm.
    shm_unlink(("/" + sectionName_).c_str());
    return held_;
}

// What the command may have written into the block: calibrate writes its request; nothing else
// writes at all, and neither does a calibrate that refused its arguments.
bool OnlyRequestWritten(const ShareBlock& block, ShareBlock shadow, bool requestAllowed) {
    if (requestAllowed) {
        shadow.refNx = block.refNx;
        shadow.refNy = block.refNy;
        shadow.sideSpace = block.sideSpace;
        shadow.CalibF = block.CalibF;
    }
    return std::memcmp(&block, &shadow, sizeof block) == 0;
}

int RunCommand(int which, const CtlContext& ctx, const CtlArgList& args) {
    switch (which) {
        case 0:
            return StatusCommand(ctx, args);
        case 1:
            return CalibrateCommand(ctx, args);
        case 2:
            return WatchCommand(ctx, args);
        default:
            return TargetsCommand(ctx, args);
    }
}

}  // namespace
}  // namespace padlink::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The targets command finds no display: it serves its socket and prints.
    unsetenv("DISPLAY");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace padlink;
    using namespace padlink::fuzz;
    static CtlPlatform plat;
    FuzzInput in(data, size);
    uint8_t choice = in.Byte();
    int which = choice & 3;
    BlockState state = static_cast<BlockState>(((choice >> 2) & 3) % 3);
    CtlArgList args;
    for (int n = in.Below(kMaxArgs + 1); n > 0; --n) args.push_back(in.Text(kMaxArgLength));

    CompanionWrites driver;
    driver.Read(in);
    auto shadow = std::make_unique<ShareBlock>();
    std::memset(shadow.get(), 0, sizeof *shadow);
    std::atomic<bool> stop{false};
    // The targets command waits for messages in real time: it is stopped from the start and
    // serves only its start (the socket's messages have a target of their own).
    if (which == 3) stop = true;
    plat.Begin(state, &driver, shadow.get(), &stop);
    ShareBlock* block = plat.Block();
    std::memset(block, 0, sizeof *block);
    driver.Moment(*block, shadow.get());

    std::ostringstream out;
    std::ostringstream err;
    CtlContext ctx(plat, out, err);
    ctx.stop = &stop;
    ctx.calWindowPath = ScratchDir() + "/SCWCAL_WINDOW";
    int code = RunCommand(which, ctx, args);

    Require(code >= kExitOk && code <= kExitWindowBusy, "a command ended with an unknown code");
    Require(OnlyRequestWritten(*block, *shadow, which == 1 && code != kExitUsage),
            "a command wrote into the driver's block what it must not");
    std::string json = out.str();
    if (which == 0 && code == kExitOk && json.rfind("{", 0) == 0) {
        Require(json.back() == '\n' && json.find('\n') == json.size() - 1 &&
                    json[json.size() - 2] == '}',
                "status --json is not one object on one line");
    }
    plat.Begin(BlockState::Absent, nullptr, nullptr, nullptr);
    return 0;
}
