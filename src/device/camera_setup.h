// The sensor's camera: register writes with the E4 trims, the start-up configuration and the
// raise and restore around the calibration run's light check.
#pragma once

#include <cstdint>

namespace padlink {

// Trims from the E4 block added to the gain, row start and column start registers; 0 until the
// start-up sequence derives them.
struct CameraTrims {
    int32_t dG = 0;
    int32_t dRow = 0;
    int32_t dCol = 0;

    void Reset() { *this = CameraTrims{}; }
};
extern CameraTrims camTrims;

// Adds the trim of its register to a 4-byte write frame ('c', register, high, low), in place.
void ApplyTrim(uint8_t frame[4]);
// The five fixed writes of the camera window.
void SetupCamera();
// SetupCamera, then the three writes of cam.dat.
void SetupCamFromDat();
// Raises the third cam.dat register by maxW (Zeto) or sends the Mira family's raise command.
void CamRaise();
// Puts the third cam.dat register back (Zeto) or sends the Mira family's restore command.
void CamRestore();

}  // namespace padlink
