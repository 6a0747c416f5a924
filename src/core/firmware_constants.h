// Constants shared with the sensor's firmware: the driver and the simulated sensor both use these.
#pragma once

#include <cstdint>

namespace padlink::fw {

// XOR masks of the u and v fields of the position payload.
inline constexpr uint16_t UMask = 0x4B1D;
inline constexpr uint16_t VMask = 0x2C7E;

// First key of the sensing-window words: word i carries (k0 + i)^3.
inline constexpr int SenseKeyStart = 7;
// Addends of the check entries 311 and 312 of each sensing-window array.
inline constexpr int SenseLowAddA = 0x3A;
inline constexpr int SenseLowAddB = 0x5C;
inline constexpr int SenseHighAddA = 0x71;
inline constexpr int SenseHighAddB = 0x0F;

// Addends of the E4 block checksum: S = sum of (b[i] + e1) * (b[i+1] + e2), i = 0..60.
inline constexpr int E4AddE1 = 3;
inline constexpr int E4AddE2 = 5;

// Addend of the calibration record checksum (byte 255).
inline constexpr int CalRecordAdd = 0x63;

// Command bytes.
inline constexpr uint8_t CmdRegister = 'c';
inline constexpr uint8_t CmdMiraCam = '8';
inline constexpr uint8_t CmdType = 'T';
inline constexpr uint8_t CmdReadE4 = 'e';
inline constexpr uint8_t CmdWriteE4 = 'a';
inline constexpr uint8_t CmdReadCal = 'd';
inline constexpr uint8_t CmdWriteCal = 'v';
inline constexpr uint8_t CmdSenseWindow = 'g';
inline constexpr uint8_t CmdHold = 'p';
inline constexpr uint8_t CmdRun = 'r';
inline constexpr uint8_t CmdLight = 'B';
inline constexpr uint8_t CmdFlush = 'o';

// Replies.
inline constexpr uint8_t ReplyCalStored = 0x33;
inline constexpr uint8_t ReplySenseReady = 0xBB;
inline constexpr uint8_t ReplySenseAccepted = 0x11;
inline constexpr uint8_t FrameNoLight = 0xFF;
inline constexpr uint8_t FrameHeader = 0xFE;

inline constexpr int E4BlockSize = 64;
inline constexpr int CalRecordSize = 256;
inline constexpr int SenseBlockSize = 640;

// The sensor image: rows (u) below the family's limit, 320 sensing-window columns of two v
// units each. The window travels in rows divided by the family's scale.
inline constexpr int RowLimitZeto = 1000;
inline constexpr int RowLimitMira = 750;
inline constexpr int SenseScaleZeto = 4;
inline constexpr int SenseScaleMira = 3;
inline constexpr int SenseColumns = 320;

// The family of a sensor type: below this in the high nibble is the Mira family.
inline constexpr int MiraTypeBelow = 0x30;
inline constexpr bool IsMiraType(int type) {
    return (type & 0xF0) < MiraTypeBelow;
}

}  // namespace padlink::fw
