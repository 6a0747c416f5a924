// The current point's one instance.
#include "core/current_point.h"

namespace padlink {

CurrentPoint current;

}  // namespace padlink
