// HID devices on Windows: the HID interface class through SetupAPI, a synchronous handle for
// output reports and an overlapped one for input reports.
#include "platform/win32/win32_hid_api.h"
// SetupAPI builds on windows.h.
#include <setupapi.h>

#include <cstring>

#include "platform/win32/win32_link.h"

namespace padlink {

namespace {

constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kReportSize = 9;

class HidDevice : public Win32Link {
  public:
    HidDevice(HANDLE file, HANDLE readEvent) : file_(file), readEvent_(readEvent) {}
    ~HidDevice() override {
        CloseHandle(file_);
        if (readEvent_ != nullptr) CloseHandle(readEvent_);
    }

    // One overlapped read of 9 bytes, waited for at most `timeoutMs`. A read that does not
    // complete in time is cancelled, and the cancelled read is waited for before this returns,
    // so the buffer and the overlapped record are free again for the next read.
    HidReadResult Read(uint8_t report[9], uint32_t timeoutMs) override {
        if (readEvent_ == nullptr) return HidReadResult::Failed;  // the write handle
        overlapped_ = OVERLAPPED{};
        overlapped_.hEvent = readEvent_;
        if (!ReadFile(file_, buffer_, kReportSize, nullptr, &overlapped_) &&
            GetLastError() != ERROR_IO_PENDING) {
            return HidReadResult::Failed;  // a device that is gone refuses the read at once
        }
        if (WaitForSingleObject(readEvent_, timeoutMs) == WAIT_OBJECT_0)
            return Finish(report, FALSE);
        CancelIo(file_);
        return Finish(report, TRUE);
    }

    bool Write(const uint8_t report[9]) override {
        uint8_t out[kReportSize];
        std::memcpy(out, report, kReportSize);
        DWORD written = 0;
        return WriteFile(file_, out, kReportSize, &written, nullptr) && written == kReportSize;
    }

  private:
    // The read's outcome. After a cancel, a read that completed in the meantime still counts.
    HidReadResult Finish(uint8_t report[9], BOOL afterCancel) {
        DWORD got = 0;
        if (!GetOverlappedResult(file_, &overlapped_, &got, afterCancel)) {
            if (afterCancel && GetLastError() == ERROR_OPERATION_ABORTED)
                return HidReadResult::Timeout;
            return HidReadResult::Failed;
        }
        if (got != kReportSize) return HidReadResult::Short;
        std::memcpy(report, buffer_, kReportSize);
        return HidReadResult::Report;
    }

    HANDLE file_;
    HANDLE readEvent_;
    OVERLAPPED overlapped_{};
    uint8_t buffer_[kReportSize] = {};
};

// The device path of interface `index` of `set`; false when there is no such interface.
bool InterfacePath(HDEVINFO set, const GUID& guid, DWORD index, std::string* path, bool* more) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    *more = SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, &data) != FALSE;
    if (!*more) return false;
    DWORD needed = 0;
    SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &needed, nullptr);
    if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) return false;
    std::vector<uint8_t> storage(needed);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage.data());
    // The size of the fixed part as this build lays it out (5 in 32-bit builds, 8 in 64-bit).
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (!SetupDiGetDeviceInterfaceDetailA(set, &data, detail, needed, nullptr, nullptr))
        return false;
    *path = detail->DevicePath;
    return true;
}

// Vendor and product id of the device at `path`; false when it cannot be opened or asked. The
// ids need no access to the device's reports: opened with none, a sensor that another program
// holds, or that this user may not use, is still listed, and its open then says why.
bool ReadAttributes(const std::string& path, HidDeviceInfo* info) {
    HANDLE file = CreateFileA(path.c_str(), 0, kShare, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    bool ok = HidD_GetAttributes(file, &attributes) != FALSE;
    CloseHandle(file);
    if (!ok) return false;
    info->path = path;
    info->vendorId = attributes.VendorID;
    info->productId = attributes.ProductID;
    return true;
}

}  // namespace

std::vector<HidDeviceInfo> EnumerateHidDevices() {
    std::vector<HidDeviceInfo> devices;
    GUID guid;
    HidD_GetHidGuid(&guid);
    HDEVINFO set =
        SetupDiGetClassDevsA(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return devices;
    bool more = true;
    for (DWORD index = 0; more; ++index) {
        std::string path;
        HidDeviceInfo info;
        if (InterfacePath(set, guid, index, &path, &more) && ReadAttributes(path, &info))
            devices.push_back(info);
    }
    SetupDiDestroyDeviceInfoList(set);
    return devices;
}

Win32Link* OpenHidDevice(const std::string& path, HidAccess access) {
    if (access == HidAccess::Write) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShare, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        return file == INVALID_HANDLE_VALUE ? nullptr : new HidDevice(file, nullptr);
    }
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE readEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (readEvent == nullptr) {
        CloseHandle(file);
        return nullptr;
    }
    return new HidDevice(file, readEvent);
}

}  // namespace padlink
