// Storage of the HW.txt settings, at their values before any HW.txt has been read.
#include "settings/hw_settings.h"

namespace padlink {

// These are namespace-scope variables with constant initialisers, so they hold these values before
// any constructor runs.
int32_t R_Start = 200;
int32_t H = 1239;
int32_t R_Mode = 0x22;
int32_t BuffThr = 88;
int32_t R = 0;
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
int32_t maxOn = 0;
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

// Assigns again the values the definitions above start with. A default changed in one place must
// be changed in the other, or a reset gives different settings from a fresh start.
void ResetHwSettings() {
    R_Start = 200, H = 1239, R_Mode = 0x22, BuffThr = 88, R = 0, bwuse = 0, maxW = 16;
    PreSet = 0, V = 0, Side = 0, CalAlg = 0, dL = 0, dR = 0, dT = 0, dB = 0, maxOn = 0;
    BeepOn = 1.0f, DotOn = 1, spX = 0.0f, spY = 0.0f, Bar = 1;
    Spare27 = 0, Spare28 = 0, Spare29 = 0, vendorID = 0, productID = 0;
}

}  // namespace padlink
