// The sensor's monitor on the X desktop, followed through RandR while the driver runs.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/x11_display.h"

namespace padlink {

// Where the sensor's monitor lies on the desktop: what pointer input and targets need.
struct MonitorPlacement {
    bool known = false;  // read from an X display; false without one
    ScreenRect desktop;  // the root window
    ScreenRect monitor;  // the sensor's monitor, in root-window pixels
};

struct MonitorLayout {
    MonitorPlacement placement;
    std::string name;          // the monitor's RandR name; empty for the whole X screen
    bool wantedFound = false;  // the monitor asked for with --output is this one
    int monitorCount = 0;
};

// A line about the monitors: for the debug output, and for the person too when they have
// something to do (a monitor asked for is missing, a recalibration is needed).
struct MonitorNote {
    std::string text;
    bool forUser = false;
};

// What changed from `before` to `after` worth a line. `usedWidth` × `usedHeight` is the
// monitor size that the calibration's maths works with (0 while it has none yet).
std::vector<MonitorNote> MonitorNotes(const MonitorLayout& before, const MonitorLayout& after,
                                      const std::string& wanted, int usedWidth, int usedHeight);

class MonitorTracker {
  public:
    // The RandR monitor or output asked for; empty: the primary monitor.
    void SetWanted(const std::string& wanted);
    // Connects on $DISPLAY when not connected yet, listens for RandR changes and reads the
    // layout; false when no X server can be reached. The notes say what was found.
    bool Open(std::vector<MonitorNote>* notes);
    void Close();
    // The connection's descriptor, readable when RandR events wait; -1 when not connected.
    int EventFd();
    // The placement as last read, without asking the X server.
    MonitorPlacement Placement();
    // Takes the events that have come and reads the layout again when any did or when
    // `always`. With `forMaths` the monitor's size becomes the one the maths uses (the
    // calibration is about to take it), so its change calls for no recalibration.
    MonitorLayout Refresh(bool always, bool forMaths, std::vector<MonitorNote>* notes);

  private:
    bool TakeEvents();  // true when a RandR event was among them
    void Update(const MonitorLayout& layout, bool forMaths, std::vector<MonitorNote>* notes);

    X11Display display_;  // its lock also orders Open, Refresh and Close
    int randrEventBase_ = -1;
    std::string wanted_;
    std::mutex layoutMutex_;  // the layout, read by the pointer on the reader thread
    MonitorLayout layout_;
    int usedWidth_ = 0;
    int usedHeight_ = 0;
};

}  // namespace padlink
