// A private X server for a test: Xvfb on a display number of its own choosing.
#pragma once

#include <sys/types.h>

#include <string>

namespace padlink::test {

class XvfbServer {
  public:
    // Starts Xvfb with one screen of `width` x `height` x 24 and waits until it takes clients.
    XvfbServer(int width, int height);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }  // ":N"

  private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace padlink::test
