// HW.txt: the hardware settings, read at every connection before the sensor is looked up.
#pragma once

#include <cstdint>

namespace padlink {

// The settings at their values before any HW.txt has been read; the file's rows in its order
// (the rows that go to the shared block are not kept here).
struct HwSettings {
    int32_t R_Start = 200;
    int32_t H = 1239;
    int32_t R_Mode = 0x22;
    int32_t BuffThr = 88;
    int32_t R = 0;  // stored × 100
    int32_t bwuse = 0;
    int32_t maxW = 16;
    int32_t PreSet = 0;
    int32_t V = 0;
    int32_t Side = 0;
    int32_t CalAlg = 0;
    int32_t dL = 0;
    int32_t dR = 0;
    int32_t dT = 0;
    int32_t dB = 0;
    int32_t maxOn = 0;  // stored × 50
    float BeepOn = 1.0f;
    int32_t DotOn = 1;
    float spX = 0.0f;
    float spY = 0.0f;
    int32_t Bar = 1;
    int32_t Spare27 = 0;
    int32_t Spare28 = 0;
    int32_t Spare29 = 0;
    int32_t vendorID = 0;
    int32_t productID = 0;

    // Back to the values before any HW.txt was read.
    void Reset() { *this = HwSettings{}; }
};
extern HwSettings hw;

// Reads HW.txt from the folder of the executable into hw and the shared block.
int ReadHwSettings();

}  // namespace padlink
