// The sensor's HID link: finding it by vendor and product id, the reader thread, report writes.
#pragma once

#include <cstdint>

namespace padlink {

// Receives every input report on the reader thread (the 9 bytes, which it may change), or null
// when a read failed. The buffer is reused for the next read as soon as the sink returns.
using ReportSink = void (*)(uint8_t* report, void* context);

// Looks up the first device with `vendorID` and `productID`, opens it for writing and for reading
// and starts the reader thread. Returns 0 when it did, 3 when there is no usable sensor.
uint8_t OpenSensor(ReportSink sink, void* context);

// Stops the reader and closes both handles; safe to call with nothing open. Called on the reader
// thread itself (a failed read that ends the driver) it does not wait for the reader, and leaves
// the read handle to the reader's way out or to the end of the process.
void CloseSensor();
// Writes one output report (byte 0 is set to 0 here). Returns 0 when all 9 bytes went out.
int WriteReport(uint8_t report[9]);

// One pass of the reader's loop: one read of up to 100 ms and, for a report, one sink call.
// Returns 0 to go on, 1 to end the reader. The reader thread runs it over and over; tests in
// simulated time run it from the clock instead and then call LeaveReader themselves.
int ReadStep();
// The reader's way out of its loop: from here on it no longer touches the read handle (and closes
// it itself when CloseSensor left it to it).
void LeaveReader();
// True while a reader has been started and has not left its loop.
bool ReaderActive();

}  // namespace padlink
