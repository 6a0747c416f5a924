// Storage of the report clock.
#include "hid/report_count.h"

namespace padlink {

int ReportCount = 0;

}  // namespace padlink
