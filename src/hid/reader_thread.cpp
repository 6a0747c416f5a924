// The reader thread: one 9-byte input report at a time, handed to the sink on this thread.
#include "hid/sensor_link_state.h"

namespace padlink {

namespace {

// The one buffer every input report is read into; only the reader touches it.
uint8_t gInputReport[9];
// How long one read waits before it is cancelled and issued anew.
constexpr uint32_t kReadWaitMs = 100;

thread_local bool tIsReader = false;
thread_local int tInReadStep = 0;

}  // namespace

bool OnReaderThread() {
    return tIsReader || tInReadStep > 0;
}

void ReaderThread(void*) {
    tIsReader = true;
    while (ReadStep() == 0 && link.readerRun.load()) {
    }
    LeaveReader();
}

int ReadStep() {
    HidHandle* handle = link.readHandle.load();
    if (handle == nullptr) return 1;
    ++tInReadStep;
    int result = 0;
    switch (Plat().HidRead(handle, gInputReport, kReadWaitMs)) {
        case HidReadResult::Report:
            if (link.readerRun.load()) link.sink(gInputReport, link.sinkContext);
            break;
        case HidReadResult::Failed:
            // A failed read goes to the sink whatever the run flag: it may be the sensor's end.
            link.sink(nullptr, link.sinkContext);
            break;
        case HidReadResult::Short:
            result = 1;  // the reader ends without a word; no further reports arrive
            break;
        case HidReadResult::Timeout:
            break;  // the read was cancelled and has completed; the next one is issued afresh
    }
    --tInReadStep;
    return result;
}

void LeaveReader() {
    int expected = kReaderRunning;
    if (link.readerState.compare_exchange_strong(expected, kReaderEnded)) return;
    if (expected != kReaderOrphaned) return;
    // CloseSensor could not wait for us and left the read handle behind.
    HidHandle* read = link.readHandle.exchange(nullptr);
    if (read != nullptr) Plat().HidClose(read);
    link.readerState = kReaderNone;
}

}  // namespace padlink
