// The sensor's monitor on Linux: chosen with --output (else the primary one), followed through
// RandR while the driver runs, and used by the screen size, the targets and pointer input.
#include "platform/linux/linux_platform.h"
#include "platform/linux/monitor_tracker.h"

namespace padlink {

void LinuxPlatform::SayMonitorNotes(const std::vector<MonitorNote>& notes) {
    for (const MonitorNote& note : notes) {
        DebugOut(note.text.rfind("Monitor: ", 0) == 0 ? note.text.c_str()
                                                      : ("Monitor: " + note.text).c_str());
        if (note.forUser) Inform(note.text.c_str());
    }
}

bool LinuxPlatform::OpenMonitors() {
    std::vector<MonitorNote> notes;
    monitors_.SetWanted(options_.output);
    bool open = monitors_.Open(&notes);
    SayMonitorNotes(notes);
    return open;
}

void LinuxPlatform::CloseMonitors() {
    monitors_.Close();
}

MonitorPlacement LinuxPlatform::MonitorNow() {
    return monitors_.Placement();
}

int LinuxPlatform::MonitorEventFd() {
    return OpenMonitors() ? monitors_.EventFd() : -1;
}

void LinuxPlatform::OnMonitorEvents() {
    std::vector<MonitorNote> notes;
    monitors_.Refresh(false, false, &notes);
    SayMonitorNotes(notes);
}

bool LinuxPlatform::MonitorForMaths(int* width, int* height, std::string* name) {
    if (!OpenMonitors()) return false;
    std::vector<MonitorNote> notes;
    MonitorLayout layout = monitors_.Refresh(true, true, &notes);
    SayMonitorNotes(notes);
    if (!layout.placement.known) return false;
    *width = layout.placement.monitor.width;
    *height = layout.placement.monitor.height;
    *name = layout.name;
    return true;
}

}  // namespace padlink
