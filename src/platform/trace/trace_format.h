// The one-line text form of each platform effect, shared by the trace and the recording backend.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace padlink::trace {

// Backslash, line feed and carriage return escaped as \\ \n \r.
std::string Escape(const char* text);
std::string Hex9(const uint8_t report[9]);

// Each returns the line without its leading milliseconds and without a line feed.
std::string Debug(const char* text);
std::string StdOut(const char* text);
std::string Tone(uint32_t hz, uint32_t ms, bool sound);
std::string Mouse(uint32_t flags, int32_t dx, int32_t dy, uint32_t data, uintptr_t extra);
// A move to (x, y) screen pixels of a `width` × `height` screen, and a button event, in the
// mouse_event forms that the trace has always recorded: the move in absolute units, the button
// with position arguments of 1, 1 that move nothing.
std::string Move(double x, double y, int width, int height);
std::string Button(uint32_t button);
std::string Awake();
std::string MessageBox(const char* caption, const char* text);
std::string Circle(int x, int y, TargetColour colour);
std::string Repaint();
std::string CalMessage(int wParam, int lParam);
std::string HidOut(const uint8_t report[9]);
std::string HidIn(const uint8_t report[9]);
std::string Exit(int code);

// "<ms> <body>".
std::string Line(uint64_t ms, const std::string& body);

}  // namespace padlink::trace
