// The sensor's HID link: finding and opening the sensor, closing it, and report writes.
#include "hid/sensor_link.h"

#include <cstdio>

#include "core/debug_print.h"
#include "hid/sensor_link_state.h"
#include "settings/hw_settings.h"

namespace padlink {

SensorLinkState link;

void SensorLinkState::Reset() {
    readHandle = nullptr;
    readerRun = false;
    readerState = kReaderNone;
    sink = nullptr;
    sinkContext = nullptr;
    std::lock_guard<std::mutex> lock(writeMutex);
    writeHandle = nullptr;
}

namespace {

// How long CloseSensor waits for the reader to leave its loop: a read waits at most 100 ms,
// so this covers one read and a short sink call.
constexpr uint32_t kCloseWaitStepMs = 10;
constexpr int kCloseWaitSteps = 30;

// Opens the first device with the configured ids, twice; false when there is none or it cannot be
// opened both ways.
bool FindSensor(HidHandle** write, HidHandle** read) {
    Platform& plat = Plat();
    auto vendor = static_cast<uint16_t>(hw.vendorID);
    auto product = static_cast<uint16_t>(hw.productID);
    for (const HidDeviceInfo& info : plat.HidEnumerate(vendor, product)) {
        if (info.vendorId != vendor || info.productId != product) continue;
        *write = plat.HidOpen(info.path, HidAccess::Write);
        if (*write == nullptr) continue;  // an interface that cannot be opened is skipped
        *read = plat.HidOpen(info.path, HidAccess::Read);
        if (*read != nullptr) return true;
        // Without a read handle no report could ever arrive: that is no sensor at all.
        plat.HidClose(*write);
        *write = nullptr;
        return false;
    }
    return false;
}

void CloseWriteHandle() {
    std::lock_guard<std::mutex> lock(link.writeMutex);
    if (link.writeHandle != nullptr) Plat().HidClose(link.writeHandle);
    link.writeHandle = nullptr;
}

void WaitForReader() {
    for (int step = 0; step < kCloseWaitSteps && link.readerState.load() == kReaderRunning;
         ++step) {
        Plat().SleepMs(kCloseWaitStepMs);
    }
}

}  // namespace

uint8_t OpenSensor(ReportSink sink, void* context) {
    DebugPrintf("vendorID=%x, productID=%x", static_cast<unsigned>(hw.vendorID),
                static_cast<unsigned>(hw.productID));

    HidHandle* write = nullptr;
    HidHandle* read = nullptr;
    if (!FindSensor(&write, &read)) return 3;
    {
        std::lock_guard<std::mutex> lock(link.writeMutex);
        link.writeHandle = write;
    }
    link.readHandle = read;
    link.sink = sink;
    link.sinkContext = context;
    // The run flag is up before the thread exists, so a CloseSensor right after this cannot be
    // undone by the thread starting late.
    link.readerRun = true;
    link.readerState = kReaderRunning;
    Plat().StartThread(ReaderThread, nullptr);
    return 0;
}

void CloseSensor() {
    link.readerRun = false;
    if (!OnReaderThread()) WaitForReader();
    // Whoever moves the state away from "running" first decides who closes the read handle: a
    // reader still inside a read or a sink call closes it itself on its way out.
    int expected = kReaderRunning;
    if (!link.readerState.compare_exchange_strong(expected, kReaderOrphaned)) {
        link.readerState = kReaderNone;
        HidHandle* read = link.readHandle.exchange(nullptr);
        if (read != nullptr) Plat().HidClose(read);
    }
    // The reader never writes; the send timer's writes are kept out by the lock.
    CloseWriteHandle();
}

int WriteReport(uint8_t report[9]) {
    report[0] = 0;
    std::lock_guard<std::mutex> lock(link.writeMutex);
    if (link.writeHandle == nullptr) return 1;
    return Plat().HidWrite(link.writeHandle, report) ? 0 : 1;
}

bool ReaderActive() {
    return link.readerState.load() == kReaderRunning;
}

}  // namespace padlink
