// A private Xvfb server for a test: started on a display number that Xvfb itself picks free,
// stopped at the end.
#pragma once

#include <sys/types.h>

#include <string>

namespace padlink::test {

class XvfbServer {
  public:
    XvfbServer() = default;
    // Starts at once, as Start does.
    XvfbServer(int width, int height) { Start(width, height); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { Stop(); }

    // Starts Xvfb with one screen of `width` x `height` x 24 and a black root, waits until it
    // takes clients, and points $DISPLAY at it. False when Xvfb cannot be started.
    bool Start(int width, int height);
    void Stop();
    bool Running() const { return pid_ > 0; }
    const std::string& Display() const { return display_; }  // ":N"

  private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace padlink::test
