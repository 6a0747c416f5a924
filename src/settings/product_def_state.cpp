// Storage of the mapping table geometry.
#include "settings/product_def.h"

namespace padlink {

int NodesU = 0;
int NodesV = 0;
int CellU = 1;
int CellV = 1;

}  // namespace padlink
