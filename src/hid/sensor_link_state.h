// State of the sensor's HID link shared by its open/close/write side and its reader.
#pragma once

#include <atomic>
#include <mutex>

#include "hid/sensor_link.h"
#include "platform/platform.h"

namespace padlink {

// Who owns the read handle: nobody reads (None), a reader is in its loop (Running), the reader
// left its loop by itself (Ended), or CloseSensor gave up waiting and left the handle to the
// reader (Orphaned).
enum ReaderState { kReaderNone, kReaderRunning, kReaderEnded, kReaderOrphaned };

struct SensorLinkState {
    std::atomic<HidHandle*> readHandle{nullptr};
    std::atomic<bool> readerRun{false};
    std::atomic<int> readerState{kReaderNone};
    // Set before the reader starts and not changed while it runs.
    ReportSink sink = nullptr;
    void* sinkContext = nullptr;
    // The write handle is used by the send timer and closed by CloseSensor, never both at once.
    std::mutex writeMutex;
    HidHandle* writeHandle = nullptr;

    // Back to no link at all, as at process start; the handles are forgotten, not closed.
    void Reset();
};
extern SensorLinkState link;

// The reader thread's entry: read steps until told to stop or the device ends it.
void ReaderThread(void*);
// True on the reader thread, and on any thread inside a read step.
bool OnReaderThread();

}  // namespace padlink
