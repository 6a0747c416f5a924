// A private Xvfb server for the desktop tests: started on a free display number, stopped at the
// end.
#pragma once

#include <sys/types.h>

#include <string>

namespace padlink::test {

class XvfbServer {
  public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { Stop(); }

    // Starts Xvfb with one screen of `geometry` ("WIDTHxHEIGHTxDEPTH") and a black root, and
    // points $DISPLAY at it. False when Xvfb cannot be started.
    bool Start(const char* geometry);
    void Stop();
    bool Running() const { return pid_ > 0; }
    const std::string& Name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace padlink::test
