// padlinkctl targets on Windows: the calibration window "SCWCAL_WINDOW", a full-screen window
// over the primary monitor (the manifest makes the program per-monitor DPI aware, so it is in the
// physical pixels that the driver's targets are in). The driver finds it by its title when a run
// starts and sends it message 3034 for each notice and target; Esc cancels the run.
#include <string>

#include "companion/cal_messages.h"
#include "ctl/ctl_args.h"
#include "ctl/ctl_commands.h"
#include "ctl/driver_block.h"
#include "ctl/driver_signals.h"
#include "ctl/grid_request.h"
#include "ctl/target_progress.h"
#include "platform/win32/win32_api.h"

namespace padlink {

// Creates the calibration window hidden and pumps its messages until it is destroyed. The driver's
// messages and a timer both reach Proc on the thread that made the window, and go on to Take and
// Look, so the TargetsWindow they share needs no lock. Take updates the progress and invalidates
// the window, and Paint redraws everything from that progress. Ending goes through DestroyWindow,
// whose WM_DESTROY posts the quit message that stops the loop, so the exit code has to be set
// before that call.
const char* const kTargetsHelp =
    "Usage: padlinkctl targets [--repeat]\n"
    "\n"
    "Serves the calibration window \"SCWCAL_WINDOW\" to which the driver sends its targets\n"
    "during a calibration run: a full-screen window with the current target, the targets\n"
    "already captured and the count, shown while the run lasts. Esc cancels the run. Each\n"
    "message is also printed on a line of its own. Start it before 'padlinkctl calibrate'.\n"
    "\n"
    "  --repeat   serve one run after another until Ctrl+C (default: end after one run)\n"
    "\n"
    "Exit codes: 0 a run was served to its end (with --repeat: ended by Ctrl+C between runs),\n"
    "1 the driver is not running or left before the run ended, 2 usage error, 3 Ctrl+C during\n"
    "a run or before any, 4 the window cannot be served (another one is there).\n";

namespace {

constexpr UINT_PTR kLookTimer = 1;
// The timer's period in ms, which is about how long Ctrl+C or a vanished driver can go unnoticed.
constexpr UINT kLookMs = 100;
// Length in pixels of each of a cross's four arms, also used to keep the text away from the
// centre.
constexpr int kTargetArm = 24;

// Lives on TargetsCommand's stack while the window keeps a bare pointer to it, so it must outlast
// the window. The exit code starts as success, so a run that completes has nothing to set.
struct TargetsWindow {
    const CtlContext* ctx = nullptr;
    ShareBlock* block = nullptr;
    TargetProgress progress;
    bool repeat = false;
    bool inRun = false;
    int exitCode = kExitOk;
};

int RunTotal(ShareBlock* block) {
    // The block is not checked for null, because the command returns before making the window when
    // there is none.
    const int cols = ShareLoad(block->refNx);
    const int rows = ShareLoad(block->refNy);
    return GridFits(cols, rows) ? cols * rows : 0;
}

void DrawCross(HDC dc, TargetPoint p, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 3, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, p.x - kTargetArm, p.y, nullptr);
    // LineTo leaves out its end point, hence the extra pixel: for p.x = 100 the line goes from 76
    // to 125, with 125 itself excluded.
    LineTo(dc, p.x + kTargetArm + 1, p.y);
    MoveToEx(dc, p.x, p.y - kTargetArm, nullptr);
    LineTo(dc, p.x, p.y + kTargetArm + 1);
    // The old pen goes back first, as a pen must not be deleted while it is selected into a device
    // context.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void Paint(HWND window, const TargetsWindow& self) {
    PAINTSTRUCT ps;
    // BeginPaint also marks the window as painted; without it Windows would go on sending
    // WM_PAINT.
    HDC dc = BeginPaint(window, &ps);
    RECT area;
    GetClientRect(window, &area);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    for (int i = 0; i < self.progress.CapturedCount(); ++i)
        DrawCross(dc, self.progress.Captured(i), RGB(128, 128, 128));
    // Drawn after the captured ones, so the green cross stays on top where they overlap.
    if (self.progress.HasCurrent()) DrawCross(dc, self.progress.Current(), RGB(0, 255, 0));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    const std::string text = self.progress.HeadLine() + "\nEsc cancels";
    RECT line = area;
    // The text starts 72 pixels below the middle, clear of a cross drawn at the centre: on a
    // height of 1080 that is 540 + 72 = 612.
    line.top = area.bottom / 2 + 3 * kTargetArm;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &line, DT_CENTER | DT_NOPREFIX);
    EndPaint(window, &ps);
}

