// The sensor on hidraw through hidapi: enumeration by vendor and product id, 100 ms reads.
#include <hidapi.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/linux/install_layout.h"
#include "platform/linux/linux_hid.h"

namespace padlink::linuxhid {

namespace {

// A device node that exists but may not be opened: the person needs the rule that grants it,
// named by its installed place when the driver runs installed.
void TellNoAccess(const std::string& node) {
    std::string rule = InstalledPlace(ProgramDir(), "udev-rule");
    if (rule.empty()) rule = "70-padlink.rules";
    std::string text = "the sensor " + node +
                       " may not be opened by this user: permission denied. The udev rule " + rule +
                       " grants it to the user at the seat; install it, run `sudo udevadm "
                       "control --reload && sudo udevadm trigger` and plug the sensor in again";
    Plat().Tell(Notice::Error, text.c_str());
}

class HidapiLink : public HidLink {
  public:
    explicit HidapiLink(hid_device* device) : device_(device) {}
    ~HidapiLink() override { hid_close(device_); }

    HidReadResult Read(uint8_t report[9], uint32_t timeoutMs) override {
        uint8_t data[16];
        int n = hid_read_timeout(device_, data, 9, static_cast<int>(timeoutMs));
        if (n < 0) return HidReadResult::Failed;
        if (n == 0) return HidReadResult::Timeout;
        if (n == 8) {
            // An unnumbered report comes without its id byte; the core sees it with id 0.
            report[0] = 0;
            std::memcpy(report + 1, data, 8);
            return HidReadResult::Report;
        }
        if (n == 9) {
            std::memcpy(report, data, 9);
            return HidReadResult::Report;
        }
        return HidReadResult::Short;
    }

    bool Write(const uint8_t report[9]) override {
        // Byte 0 is the report id 0, which hidapi takes off before the 8 data bytes go out.
        return hid_write(device_, report, 9) == 9;
    }

  private:
    hid_device* device_;
};

class HidapiTransport : public HidTransport {
  public:
    HidapiTransport() {
        static std::once_flag once;
        std::call_once(once, [] { hid_init(); });
    }

    std::vector<HidDeviceInfo> Enumerate(uint16_t vendorId, uint16_t productId) override {
        lastFailure_ = HidFailure::NoDevice;
        std::vector<HidDeviceInfo> out;
        hid_device_info* list = hid_enumerate(vendorId, productId);
        for (hid_device_info* info = list; info != nullptr; info = info->next) {
            out.push_back(
                {info->path != nullptr ? info->path : "", info->vendor_id, info->product_id});
        }
        hid_free_enumeration(list);
        return out;
    }

    std::unique_ptr<HidLink> Open(const std::string& path, HidAccess) override {
        hid_device* device = hid_open_path(path.c_str());
        if (device == nullptr) {
            SayWhyNotOpened(path);
            return nullptr;
        }
        return std::make_unique<HidapiLink>(device);
    }

    HidFailure LastFailure() override { return lastFailure_; }

  private:
    // hidapi keeps no errno for a failed open: the node's permissions tell it.
    void SayWhyNotOpened(const std::string& node) {
        bool denied = access(node.c_str(), R_OK | W_OK) != 0 && errno == EACCES;
        lastFailure_ = denied ? HidFailure::NoAccess : HidFailure::NoDevice;
        if (denied) TellNoAccess(node);
    }

    std::atomic<HidFailure> lastFailure_{HidFailure::NoDevice};
};

}  // namespace

std::unique_ptr<HidTransport> MakeHidapiTransport() {
    return std::make_unique<HidapiTransport>();
}

}  // namespace padlink::linuxhid
