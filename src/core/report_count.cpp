// Storage of the report clock.
#include "core/report_count.h"

namespace padlink {

int ReportCount = 0;

}  // namespace padlink
