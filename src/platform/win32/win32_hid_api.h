// The HID class driver's functions (hid.dll). MinGW's hidsdi.h declares them without C linkage.
#pragma once

#include "platform/win32/win32_api.h"

extern "C" {
#include <hidsdi.h>
}
