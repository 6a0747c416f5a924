// The calibration window served by padlink-sim: each target message becomes a touch.
#include "sim/cal_window_pen.h"

#include <atomic>
#include <thread>

#include "companion/cal_messages.h"
#include "companion/companion_socket.h"

namespace padlink::sim {

namespace {

constexpr int kWaitStepMs = 100;

// The run's notices (start, all targets taken, record stored) carry lParam 0 and wParam 4, 7
// or 5; every other message of the run is a target at (wParam, lParam).
bool IsTarget(const CalWireMessage& msg) {
    if (msg.message != kCalMessage) return false;
    return !(msg.lParam == 0 && (msg.wParam == kCalStart || msg.wParam == kCalStored ||
                                 msg.wParam == kCalTargetsDone));
}

}  // namespace

struct CalWindowPen::Server {
    CalWindowServer window;
    std::atomic<bool> stop{false};
    std::thread thread;
};

bool CalWindowPen::Start(const std::string& path, CalResponder& person, std::string* error) {
    Stop();
    const std::string where = path.empty() ? CalWindowPath() : path;
    auto* server = new Server;
    if (server->window.Listen(where) != CalWindowServer::ListenResult::Ok) {
        *error = "cannot serve the calibration window at " + where;
        delete server;
        return false;
    }
    server->thread = std::thread([server, &person] {
        while (!server->stop.load()) {
            CalWireMessage msg;
            if (server->window.Wait(&msg, kWaitStepMs) != CalWindowServer::WaitResult::Message)
                continue;
            // The touch starts once the driver has the answer and waits at the target.
            if (IsTarget(msg)) {
                person.ShowTarget(msg.wParam, msg.lParam);
            } else {
                person.EndTargets();
            }
            server->window.Answer(1);
        }
    });
    server_ = server;
    return true;
}

void CalWindowPen::Stop() {
    if (server_ == nullptr) return;
    server_->stop = true;
    server_->thread.join();
    server_->window.Close();
    delete server_;
    server_ = nullptr;
}

}  // namespace padlink::sim
