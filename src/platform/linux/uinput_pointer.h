// Pointer input through a virtual absolute pointer created with uinput.
#pragma once

#include <cstdint>

struct libevdev_uinput;

namespace padlink {

// Name of the virtual device; the udev rules recognise it by this name.
constexpr const char* kVirtualPointerName = "Padlink virtual pointer";

class UinputPointer {
  public:
    UinputPointer() = default;
    UinputPointer(const UinputPointer&) = delete;
    UinputPointer& operator=(const UinputPointer&) = delete;
    ~UinputPointer() { Close(); }

    // Creates the virtual pointer; false when /dev/uinput cannot be opened or refuses it.
    bool Open();
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Sends one mouse_event form; called from one thread at a time (the reader thread).
    void Send(uint32_t flags, int32_t dx, int32_t dy);

  private:
    int fd_ = -1;
    libevdev_uinput* device_ = nullptr;
};

}  // namespace padlink
