// The virtual absolute pointer: ABS_X and ABS_Y over the mouse_event range and three mouse
// buttons, with no touch or pen bits, so that udev and libinput take it for an absolute mouse.
#include "platform/linux/uinput_pointer.h"

#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

#include "platform/linux/uinput_events.h"

namespace padlink {

namespace {

constexpr const char* kUinputPath = "/dev/uinput";

// The device description. The middle button is never sent, but the kernel's joystick handler
// leaves a device alone only when its keys are exactly left, right and middle and its axes
// exactly X and Y: that is how it recognises an absolute mouse.
libevdev* DescribePointer() {
    libevdev* dev = libevdev_new();
    if (dev == nullptr) return nullptr;
    libevdev_set_name(dev, kVirtualPointerName);
    libevdev_set_id_bustype(dev, BUS_VIRTUAL);
    libevdev_set_id_version(dev, 1);
    libevdev_enable_property(dev, INPUT_PROP_POINTER);
    libevdev_enable_event_type(dev, EV_SYN);
    libevdev_enable_event_code(dev, EV_SYN, SYN_REPORT, nullptr);
    libevdev_enable_event_type(dev, EV_KEY);
    libevdev_enable_event_code(dev, EV_KEY, BTN_LEFT, nullptr);
    libevdev_enable_event_code(dev, EV_KEY, BTN_RIGHT, nullptr);
    libevdev_enable_event_code(dev, EV_KEY, BTN_MIDDLE, nullptr);
    input_absinfo axis{};
    axis.minimum = kPointerAxisMin;
    axis.maximum = kPointerAxisMax;
    libevdev_enable_event_type(dev, EV_ABS);
    libevdev_enable_event_code(dev, EV_ABS, ABS_X, &axis);
    libevdev_enable_event_code(dev, EV_ABS, ABS_Y, &axis);
    return dev;
}

}  // namespace

bool UinputPointer::Open() {
    Close();
    int fd = open(kUinputPath, O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    libevdev* dev = DescribePointer();
    int rc = dev != nullptr ? libevdev_uinput_create_from_device(dev, fd, &device_) : -1;
    libevdev_free(dev);
    if (rc != 0) {
        device_ = nullptr;
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void UinputPointer::Close() {
    if (device_ != nullptr) libevdev_uinput_destroy(device_);
    if (fd_ >= 0) close(fd_);
    device_ = nullptr;
    fd_ = -1;
}

// A failed write (the device went away) loses that one event, as a lost mouse_event would.
void UinputPointer::Send(uint32_t flags, int32_t dx, int32_t dy) {
    if (fd_ >= 0) WriteMouseForm(fd_, flags, dx, dy);
}

}  // namespace padlink
