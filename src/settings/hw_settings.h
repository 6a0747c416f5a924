// HW.txt: the hardware settings, read at every connection before the sensor is looked up.
#pragma once

#include <cstdint>

namespace padlink {

extern int32_t R_Start;
extern int32_t H;
extern int32_t R_Mode;
extern int32_t BuffThr;
extern int32_t R;  // stored × 100
extern int32_t bwuse;
extern int32_t maxW;
extern int32_t PreSet;
extern int32_t V;
extern int32_t Side;
extern int32_t CalAlg;
extern int32_t dL;
extern int32_t dR;
extern int32_t dT;
extern int32_t dB;
extern int32_t maxOn;  // stored × 50
extern float BeepOn;
extern int32_t DotOn;
extern float spX;
extern float spY;
extern int32_t Bar;
extern int32_t Spare27;
extern int32_t Spare28;
extern int32_t Spare29;
extern int32_t vendorID;
extern int32_t productID;

// Reads HW.txt from the folder of the executable into the globals and the shared block.
int ReadHwSettings();

// Restores every global of this file to its value before any HW.txt was read (for tests).
void ResetHwSettings();

}  // namespace padlink
