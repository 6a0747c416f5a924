// The hidden main dialog: connection, send timer, report dispatch and every orderly way out.
#pragma once

#include <atomic>
#include <cstdint>

namespace padlink {

class CPadlinkDlg {
  public:
    // Registers the driver's end for this dialog (see app/driver_end.h).
    CPadlinkDlg();
    ~CPadlinkDlg();
    CPadlinkDlg(const CPadlinkDlg&) = delete;
    CPadlinkDlg& operator=(const CPadlinkDlg&) = delete;

    // Start: empties the channel, opens the shared block, connects. Returns true.
    bool OnInitDialog();
    // Reads HW.txt, opens the sensor, starts the send timer and the start-up thread.
    void Connect();
    // A device-interface notification of the HID class, by event code (the window procedure).
    void OnDeviceChange(uint32_t event);
    // After a removal: ends the process unless the sensor reports within 200 ms.
    void RemovalProbe();
    // A control's click: 1 "Exit", 1006 the Run/Hold test, 1007 the download test.
    void OnCommand(int control);
    void OnRunHoldTest();
    void OnDownloadTest();

    // The send timer (timer id 1, every 15 ms): one output report per tick at most.
    void SendTick();
    // Every input report, on the reader thread; null after a failed read. May clear byte 7.
    void OnSensorReport(uint8_t* report);
    // The platform cancelled the dialog: the driver ends as asked to stop.
    [[noreturn]] void OnCancel();
    // The "Exit" control: the driver ends without a tone.
    [[noreturn]] void Shutdown();

    // Set when a report write fails; nothing more is sent until the next connection.
    std::atomic<bool> WriteFailed{false};
    // The output report that the send timer fills and sends; bytes 5 to 8 stay zero.
    uint8_t OutReport[9] = {};
};

}  // namespace padlink
