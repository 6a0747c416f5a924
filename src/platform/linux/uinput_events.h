// The input events that stand for one mouse_event form on the virtual absolute pointer.
#pragma once

#include <linux/input.h>

#include <cstdint>

namespace padlink {

// Range of the virtual pointer's ABS_X and ABS_Y axes: the range of absolute mouse_event moves.
constexpr int32_t kPointerAxisMin = 0;
constexpr int32_t kPointerAxisMax = 65535;

// Most events one form can need: two axes, four button changes and the SYN_REPORT.
constexpr int kMaxFormEvents = 7;

// Fills `out` with the events of one form (absolute move, then the button changes in the
// order left down, left up, right down, right up), ending with SYN_REPORT. Move values outside
// the axis range are clamped to it. A form that moves nothing (no flag we know, or a relative
// move, which the pointer has no axes for) gives no events at all. Returns the count.
int MouseFormEvents(uint32_t flags, int32_t dx, int32_t dy, input_event out[kMaxFormEvents]);

// Writes the events of one form to `fd` in one write. True when all of them were written
// (or there were none).
bool WriteMouseForm(int fd, uint32_t flags, int32_t dx, int32_t dy);

}  // namespace padlink
