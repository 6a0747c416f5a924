// Trace backend: one line per effect, flushed at once so that a watcher sees it live.
#include "platform/trace/trace_platform.h"

#include <cstdlib>

#include "platform/trace/trace_format.h"

namespace padlink {

// Wraps another platform: a traced call formats its arguments as text, hands that to Write, then
// forwards the same arguments to the inner backend. ScreenSize and HidRead call the inner backend
// first, because they need what it fills in. Times count from construction.
TracePlatform::TracePlatform(Platform& inner, std::FILE* out)
    : inner_(inner), out_(out), startMs_(inner.NowMs()) {}

void TracePlatform::Write(const std::string& body) {
    // Built when the inner clock reads 5000, a call at 5012 is stamped 12.
    std::string line = trace::Line(inner_.NowMs() - startMs_, body);
    line += '\n';
    // Held over both write and flush, so lines from different threads do not mix.
    std::lock_guard<std::mutex> lock(mutex_);
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
}

void TracePlatform::DebugOut(const char* text) {
    Write(trace::Debug(text));
    inner_.DebugOut(text);
}

void TracePlatform::StdOut(const char* text) {
    Write(trace::StdOut(text));
    inner_.StdOut(text);
}

void TracePlatform::MessageBox(const char* caption, const char* text) {
    Write(trace::MessageBox(caption, text));
    inner_.MessageBox(caption, text);
}

void TracePlatform::ToneOrWait(uint32_t hz, uint32_t ms, bool sound) {
    Write(trace::Tone(hz, ms, sound));
    inner_.ToneOrWait(hz, ms, sound);
}

void TracePlatform::PointerMove(double x, double y) {
    // Both sizes are 0 until ScreenSize has been called once.
    Write(trace::Move(x, y, screenW_.load(), screenH_.load()));
    inner_.PointerMove(x, y);
}

void TracePlatform::PointerButton(uint32_t button) {
    Write(trace::Button(button));
    inner_.PointerButton(button);
}

void TracePlatform::ScreenSize(int* width, int* height) {
    inner_.ScreenSize(width, height);
    screenW_ = *width;
    screenH_ = *height;
}

void TracePlatform::KeepAwake() {
    Write(trace::Awake());
    inner_.KeepAwake();
}

void TracePlatform::DrawCircle(int x, int y, TargetColour colour) {
    Write(trace::Circle(x, y, colour));
    inner_.DrawCircle(x, y, colour);
}

void TracePlatform::Repaint() {
    Write(trace::Repaint());
    inner_.Repaint();
}

void TracePlatform::SendCalMessage(int message, int wParam, int lParam) {
    // The line carries wParam and lParam but not the message number.
    Write(trace::CalMessage(wParam, lParam));
    inner_.SendCalMessage(message, wParam, lParam);
}

HidReadResult TracePlatform::HidRead(HidHandle* handle, uint8_t report[9], uint32_t timeoutMs) {
    HidReadResult result = inner_.HidRead(handle, report, timeoutMs);
    // Any other result leaves no line, and report is not read.
    if (result == HidReadResult::Report) Write(trace::HidIn(report));
    return result;
}

bool TracePlatform::HidWrite(HidHandle* handle, const uint8_t report[9]) {
    // Written before the attempt, so a failed write has its line too.
    Write(trace::HidOut(report));
    return inner_.HidWrite(handle, report);
}

void TracePlatform::ExitProcess(int code) {
    // Has to come first, as the inner call does not return.
    Write(trace::Exit(code));
    inner_.ExitProcess(code);
    std::abort();  // not reached: the real backend has ended the process
}

}  // namespace padlink
