// The sensor on hidraw through hidapi: enumeration by vendor and product id, 100 ms reads.
#include <hidapi.h>

#include <cstring>
#include <mutex>

#include "platform/linux/linux_hid.h"

namespace padlink::linuxhid {

namespace {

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
        if (device == nullptr) return nullptr;
        return std::make_unique<HidapiLink>(device);
    }
};

}  // namespace

std::unique_ptr<HidTransport> MakeHidapiTransport() {
    return std::make_unique<HidapiTransport>();
}

}  // namespace padlink::linuxhid
