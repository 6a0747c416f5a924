// Installing the calibration that the sensor keeps: start-up's step, and the one a run asked for
// before start-up reached it takes when it stops.
#pragma once

namespace padlink {

// Downloads the sensor's stored record and installs it: its grid laid out (the fallback grid for
// a refused record) and, when the record is accepted, the mapping tables built and its sensing
// window uploaded. Publishes the `calibration` fact (`valid`, `suspect` for an accepted record
// that failed its checksum, `blank` for a refused one) and tells the person when the record is
// unusable or suspect. Marks the active calibration settled. 1 when a calibration is now
// installed, 0 when the sensor holds none that can be used.
int InstallStoredCalibration();

}  // namespace padlink
