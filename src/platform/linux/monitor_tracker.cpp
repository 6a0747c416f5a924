// Following the sensor's monitor: RandR events on a connection of its own, and the lines that
// tell what changed.
#include "platform/linux/monitor_tracker.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>

#include "platform/linux/x11_monitors.h"

namespace padlink {

namespace {

// Keeps the last reading of where one monitor lies on the X desktop and turns each new reading
// into notes for the caller. Open connects, asks for RandR events and takes the first reading;
// Refresh drains those events and reads again when one came or the caller insists. Both hand the
// reading to Update, which compares it with the stored one before replacing it. Where both locks
// are held, the display's is taken before the layout's.
bool SameRect(const ScreenRect& a, const ScreenRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string Describe(const MonitorLayout& layout) {
    const ScreenRect& m = layout.placement.monitor;
    const ScreenRect& d = layout.placement.desktop;
    char text[256];
    std::snprintf(text, sizeof text, "%s %dx%d+%d+%d of a %dx%d desktop",
                  layout.name.empty() ? "the X screen" : layout.name.c_str(), m.width, m.height,
                  m.x, m.y, d.width, d.height);
    return text;
}

std::string FallbackName(const MonitorLayout& layout) {
    return layout.name.empty() ? "the whole X screen" : "the primary monitor " + layout.name;
}

MonitorLayout ReadLayout(Display* display, const std::string& wanted) {
    MonitorChoice choice = ChooseMonitor(display, wanted);
    MonitorLayout layout;
    layout.placement.known = true;
    layout.placement.desktop = DesktopRect(display);
    layout.placement.monitor = choice.rect;
    layout.name = choice.name;
    layout.wantedFound = choice.wantedFound;
    layout.monitorCount = choice.monitorCount;
    return layout;
}

}  // namespace

// Notes on a wanted monitor come from transitions, not states: one that stays missing is told
// once, at the first reading or when it goes. An unknown `before` makes this the first reading.
std::vector<MonitorNote> MonitorNotes(const MonitorLayout& before, const MonitorLayout& after,
                                      const std::string& wanted, int usedWidth, int usedHeight) {
    std::vector<MonitorNote> notes;
    if (!after.placement.known) return notes;
    const bool first = !before.placement.known;
    if (!wanted.empty() && !after.wantedFound && (first || before.wantedFound)) {
        notes.push_back({"the monitor " + wanted + (first ? " is not there" : " is gone") +
                             "; the pen points on " + FallbackName(after) + " meanwhile",
                         true});
    } else if (!wanted.empty() && after.wantedFound && !first && !before.wantedFound) {
        notes.push_back({"the monitor " + wanted + " is back", true});
    }
    const ScreenRect& now = after.placement.monitor;
    // The desktop counts too: plugging in a second monitor can widen it while this one stays put,
    // and the line gives both sizes.
    const bool moved = first || !SameRect(now, before.placement.monitor) ||
                       !SameRect(after.placement.desktop, before.placement.desktop);
    // One monitor and none asked for: the ordinary case, nothing to say.
    if (moved && (!wanted.empty() || after.monitorCount > 1 || !first))
        notes.push_back({"Monitor: " + Describe(after), false});
    const bool resized = !first && (now.width != before.placement.monitor.width ||
                                    now.height != before.placement.monitor.height);
    // With 1920 x 1080 in use, a change to 2560 x 1440 asks for a recalibration, but the change
    // back to 1920 x 1080 does not. A used width of 0 leaves nothing to compare with.
    if (resized && usedWidth > 0 && (now.width != usedWidth || now.height != usedHeight)) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "the pen's monitor is now %d x %d, the calibration was made for %d x %d: "
                      "recalibrate (padlinkctl calibrate)",
                      now.width, now.height, usedWidth, usedHeight);
        notes.push_back({text, true});
    }
    return notes;
}

void MonitorTracker::SetWanted(const std::string& wanted) {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    wanted_ = wanted;
}

bool MonitorTracker::Open(std::vector<MonitorNote>* notes) {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    if (display_.Get() != nullptr) return true;
    if (!display_.Open()) return false;
    Display* display = display_.Get();
    int eventBase = 0, errorBase = 0;
    randrEventBase_ = -1;
    if (XRRQueryExtension(display, &eventBase, &errorBase)) {
        randrEventBase_ = eventBase;
        // Asked for before the first reading, so that a change made in between arrives as an event
        // instead of being missed.
        XRRSelectInput(
            display, DefaultRootWindow(display),
            RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }
    Update(ReadLayout(display, wanted_), false, notes);
    return true;
}

void MonitorTracker::Close() {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    display_.Close();
    std::lock_guard<std::mutex> layoutLock(layoutMutex_);
    // An unknown layout makes the next Open a first reading again; the size that the maths uses is
    // kept.
    layout_ = MonitorLayout{};
}

int MonitorTracker::EventFd() {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    return display_.Get() != nullptr ? ConnectionNumber(display_.Get()) : -1;
}

MonitorPlacement MonitorTracker::Placement() {
    // Takes the layout lock alone, so the caller need not wait while another thread holds the
    // display lock to talk to the X server.
    std::lock_guard<std::mutex> lock(layoutMutex_);
    return layout_.placement;
}

// The caller holds the display lock and has checked that there is a connection.
bool MonitorTracker::TakeEvents() {
    Display* display = display_.Get();
    bool randr = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // RandR's two event types are numbered from the base: with a base of 89, types 89 and 90
        // pass. Without the extension the base is -1, and events are still drained but none
        // counts.
        if (randrEventBase_ < 0 || event.type < randrEventBase_ ||
            event.type > randrEventBase_ + RRNotify)
            continue;
        XRRUpdateConfiguration(&event);
        randr = true;
    }
    return randr;
}

MonitorLayout MonitorTracker::Refresh(bool always, bool forMaths, std::vector<MonitorNote>* notes) {
    std::lock_guard<std::mutex> lock(display_.Mutex());
    if (display_.Get() == nullptr) return MonitorLayout{};
    // Events are taken even when the layout is read anyway, so that none is left in the
    // connection's queue where the event loop would not see it.
    bool changed = TakeEvents();
    if (changed || always) Update(ReadLayout(display_.Get(), wanted_), forMaths, notes);
    // Taken only after Update has released it, as the mutex is not recursive.
    std::lock_guard<std::mutex> layoutLock(layoutMutex_);
    return layout_;
}

void MonitorTracker::Update(const MonitorLayout& layout, bool forMaths,
                            std::vector<MonitorNote>* notes) {
    std::lock_guard<std::mutex> lock(layoutMutex_);
    // Set before the comparison, so that the new size equals the used one and brings no
    // recalibration note.
    if (forMaths) {
        usedWidth_ = layout.placement.monitor.width;
        usedHeight_ = layout.placement.monitor.height;
    }
    std::vector<MonitorNote> found =
        MonitorNotes(layout_, layout, wanted_, usedWidth_, usedHeight_);
    notes->insert(notes->end(), found.begin(), found.end());
    layout_ = layout;
}

}  // namespace padlink
