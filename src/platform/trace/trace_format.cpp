// Formats platform effects as trace lines.
#include "platform/trace/trace_format.h"

#include <cinttypes>
#include <cstdio>

#include "platform/absolute_units.h"

namespace padlink::trace {

// Every effect becomes one line of text: a keyword, then its values, with Line putting the time in
// front. Free text goes through Escape, so a line break inside it cannot split the line;
// backslashes are doubled so that a typed "\n" stays distinct from a real line break. Pointer
// moves and buttons share the Mouse form, and both directions of HID traffic share Hex9.
std::string Escape(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += *p;
        }
    }
    return out;
}

std::string Hex9(const uint8_t report[9]) {
    // Nine bytes give 18 digits plus a terminator. Each call writes two digits and a terminator
    // that the next call overwrites, so 0x01 followed by 0xab begins "01ab".
    char buf[19];
    for (int i = 0; i < 9; ++i) std::snprintf(buf + 2 * i, 3, "%02x", report[i]);
    return std::string(buf, 18);
}

std::string Debug(const char* text) {
    return "debug " + Escape(text);
}
std::string StdOut(const char* text) {
    return "stdout " + Escape(text);
}

std::string Tone(uint32_t hz, uint32_t ms, bool sound) {
    return "tone " + std::to_string(hz) + " " + std::to_string(ms) + (sound ? " on" : " off");
}

std::string Mouse(uint32_t flags, int32_t dx, int32_t dy, uint32_t data, uintptr_t extra) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "mouse 0x%04x %" PRId32 " %" PRId32 " %" PRIu32 " %" PRIuPTR,
                  static_cast<unsigned>(flags), dx, dy, data, extra);
    return buf;
}

std::string Move(double x, double y, int width, int height) {
    // The two flags combine to 0x8001, and each pixel coordinate is scaled by its own screen
    // dimension.
    return Mouse(kMouseMove | kMouseAbsolute, AbsoluteUnits(x, width), AbsoluteUnits(y, height), 0,
                 0);
}

std::string Button(uint32_t button) {
    // The position fields are a constant 1 1, so a left press reads "mouse 0x0002 1 1 0 0"
    // wherever the pointer is.
    return Mouse(button, 1, 1, 0, 0);
}

std::string Awake() {
    return "awake";
}

std::string MessageBox(const char* caption, const char* text) {
    // A tab parts the caption from the text, since both may contain spaces.
    return "msgbox " + Escape(caption) + "\t" + Escape(text);
}

std::string Circle(int x, int y, TargetColour colour) {
    return "circle " + std::to_string(x) + " " + std::to_string(y) +
           (colour == TargetColour::Green ? " green" : " black");
}

std::string Repaint() {
    return "repaint";
}

std::string CalMessage(int wParam, int lParam) {
    return "calmsg " + std::to_string(wParam) + " " + std::to_string(lParam);
}

std::string HidOut(const uint8_t report[9]) {
    return "hid-out " + Hex9(report);
}
std::string HidIn(const uint8_t report[9]) {
    return "hid-in " + Hex9(report);
}
std::string Exit(int code) {
    return "exit " + std::to_string(code);
}

std::string Line(uint64_t ms, const std::string& body) {
    return std::to_string(ms) + " " + body;
}

}  // namespace padlink::trace
