// Opening the shared status block: the companion's, or one of the driver's own.
#pragma once

namespace padlink {

// Opens the companion's section or creates one and runs stand alone; sets lpShare, StandAlone
// and DriverState = 1. Ends the process when no section can be had at all.
void OpenOrCreateShareBlock();

}  // namespace padlink
