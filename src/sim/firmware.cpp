// The simulated sensor's firmware: command stream in, replies and position frames out.
#include "sim/firmware.h"

#include <algorithm>

#include "sim/position_frame.h"

namespace padlink::sim {

namespace {

// Bytes that follow each command byte in the command stream.
size_t DataBytesOf(uint8_t command) {
    // Zero means that the command is carried out as soon as its byte arrives. The sensing-window
    // command counts as such too: its block comes only after the reply, and is announced through
    // windowExpected_ instead.
    switch (command) {
        case fw::CmdRegister:
            return 3;
        case fw::CmdMiraCam:
            return 1;
        case fw::CmdWriteE4:
            return fw::E4BlockSize;
        case fw::CmdWriteCal:
            return fw::CalRecordSize;
        default:
            return 0;
    }
}

// A single column that starts above row 0 or ends below rowLimit is enough to make the window
// count as narrowed.
bool IsFullyOpen(const SenseWindow& window, int rowLimit) {
    for (int c = 0; c < fw::SenseColumns; ++c) {
        if (window.lowRow[c] != 0 || window.highRow[c] < rowLimit) return false;
    }
    return true;
}

// The four bytes that answer a sensing-window block.
std::array<uint8_t, 4> WindowVerdictBytes(SenseVerdict verdict) {
    switch (verdict) {
        case SenseVerdict::Accepted:
            return {0x11, 0x11, 0x11, 0x11};
        case SenseVerdict::BadSum:
            return {0x11, 0x11, 0x11, 0x10};
        default:
            return {0x22, 0x22, 0x22, 0x22};
    }
}

}  // namespace

// rowLimit_ is set before the body runs because PowerUp opens the window with it. PowerUp takes no
// lock itself, and here none is needed, since no other thread can know the object yet.
Firmware::Firmware(const FirmwareOptions& options, Scene* scene)
    : options_(options),
      scene_(scene),
      rowLimit_(fw::IsMiraType(options.type) ? fw::RowLimitMira : fw::RowLimitZeto),
      senseScale_(fw::IsMiraType(options.type) ? fw::SenseScaleMira : fw::SenseScaleZeto),
      flash_(NewDeviceFlash()) {
    PowerUp();
}

// Resets what a loss of power would clear, including a half-received block and replies not yet
// fetched. The flash, the options and the count of frames made survive. Outside the constructor
// the caller must hold mutex_.
void Firmware::PowerUp() {
    registers_.fill(0);
    window_ = OpenSenseWindow(rowLimit_);
    running_ = options_.runAtPowerUp;
    miraRaised_ = false;
    command_ = 0;
    needed_ = 0;
    data_.clear();
    windowExpected_ = false;
    out_.clear();
}

void Firmware::Reconnect() {
    std::lock_guard lock(mutex_);
    PowerUp();
    // The frame clock starts again with the new host's first tick: the time without a host
    // leaves no backlog of frames.
    clockStarted_ = false;
}

void Firmware::SetScene(Scene* scene) {
    std::lock_guard lock(mutex_);
    scene_ = scene;
}

void Firmware::SetFlashListener(std::function<void(const Flash&)> listener) {
    std::lock_guard lock(mutex_);
    flashListener_ = std::move(listener);
}

// The flash listener is not called here, so contents set from outside are not reported back as a
// change.
void Firmware::SetFlash(const Flash& flash) {
    std::lock_guard lock(mutex_);
    flash_ = flash;
}

Flash Firmware::FlashContents() const {
    std::lock_guard lock(mutex_);
    return flash_;
}

uint16_t Firmware::Register(uint8_t reg) const {
    std::lock_guard lock(mutex_);
    return registers_[reg];
}

bool Firmware::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool Firmware::MiraRaised() const {
    std::lock_guard lock(mutex_);
    return miraRaised_;
}

SenseWindow Firmware::Window() const {
    std::lock_guard lock(mutex_);
    return window_;
}

size_t Firmware::PendingReports() const {
    std::lock_guard lock(mutex_);
    return out_.size();
}

void Firmware::HostWrite(const uint8_t report[9]) {
    std::lock_guard lock(mutex_);
    // A block that stalled is given up, so that a lost tail cannot swallow later commands.
    if ((needed_ > 0 || windowExpected_) && nowMs_ - lastByteMs_ > kBlockStallMs) {
        // The stall is measured on the clock that AdvanceTo sets, so it cannot be noticed unless
        // the sensor is being ticked. The bytes of the report at hand are then read as commands.
        command_ = 0;
        needed_ = 0;
        data_.clear();
        windowExpected_ = false;
    }
    // report[1] says how many command bytes the report carries, starting at report[2]. A larger
    // count is cut to 3. Blocks longer than that are put together over several reports by
    // TakeByte.
    const int count = std::min<int>(report[1], 3);
    for (int i = 0; i < count; ++i) TakeByte(report[2 + i]);
}

void Firmware::TakeByte(uint8_t byte) {
    // The time is renewed with every byte, so the stall limit applies to the gap between bytes and
    // not to the duration of a whole block.
    lastByteMs_ = nowMs_;
    if (needed_ == 0) {
        StartCommand(byte);
        return;
    }
    data_.push_back(byte);
    if (--needed_ == 0) FinishBlock();
}

void Firmware::StartCommand(uint8_t command) {
    if (windowExpected_) {
        // The first byte of the window block that 'g' asked for.
        command_ = fw::CmdSenseWindow;
        data_.assign(1, command);
        // The byte just received is already part of the block, hence one less to wait for. This
        // has to be tested before the command switch, since a window byte may have the same value
        // as a command.
        needed_ = fw::SenseBlockSize - 1;
        windowExpected_ = false;
        return;
    }
    command_ = command;
    data_.clear();
    needed_ = DataBytesOf(command);
    // A command with data does nothing yet: FinishBlock carries it out when the last byte has
    // come.
    if (needed_ > 0) return;
    switch (command) {
        case fw::CmdType: {
            // The reply holds type and version, then the complement of each to 255. Type 0x41 with
            // version 0x02 gives 41 02 BE FD, and a garbled reply has BD in the third place.
            const uint8_t wrong = (options_.garble & kGarbleType) ? 1 : 0;
            const uint8_t reply[] = {options_.type, options_.version,
                                     static_cast<uint8_t>(255 - options_.type - wrong),
                                     static_cast<uint8_t>(255 - options_.version)};
            Reply(reply, sizeof reply);
            break;
        }
        case fw::CmdReadE4:
            Reply(flash_.e4.data(), flash_.e4.size());
            break;
        case fw::CmdReadCal: {
            CalRecordBytes record = flash_.record;
            // One more than the right checksum is wrong for any record, even where the byte wraps
            // from 255 to 0. Only the local record is changed, not the flash.
            if (options_.garble & kGarbleRecord) record[255] = RecordChecksum(record.data()) + 1;
            Reply(record.data(), record.size());
            break;
        }
        case fw::CmdSenseWindow: {
            // Ready, followed by the number of window columns.
            const uint8_t reply[] = {fw::ReplySenseReady, fw::SenseColumns >> 8,
                                     fw::SenseColumns & 0xFF};
            Reply(reply, sizeof reply);
            // A silent sensor has sent no go-ahead, so the host has no reason to send the block.
            // Expecting it anyway would swallow the next commands as window data.
            windowExpected_ = !options_.silent;
            break;
        }
        case fw::CmdHold:
            running_ = false;
            Notify({FirmwareEvent::Hold});
            break;
        case fw::CmdRun:
            running_ = true;
            Notify({FirmwareEvent::Run});
            break;
        case fw::CmdLight:
            Notify({FirmwareEvent::LightHandling});
            break;
        default:
            // Flush bytes and anything unknown are not commands.
            break;
    }
}

void Firmware::FinishBlock() {
    switch (command_) {
        case fw::CmdRegister: {
            // The value arrives high byte first: the data 10 01 2C sets register 0x10 to 300. The
            // reply repeats the three bytes as they came.
            const uint16_t value = static_cast<uint16_t>((data_[1] << 8) | data_[2]);
            registers_[data_[0]] = value;
            Reply(data_.data(), 3);
            Notify({FirmwareEvent::RegisterWrite, data_[0], value});
            break;
        }
        case fw::CmdMiraCam:
            miraRaised_ = data_[0] != 0;
            Notify({FirmwareEvent::MiraCam, 0, data_[0]});
            break;
        case fw::CmdWriteE4:
            StoreBlock(E4ChecksumHolds(data_.data()), flash_.e4.data(), FirmwareEvent::E4Stored);
            break;
        case fw::CmdWriteCal:
            // The last argument pairs with the flag in the first: a garbling sensor refuses even a
            // record whose checksum holds, stores nothing and raises no event.
            StoreBlock(
                data_[255] == RecordChecksum(data_.data()) && !(options_.garble & kGarbleStore),
                flash_.record.data(), FirmwareEvent::RecordStored);
            break;
        case fw::CmdSenseWindow: {
            SenseWindow window;
            // The block is decoded into a local window, so a refused block leaves the one in force
            // untouched.
            SenseVerdict verdict = DecodeSenseBlock(data_.data(), senseScale_, &window);
            if (verdict == SenseVerdict::Accepted && (options_.garble & kGarbleWindow)) {
                verdict = SenseVerdict::BadSum;
            }
            if (verdict == SenseVerdict::Accepted) {
                window_ = window;
                Notify({FirmwareEvent::WindowAccepted, 0, IsFullyOpen(window_, rowLimit_)});
            }
            const auto reply = WindowVerdictBytes(verdict);
            Reply(reply.data(), reply.size());
            break;
        }
        default:
            break;
    }
    // needed_ is already zero at this point, so the next byte starts a new command. data_ is
    // cleared only now because the replies and stores above read from it.
    command_ = 0;
    data_.clear();
}

// A block written into flash: kept only when it holds, and answered with one byte either way.
void Firmware::StoreBlock(bool holds, uint8_t* into, FirmwareEvent::Kind stored) {
    // The flash is updated before the listener and the scene hear of it, and both hear of it
    // before the answer is queued.
    if (holds) {
        std::copy(data_.begin(), data_.end(), into);
        FlashChanged();
        Notify({stored});
    }
    const uint8_t reply = holds ? kReplyStored : kReplyRefused;
    Reply(&reply, 1);
}

void Firmware::Reply(const uint8_t* bytes, size_t n) {
    if (options_.silent) return;
    // Each report carries up to six reply bytes at positions 1 to 6 and their number at position
    // 7. Ten bytes would go out as a report of 6 and one of 4, the unused places staying zero.
    for (size_t at = 0; at < n; at += 6) {
        Report report{};
        const size_t chunk = std::min<size_t>(6, n - at);
        std::copy(bytes + at, bytes + at + chunk, report.begin() + 1);
        report[7] = static_cast<uint8_t>(chunk);
        Push(report);
    }
}

void Firmware::Push(const Report& report) {
    // When the queue is full the new report is dropped and those already waiting keep their order.
    if (out_.size() < kMaxPendingReports) out_.push_back(report);
}

void Firmware::AdvanceTo(uint64_t nowMs) {
    std::lock_guard lock(mutex_);
    if (!clockStarted_) {
        // The camera's frame clock starts with the first tick it is given.
        clockStarted_ = true;
        nowMs_ = nowMs;
        // The first frame is due a full period after the first tick: a clock starting at 1000
        // gives it at 1010.
        nextFrameMs_ = nowMs + kFramePeriodMs;
        return;
    }
    // A time that stands still or runs backwards changes nothing, so nowMs_ never decreases here.
    if (nowMs <= nowMs_) return;
    nowMs_ = nowMs;
    // After a long stall the camera does not catch up frame by frame: a sensor whose host stops
    // reading loses what its buffer cannot hold anyway.
    const uint64_t catchUp = kMaxPendingReports * kFramePeriodMs;
    // The limit is 4096 * 10 = 40960 ms. With a frame due at 1010 and the clock jumping to 101010,
    // production resumes at 60050 and the frames before that are never made.
    if (nowMs_ > nextFrameMs_ + catchUp) nextFrameMs_ = nowMs_ - catchUp;
    while (nextFrameMs_ <= nowMs_) {
        // The frame clock moves on even while the sensor is held or silent. Otherwise the run
        // command would release a burst of overdue frames.
        if (running_ && !options_.silent) EmitFrame();
        nextFrameMs_ += kFramePeriodMs;
    }
}

void Firmware::EmitFrame() {
    SensorLight seen[2];
    int count = 0;
    if (scene_ != nullptr) {
        // More lights are asked for than are reported, so that lights outside the sensing window
        // do not use up the two places. Of those seen, the first two in the scene's order are
        // kept.
        SensorLight lights[4];
        const int n = scene_->NextFrame(lights, 4);
        for (int i = 0; i < n && count < 2; ++i) {
            if (SeesLight(window_, rowLimit_, lights[i].u, lights[i].v)) seen[count++] = lights[i];
        }
    }
    ++framesMade_;
    // The frame is dropped after the scene has been asked, so the scene's time goes on as if it
    // had been sent. With dropEvery at 3, frames 3, 6 and 9 are missing, whether or not they held
    // a light.
    if (options_.dropEvery > 0 && framesMade_ % static_cast<uint64_t>(options_.dropEvery) == 0) {
        return;
    }
    if (count == 0) {
        Push(NoLightReport());
        return;
    }
    Report header;
    Report data;
    // A frame with light takes two reports, and the header has to be queued before its data. A
    // frame without light is a single report.
    PositionReports(EncodePayload(seen, count), &header, &data);
    Push(header);
    Push(data);
}

// Hands out the oldest report. When none is waiting, `report` is left as it was.
bool Firmware::PopReport(uint8_t report[9]) {
    std::lock_guard lock(mutex_);
    if (out_.empty()) return false;
    std::copy(out_.front().begin(), out_.front().end(), report);
    out_.pop_front();
    return true;
}

void Firmware::Notify(const FirmwareEvent& event) {
    // The caller holds mutex_, which is not recursive: a scene that calls a locking method of this
    // object from OnEvent would deadlock. The same goes for the flash listener.
    if (scene_ != nullptr) scene_->OnEvent(event);
}

void Firmware::FlashChanged() {
    if (flashListener_) flashListener_(flash_);
}

}  // namespace padlink::sim
