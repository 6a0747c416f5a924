// Seeds of padlinkctl's targets: its commands against the driver's block, and the calibration
// window's socket.
#include "companion/companion_socket.h"
#include "fuzz/seeds/seed_bytes.h"
#include "fuzz/seeds/seeds.h"
#include "fuzz/support/companion_writes.h"

namespace padlink::fuzz {

namespace {

// Ctl puts the command into bits 0 and 1 and the block state into the bits above, so a fifth
// command would run into the block. The order of both lists is part of the seed format.
enum Command { kStatus, kCalibrate, kWatch, kTargets };
enum Block { kHeld, kAbsent, kGone };

// A running driver with a calibrated Zeto sensor.
std::string RunningDriver() {
    // The first argument is the delay before a write, counted from the write before it. Zeros fill
    // the block at once.
    return CompanionWriteBytes(0, BlockField::DriverState, 9) +
           CompanionWriteBytes(0, BlockField::LinkState, 1) +
           CompanionWriteBytes(0, BlockField::Type, 0x41) +
           CompanionWriteBytes(0, BlockField::Ver, 2) +
           CompanionWriteBytes(0, BlockField::DeviceCode, 0x5A) +
           CompanionWriteBytes(0, BlockField::RefNx, 4) +
           CompanionWriteBytes(0, BlockField::RefNy, 3) +
           CompanionWriteBytes(0, BlockField::SideSpace, 5);
}

std::string Ctl(Command command, Block block, const std::vector<std::string>& args,
                const std::string& writes = RunningDriver()) {
    SeedBytes seed;
    // A watch on a driver that is gone gives 2 | 2 << 2 = 10. The number of arguments follows,
    // then the arguments, and the timed writes take up the rest of the input.
    seed.Byte(static_cast<uint8_t>(command | (block << 2)));
    seed.Byte(static_cast<uint8_t>(args.size()));
    for (const std::string& arg : args) seed.Text(arg);
    return seed.Raw(writes).Bytes();
}

// The driver takes the request after a few naps and runs again a few naps later.
std::string TakesTheRequest() {
    // CalibF going back to 0 shows the request as taken. DriverState turns to 5 in the same moment
    // and returns to 9 after a further delay of 20.
    return RunningDriver() + CompanionWriteBytes(10, BlockField::CalibF, 0) +
           CompanionWriteBytes(0, BlockField::DriverState, 5) +
           CompanionWriteBytes(20, BlockField::DriverState, 9);
}

// The operations of the window target.
constexpr uint8_t kConnect = 0, kSend = 1, kLeave = 3, kTake = 4;

std::string Wire(int32_t message, int32_t wParam, int32_t lParam) {
    uint8_t wire[kCalWireSize];
    EncodeCalWire({message, wParam, lParam}, wire);
    // Built from a pointer range, so zero bytes inside the message are kept; a C string would end
    // at the first.
    return std::string(wire, wire + kCalWireSize);
}

// One sender sends the messages of a run on a 4 x 3 grid, each taken and answered.
std::string OneRun() {
    SeedBytes seed;
    seed.Byte(kConnect);
    // Sender 0 sends a whole message and it is taken before the next one is sent.
    auto send = [&](const std::string& wire) { seed.Byte(kSend).Byte(0).Text(wire).Byte(kTake); };
    send(Wire(3034, 4, 0));
    const int xs[] = {96, 672, 1248, 1824};
    const int ys[] = {72, 540, 1008};
    // Row by row: (96, 72), (672, 72) and so on, twelve points between the opening message with 4
    // and the closing ones with 7 and 5.
    for (int y : ys)
        for (int x : xs) send(Wire(3034, x, y));
    send(Wire(3034, 7, 0));
    send(Wire(3034, 5, 0));
    return seed.Byte(kLeave).Byte(0).Bytes();
}

// Two senders whose messages arrive in pieces, one leaving half way through a message.
std::string TwoSendersInPieces() {
    // Seven bytes of a go out first. The rest completes the first message and brings the second
    // with it, hence the two takes in a row. Sender 1 has sent only five bytes of b when it
    // leaves.
    std::string a = Wire(3034, 4, 0) + Wire(3034, 96, 72);
    std::string b = Wire(3034, 672, 72);
    return SeedBytes()
        .Byte(kConnect)
        .Byte(kConnect)
        .Byte(kSend)
        .Byte(0)
        .Text(a.substr(0, 7))
        .Byte(kSend)
        .Byte(1)
        .Text(b.substr(0, 5))
        .Byte(kTake)
        .Byte(kSend)
        .Byte(0)
        .Text(a.substr(7))
        .Byte(kTake)
        .Byte(kTake)
        .Byte(kLeave)
        .Byte(1)
        .Byte(kTake)
        .Bytes();
}

std::string ManySenders() {
    SeedBytes seed;
    // Senders are numbered from 0 in order of connecting, so sender 9 below is the last of the
    // ten.
    for (int i = 0; i < 10; ++i) seed.Byte(kConnect);
    return seed.Byte(kSend).Byte(9).Text(Wire(3034, 4, 0)).Byte(kTake).Byte(kTake).Bytes();
}

}  // namespace

Seeds CtlSeeds() {
    // The writes tell the waiting seeds apart: with TakesTheRequest the request is taken, with the
    // default writes CalibF is not cleared and the timeout of 1 applies. Options come both as two
    // arguments and joined by an equals sign, to reach both spellings.
    return {
        {"status", Ctl(kStatus, kHeld, {})},
        {"status_json", Ctl(kStatus, kHeld, {"--json"})},
        {"status_not_running", Ctl(kStatus, kAbsent, {"--json"})},
        {"status_unknown_argument", Ctl(kStatus, kHeld, {"--bogus"})},
        {"status_help", Ctl(kStatus, kHeld, {"--help"})},
        {"calibrate_grid", Ctl(kCalibrate, kHeld, {"--grid", "5x4", "--side-space=3"})},
        {"calibrate_wait", Ctl(kCalibrate, kHeld, {"--wait"}, TakesTheRequest())},
        {"calibrate_wait_timeout", Ctl(kCalibrate, kHeld, {"--wait", "--timeout", "1"})},
        {"calibrate_refused_grid", Ctl(kCalibrate, kHeld, {"--grid=8x8"})},
        {"calibrate_missing_value", Ctl(kCalibrate, kHeld, {"--side-space"})},
        {"calibrate_while_calibrating",
         Ctl(kCalibrate, kHeld, {},
             RunningDriver() + CompanionWriteBytes(0, BlockField::DriverState, 5))},
        {"calibrate_driver_gone", Ctl(kCalibrate, kGone, {"--wait"})},
        {"watch", Ctl(kWatch, kHeld, {"--interval", "20"}, TakesTheRequest())},
        {"watch_slowest", Ctl(kWatch, kHeld, {"--interval=60000"})},
        {"watch_driver_gone", Ctl(kWatch, kGone, {})},
        {"targets", Ctl(kTargets, kHeld, {"--no-window", "--repeat"})},
        {"targets_unknown_argument", Ctl(kTargets, kHeld, {"--window"})},
    };
}

Seeds CalWindowSeeds() {
    return {
        {"one_run", OneRun()},
        {"two_senders_in_pieces", TwoSendersInPieces()},
        {"more_senders_than_served", ManySenders()},
    };
}

}  // namespace padlink::fuzz
