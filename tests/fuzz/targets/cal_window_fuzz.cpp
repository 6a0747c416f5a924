// Fuzz target: the calibration window's socket as padlinkctl targets serves it. Senders connect,
// send any bytes in any pieces, read their answers or not, and leave, while the window takes the
// messages one at a time, follows the run they describe and answers each.
//
// Input: operations until the input ends (see the switch). Every message the window takes must
// be the next whole twelve bytes one of the senders sent.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "companion/companion_socket.h"
#include "ctl/target_progress.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/require.h"
#include "fuzz/support/scratch_dir.h"

namespace padlink::fuzz {
namespace {

// More senders than the window serves at once: the last ones are refused.
constexpr size_t kMaxSenders = 10;

bool Same(const CalWireMessage& a, const CalWireMessage& b) {
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

struct Sender {
    int fd = -1;
    std::deque<uint8_t> sent;  // bytes sent and not yet taken as a message
};

class WindowRun {
  public:
    explicit WindowRun(const std::string& path) : path_(path) {
        Require(server_.Listen(path) == CalWindowServer::ListenResult::Ok,
                "the calibration window cannot be served");
    }
    ~WindowRun() {
        for (Sender& s : senders_) CloseCalSocket(s.fd);
        server_.Close();
    }
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    void Operate(FuzzInput& in);

  private:
    Sender* Pick(FuzzInput& in) {
        if (senders_.empty()) return nullptr;
        Sender& s = senders_[in.Below(static_cast<int>(senders_.size()))];
        return s.fd >= 0 ? &s : nullptr;
    }
    void Connect();
    void Send(FuzzInput& in);
    void Leave(FuzzInput& in);
    void ReadAnswers(FuzzInput& in);
    void TakeMessage();
    // The sender whose next twelve bytes are `msg`; they are taken off its bytes.
    bool TakeFromASender(const CalWireMessage& msg);

    std::string path_;
    CalWindowServer server_;
    std::vector<Sender> senders_;
    TargetProgress progress_;
};

void WindowRun::Connect() {
    if (senders_.size() >= kMaxSenders) return;
    Sender s;
    s.fd = ConnectCalWindow(path_);
    senders_.push_back(s);
}

void WindowRun::Send(FuzzInput& in) {
    Sender* s = Pick(in);
    std::string bytes = in.Text(3 * kCalWireSize);
    if (s == nullptr) return;
    ssize_t n = send(s->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) s->sent.insert(s->sent.end(), bytes.begin(), bytes.begin() + n);
}

void WindowRun::Leave(FuzzInput& in) {
    Sender* s = Pick(in);
    if (s == nullptr) return;
    // Whole messages sent before leaving may still be taken; a part of one never is.
    CloseCalSocket(s->fd);
    s->fd = -1;
}

void WindowRun::ReadAnswers(FuzzInput& in) {
    Sender* s = Pick(in);
    if (s == nullptr) return;
    uint8_t answers[64];
    while (recv(s->fd, answers, sizeof answers, MSG_DONTWAIT) > 0) {
    }
}

bool WindowRun::TakeFromASender(const CalWireMessage& msg) {
    for (Sender& s : senders_) {
        if (s.sent.size() < kCalWireSize) continue;
        uint8_t wire[kCalWireSize];
        std::copy(s.sent.begin(), s.sent.begin() + kCalWireSize, wire);
        if (!Same(DecodeCalWire(wire), msg)) continue;
        s.sent.erase(s.sent.begin(), s.sent.begin() + kCalWireSize);
        return true;
    }
    return false;
}

void WindowRun::TakeMessage() {
    CalWireMessage msg;
    CalWindowServer::WaitResult result = server_.Wait(&msg, 0);
    Require(result != CalWindowServer::WaitResult::Failed, "the window's socket failed");
    if (result != CalWindowServer::WaitResult::Message) return;
    Require(TakeFromASender(msg), "the window took a message that no sender sent whole");
    uint8_t wire[kCalWireSize];
    EncodeCalWire(msg, wire);
    Require(Same(DecodeCalWire(wire), msg), "a message does not come back from its wire form");
    CalEvent event = progress_.Take(msg);
    if (event == CalEvent::Start) progress_.Begin(12);
    (void)progress_.Describe(msg, event);
    (void)progress_.HeadLine();
    Require(progress_.CapturedCount() <= TargetProgress::kMaxPoints,
            "the window keeps more captured targets than it has room for");
    server_.Answer(1);
}

void WindowRun::Operate(FuzzInput& in) {
    switch (in.Below(6)) {
        case 0:
            Connect();
            break;
        case 1:
        case 2:
            Send(in);
            break;
        case 3:
            Leave(in);
            break;
        case 4:
            ReadAnswers(in);
            break;
        default:
            TakeMessage();
            break;
    }
}

}  // namespace
}  // namespace padlink::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace padlink::fuzz;
    FuzzInput in(data, size);
    WindowRun run(ScratchDir() + "/SCWCAL_WINDOW");
    while (!in.Empty()) run.Operate(in);
    return 0;
}
