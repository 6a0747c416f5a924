// The one instance of the report clock of pointer output.
#include "core/report_count.h"

namespace padlink {

ReportClock reportClock;

}  // namespace padlink
