// Each module's state is a global of its own, defined in its module's .cpp, so that
// AddressSanitizer puts its guard around it: a write that runs off the end of one state is caught
// instead of landing in the next one. Built only with AddressSanitizer (the asan preset).
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define PADLINK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PADLINK_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef PADLINK_ADDRESS_SANITIZER

#include <cstddef>
#include <string>
#include <vector>

#include "app/report_dispatch.h"
#include "calibration/run_control.h"
#include "core/report_count.h"
#include "core/system_state.h"
#include "device/camera_setup.h"
#include "device/command_channel.h"
#include "hid/sensor_link_state.h"
#include "settings/hw_settings.h"
#include "settings/product_def.h"
#include "tables/cal_record.h"
#include "tables/mapping_tables.h"
#include "tables/reference_grid.h"
#include "tables/screen_search_tables.h"
#include "tables/sense_bounds.h"

namespace padlink::test {
namespace {

struct ModuleState {
    const char* name;
    void* address;
    size_t size;
};

template <typename T>
ModuleState StateOf(const char* name, T& state) {
    return {name, static_cast<void*>(&state), sizeof state};
}

std::vector<ModuleState> ModuleStates() {
    return {StateOf("sys", sys),
            StateOf("reportClock", reportClock),
            StateOf("hw", hw),
            StateOf("geometry", geometry),
            StateOf("link", link),
            StateOf("channel", channel),
            StateOf("camTrims", camTrims),
            StateOf("activeCal", activeCal),
            StateOf("grid", grid),
            StateOf("senseBounds", senseBounds),
            StateOf("tables", tables),
            StateOf("searchTables", searchTables),
            StateOf("dispatch", dispatch),
            StateOf("runControl", runControl)};
}

// One byte just past the state's end, as an index that runs off its last array would write.
void WriteOnePastTheEnd(const ModuleState& state) {
    volatile char* end = static_cast<char*>(state.address) + state.size;
    *end = 1;
}

TEST(ModuleStateGuardDeathTest, AWriteOnePastTheEndOfAnyModuleStateIsCaught) {
    for (const ModuleState& state : ModuleStates()) {
        EXPECT_DEATH(WriteOnePastTheEnd(state), "AddressSanitizer: global-buffer-overflow")
            << state.name;
    }
}

}  // namespace
}  // namespace padlink::test

#endif  // PADLINK_ADDRESS_SANITIZER
