// The primary screen's size and the calibration targets drawn straight onto the screen.
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

namespace {
constexpr int kTargetRadius = 6;
constexpr int kPenWidth = 5;
}  // namespace

void Win32Platform::ScreenSize(int* width, int* height) {
    *width = GetSystemMetrics(SM_CXSCREEN);
    *height = GetSystemMetrics(SM_CYSCREEN);
    screenW_ = *width;
    screenH_ = *height;
}

// A ring of width 5 filled with the screen context's default brush, green while the target
// waits for the pen and black once it was captured.
void Win32Platform::DrawCircle(int x, int y, TargetColour colour) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return;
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
