// The one instance of the process-wide flags.
#include "core/system_state.h"

namespace padlink {

SystemState sys;

}  // namespace padlink
