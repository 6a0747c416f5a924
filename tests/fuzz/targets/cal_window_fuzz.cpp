// Fuzz target: the calibration window's socket as padlinkctl targets serves it. Senders connect,
// send any bytes in any pieces and leave, while the window takes the messages one at a time,
// follows the run they describe and answers each.
//
// Input: operations until the input ends (see Operate). Every message the window takes must be
// the next whole twelve bytes of the sender it answers: each answer carries a number of its own,
// so the sender that receives it is the one the message came from. A message whose sender has
// left is matched against the senders that have left.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "companion/companion_socket.h"
#include "ctl/target_progress.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/require.h"
#include "fuzz/support/scratch_dir.h"
#include "fuzz/support/verbose.h"

namespace padlink::fuzz {
namespace {

// More senders than the window serves at once: the last ones are refused.
constexpr size_t kMaxSenders = 10;

bool Same(const CalWireMessage& a, const CalWireMessage& b) {
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

struct Sender {
    int fd = -1;
    bool left = false;
    std::deque<uint8_t> sent;  // bytes sent and not yet taken as a message

    // Whether the next whole message of this sender is `msg`.
    bool Next(const CalWireMessage& msg) const {
        if (sent.size() < kCalWireSize) return false;
        uint8_t wire[kCalWireSize];
        std::copy(sent.begin(), sent.begin() + kCalWireSize, wire);
        return Same(DecodeCalWire(wire), msg);
    }
    void TakeNext() { sent.erase(sent.begin(), sent.begin() + kCalWireSize); }
    // Whether `answer` has arrived; every answer before it is read too.
    bool Received(uint8_t answer) const {
        uint8_t got[64];
        bool seen = false;
        for (ssize_t n; (n = recv(fd, got, sizeof got, MSG_DONTWAIT)) > 0;) {
            for (ssize_t i = 0; i < n; ++i) seen = seen || got[i] == answer;
        }
        return seen;
    }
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
    // A sender that is still connected, or null.
    Sender* Pick(FuzzInput& in) {
        if (senders_.empty()) return nullptr;
        Sender& s = senders_[in.Below(static_cast<int>(senders_.size()))];
        return s.fd >= 0 ? &s : nullptr;
    }
    void Connect();
    void Send(FuzzInput& in);
    void Leave(FuzzInput& in);
    void TakeMessage();
    void Follow(const CalWireMessage& msg);
    // The message came from the sender that received `answer`, or from one that has left.
    void Attribute(const CalWireMessage& msg, bool answered, uint8_t answer);

    std::string path_;
    CalWindowServer server_;
    std::vector<Sender> senders_;
    TargetProgress progress_;
    uint8_t answers_ = 0;
    // Two senders that have left had the same next message: which one was taken is unknown, and
    // the messages are no longer checked.
    bool uncertain_ = false;
};

void WindowRun::Connect() {
    if (senders_.size() >= kMaxSenders) return;
    Sender s;
    s.fd = ConnectCalWindow(path_);
    senders_.push_back(s);
    Tell("sender %zu connects: %s", senders_.size() - 1, s.fd >= 0 ? "yes" : "no");
}

void WindowRun::Send(FuzzInput& in) {
    Sender* s = Pick(in);
    std::string bytes = in.Text(3 * kCalWireSize);
    if (s == nullptr) return;
    ssize_t n = send(s->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) s->sent.insert(s->sent.end(), bytes.begin(), bytes.begin() + n);
    Tell("sender %td sends %zu bytes: %zd went", s - senders_.data(), bytes.size(), n);
}

void WindowRun::Leave(FuzzInput& in) {
    Sender* s = Pick(in);
    if (s == nullptr) return;
    // Whole messages sent before leaving may still be taken; a part of one never is.
    Tell("sender %td leaves with %zu bytes not taken", s - senders_.data(), s->sent.size());
    CloseCalSocket(s->fd);
    s->fd = -1;
    s->left = true;
}

void WindowRun::Attribute(const CalWireMessage& msg, bool answered, uint8_t answer) {
    if (answered) {
        for (Sender& s : senders_) {
            if (s.fd < 0 || !s.Received(answer)) continue;
            Require(s.Next(msg), "the window took a message that its sender did not send whole");
            s.TakeNext();
            return;
        }
        Require(false, "the window's answer reached no sender");
    }
    Sender* from = nullptr;
    for (Sender& s : senders_) {
        if (!s.left || !s.Next(msg)) continue;
        if (from != nullptr) uncertain_ = true;
        from = from != nullptr ? from : &s;
    }
    Require(from != nullptr, "the window took a message that no sender sent whole");
    from->TakeNext();
}

void WindowRun::Follow(const CalWireMessage& msg) {
    uint8_t wire[kCalWireSize];
    EncodeCalWire(msg, wire);
    Require(Same(DecodeCalWire(wire), msg), "a message does not come back from its wire form");
    CalEvent event = progress_.Take(msg);
    if (event == CalEvent::Start) progress_.Begin(12);
    (void)progress_.Describe(msg, event);
    (void)progress_.HeadLine();
    Require(progress_.CapturedCount() <= TargetProgress::kMaxPoints,
            "the window keeps more captured targets than it has room for");
}

void WindowRun::TakeMessage() {
    CalWireMessage msg;
    CalWindowServer::WaitResult result = server_.Wait(&msg, 0);
    Require(result != CalWindowServer::WaitResult::Failed, "the window's socket failed");
    Tell("the window waits: %d, message %d %d %d", static_cast<int>(result), msg.message,
         msg.wParam, msg.lParam);
    if (result != CalWindowServer::WaitResult::Message) return;
    Follow(msg);
    uint8_t answer = ++answers_;
    bool answered = server_.Answer(answer);
    if (!uncertain_) Attribute(msg, answered, answer);
}

void WindowRun::Operate(FuzzInput& in) {
    switch (in.Below(5)) {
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