void Take(HWND window, TargetsWindow& self, WPARAM wParam, LPARAM lParam) {
    const CalWireMessage msg{kCalMessage, static_cast<int32_t>(wParam),
                             static_cast<int32_t>(lParam)};
    // Outside a run each message starts from fresh progress, before Take, so the message that
    // opens a run is already counted in it.
    if (!self.inRun) self.progress.Begin(RunTotal(self.block));
    const CalEvent event = self.progress.Take(msg);
    self.ctx->out << self.progress.Describe(msg, event) << "\n";
    self.ctx->out.flush();
    // A target also opens a run, for the case that no start message came. The window is shown and
    // brought to the front only on this change, not again for each target.
    if (event == CalEvent::Start || (!self.inRun && event == CalEvent::Target)) {
        self.inRun = true;
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
    }
    InvalidateRect(window, nullptr, TRUE);
    // Only the Stored message closes a run; after any other one the window stays as it is.
    if (event != CalEvent::Stored) return;
    self.inRun = false;
    ShowWindow(window, SW_HIDE);
    if (!self.repeat) DestroyWindow(window);
}

// The driver's end and Ctrl+C are looked for between messages.
void Look(HWND window, TargetsWindow& self) {
    // Ctrl+C is looked at first, so it decides the exit code when the driver has gone as well.
    if (self.ctx->Stopped()) {
        // Idle with --repeat gives kExitOk; idle without it, or in the middle of a run, gives
        // kExitGaveUp.
        self.exitCode = self.inRun || !self.repeat ? kExitGaveUp : kExitOk;
        DestroyWindow(window);
    } else if (!DriverStillThere(*self.ctx, self.block)) {
        self.ctx->err << "padlinkctl targets: the driver left before the run ended\n";
        self.exitCode = kExitNotRunning;
        DestroyWindow(window);
    }
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Creation hands over the state pointer here, and later messages find it in the window's user
    // data. The message still goes on to DefWindowProcA, whose result lets the creation continue.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TargetsWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // A message that comes before WM_NCCREATE finds no state yet and gets the default handling.
    if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
        case kCalMessage:
            Take(window, *self, wParam, lParam);
            return 0;
        case WM_PAINT:
            Paint(window, *self);
            return 0;
        case WM_KEYDOWN:
            if (wParam != VK_ESCAPE) break;
            // Only the request is sent; the window stays up until the driver's closing message
            // reaches Take.
            if (std::string problem; SendRunCancel(*self->ctx, &problem)) {
                self->ctx->out << "Esc: cancel sent to the driver\n";
            } else {
                self->ctx->err << "padlinkctl targets: " << problem << "\n";
            }
            self->ctx->out.flush();
            return 0;
        case WM_TIMER:
            Look(window, *self);
            return 0;
        case WM_DESTROY:
            // This makes GetMessageA return 0. The command's own result is in exitCode, not in
            // this argument.
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow(TargetsWindow* self) {
    const HINSTANCE module = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32515));  // the cross
    wc.lpszClassName = "PadlinkTargets";
    RegisterClassA(&wc);
    // The primary monitor, whose origin is the desktop's (0, 0).
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // Without WS_VISIBLE the window can be found by its title but stays off the screen until Take
    // shows it.
    return CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, kCalWindowName, WS_POPUP, 0, 0, width,
                           height, nullptr, nullptr, module, self);
}

}  // namespace

int TargetsCommand(const CtlContext& ctx, const CtlArgList& args) {
    TargetsWindow self;
    self.ctx = &ctx;
    CtlArgs in(args);
    while (!in.Done()) {
        if (in.Flag("--help")) {
            ctx.out << kTargetsHelp;
            return kExitOk;
        }
        if (in.Flag("--repeat")) {
            self.repeat = true;
            continue;
        }
        return UsageError(ctx, "targets", "unknown argument '" + in.Current() + "'");
    }
    // This has to come before MakeWindow, or the search would find the command's own window.
    if (FindWindowA(nullptr, kCalWindowName) != nullptr) {
        ctx.err << "padlinkctl targets: another window \"" << kCalWindowName
                << "\" is being served\n";
        return kExitWindowBusy;
    }
    self.block = OpenDriverBlock(ctx);
    if (self.block == nullptr) {
        SayNotRunning(ctx);
        return kExitNotRunning;
    }
    HWND window = MakeWindow(&self);
    if (window == nullptr) {
        ctx.err << "padlinkctl targets: the window \"" << kCalWindowName << "\" cannot be made\n";
        return kExitWindowBusy;
    }
    // GetMessageA blocks while nothing arrives, so the timer is what gets Look called on an idle
    // window.
    SetTimer(window, kLookTimer, kLookMs, nullptr);
    ctx.out << "serving " << kCalWindowName << "; Esc cancels the run\n";
    ctx.out.flush();
    MSG msg;
    // GetMessageA returns 0 for the quit message and -1 on an error, and both end the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return self.exitCode;
}

}  // namespace padlink
