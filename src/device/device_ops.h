// The sensor's operations as the worker threads see them: hold and run, type query, the E4 block,
// and the calibration record. Each runs on the calling worker thread.
#pragma once

#include <cstdint>

namespace padlink {

// Stops the sensor's position output and empties the channel.
void Hold();
// Starts the sensor's position output; the caller decides how long to let it run.
void Run();
// Asks the sensor's type; 1 (and Type, Ver set in the shared block) when the reply is sound.
// `answered`, when given, tells whether any reply came at all (a silent sensor) or not.
int CheckMiraType(bool* answered = nullptr);
// Reads the 64-byte E4 block; returns 1 (a silent sensor ends the process).
int DownE4(uint8_t block[64]);
// Writes the checksum into bytes 62 and 63 and sends the block; returns 1.
int UpE4(uint8_t block[64]);
// Reads the 256-byte calibration record; 1 when its checksum holds (the bytes come either way).
int DownCAL(uint8_t record[256]);
// Sets the record's checksum byte and sends it; 1 when the sensor confirms.
int UpCAL(uint8_t record[256]);

// The E4 block checksum over bytes 0 to 61, as bytes 62 (high) and 63 (low) carry it.
uint16_t E4Checksum(const uint8_t block[64]);
// The calibration record's checksum byte over bytes 0 to 254.
uint8_t CalRecordChecksum(const uint8_t record[256]);

}  // namespace padlink
