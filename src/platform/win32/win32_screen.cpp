// The sensor's screen (its monitor, in physical pixels) and the calibration targets drawn straight
// onto it.
#include <string>

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_monitors.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

namespace {
constexpr int kTargetRadius = 6;
constexpr int kPenWidth = 5;
}  // namespace

// The monitor is looked up at every call, so that a change of resolution or of the monitors'
// arrangement between two runs is followed. The line says where the screen is when it changes.
void Win32Platform::ScreenSize(int* width, int* height) {
    Win32Monitor monitor;
    if (!FindMonitor(options_.output, &monitor)) FindMonitor("", &monitor);  // unplugged since
    *width = monitor.rect.right - monitor.rect.left;
    *height = monitor.rect.bottom - monitor.rect.top;
    screenX_ = monitor.rect.left;
    screenY_ = monitor.rect.top;
    screenW_ = *width;
    screenH_ = *height;
    std::string text = "the screen is " + std::to_string(*width) + " x " + std::to_string(*height);
    if (!monitor.name.empty())
        text += " (monitor " + std::to_string(monitor.number) + ", " + monitor.name + ")";
    std::lock_guard<std::mutex> lock(screenSaidMutex_);
    if (text == screenSaid_) return;
    screenSaid_ = text;
    Tell(Notice::Info, text.c_str());
}

// A ring of width 5 filled with the screen context's default brush, green while the target
// waits for the pen and black once it was captured; at the sensor's monitor's origin.
void Win32Platform::DrawCircle(int x, int y, TargetColour colour) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return;
    x += screenX_.load();
    y += screenY_.load();
    COLORREF rgb = colour == TargetColour::Green ? RGB(50, 255, 0) : RGB(0, 0, 0);
    HPEN pen = CreatePen(PS_SOLID, kPenWidth, rgb);
    HGDIOBJ old = SelectObject(screen, pen);
    Ellipse(screen, x - kTargetRadius, y - kTargetRadius, x + kTargetRadius, y + kTargetRadius);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    DeleteObject(pen);
}

// Every window repaints, which wipes the targets off the screen.
void Win32Platform::Repaint() {
    InvalidateRect(nullptr, nullptr, FALSE);
}

}  // namespace padlink
