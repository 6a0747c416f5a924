// The family of the connected sensor, from the type it reported.
#pragma once

namespace padlink {

// True for the Mira family (Type AND 0xF0 below 0x30 in the shared block), false for Zeto.
bool IsMiraFamily();

}  // namespace padlink
