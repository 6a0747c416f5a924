// Starting the simulated sensor and the driver for the desktop's whole-program tests.
#include "desktop_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "core/share_block.h"
#include "device/device_ops.h"
#include "sim/camera.h"
#include "sim/simulated_sensor.h"
#include "tables/cal_record.h"

namespace padlink::test {

namespace {

// Runs padlink against padlink-sim in a temporary folder, and reads or writes the shared block
// from the test's side. Start launches the sensor first, because the driver's command line needs
// the port that the sensor prints, then waits for the block to be free, launches the driver and
// checks its state and trace. Stop ends them in the reverse order. The folder's files carry what
// the two programs report, while DriverStateNow and RequestCalibration reach the driver only
// through the block, so they work without a session object.
constexpr int kGridColumns = 4;
constexpr int kGridRows = 3;
constexpr int kGridSideSpace = 5;

// HW.txt without tones (a start-up is seconds shorter), targets drawn, and the pointer mode.
std::string HwText(int holdMode) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "R_Start 200\nH 1239\nR_Mode 22\nBuffThr 88\nR 0\nbwuse 0\nmaxW 16\nPreSet 0\n"
                  "V 0\nSide 0\nCalAlg 0\ndL 0\ndR 0\ndT 0\ndB 0\nmaxOn 0\nBeepOn 0\nDotOn 1\n"
                  "spX 0.0\nspY 0.0\nmoveThr 0\nSpare22 0\nVInfo 0\nBar 1\nHoldMode %d\n"
                  "SignKMode 0\nSpare27 0\nSpare28 0\nSpare29 0\nvendorID 1209\nproductID 0001\n",
                  holdMode);
    return text;
}

// The port padlink-sim reports on the first line of its output; 0 until it is there.
int ListeningPort(const std::string& outputPath) {
    int port = 0;
    // An empty text makes sscanf return EOF, and a different first line gives 0; both count as no
    // port yet, so the caller can simply keep polling.
    if (std::sscanf(ReadFileText(outputPath).c_str(), "listening on 127.0.0.1:%d", &port) != 1)
        return 0;
    return port;
}

// A driver of another test run may hold the one shared block: the next driver would then join
// it instead of running stand alone. Waits for it to go.
bool WaitForFreeShareBlock(int timeoutMs) {
    // The stale block is removed again on each poll, since its holder may end at any moment during
    // the wait.
    return WaitFor(
        [] {
            RemoveStaleShareBlock();
            return ReadShareBlockCopy().empty();
        },
        timeoutMs);
}

std::string Tail(const std::string& text, size_t lines) {
    size_t at = text.size();
    // Runs lines + 1 times because the newline that ends the text uses up the first search. For
    // "a\nb\nc\n" and lines = 1, the searches find 5 and then 3, and the text after 3 is "c\n".
    for (size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n)
        at = text.rfind('\n', at - 1);
    // With fewer lines than asked for, rfind runs out of newlines and the whole text is returned.
    return at == std::string::npos ? text : text.substr(at + 1);
}

}  // namespace

bool WriteCalibratedFlash(const std::string& path, std::string* error) {
    sim::SimOptions options;
    options.camera.screenW = kScreenW;
    options.camera.screenH = kScreenH;
    sim::SimulatedSensor sensor(options);
    // Starts from the contents of a freshly built sensor, so that only the calibration record
    // differs from that sensor's flash.
    sim::Flash flash = sensor.Device().FlashContents();
    sim::Camera camera(options.camera);
    std::vector<sim::PenState> targets =
        sim::GridTargets({kGridColumns, kGridRows, kGridSideSpace}, kScreenW, kScreenH);
    // PackCalRecord gets the whole arrays; entries past the last target stay 0.
    double u[kMaxCalPoints] = {};
    double v[kMaxCalPoints] = {};
    for (size_t k = 0; k < targets.size(); ++k)
        camera.ToSensor(targets[k].x, targets[k].y, &u[k], &v[k]);
    PackCalRecord(kGridColumns, kGridRows, kGridSideSpace, u, v, flash.record.data());
    // The checksum goes into the record's last byte, and is computed only once the grid and points
    // are packed; a later change to the record would need it computed again.
    flash.record[kCalRecordBytes - 1] = CalRecordChecksum(flash.record.data());
    return sim::WriteFlashFile(path, flash, error);
}

bool DesktopSession::Start(const SessionSettings& settings, std::string* error) {
    // Ends an earlier run first, while dir_ still names its folder; a session can therefore be
    // started again.
    Stop();
    dir_ = MakeTempDir();
    const std::string runtimeDir = dir_ + "/run";
    // Mode 0700 is what the XDG specification demands of a runtime directory.
    mkdir(runtimeDir.c_str(), 0700);
    WriteFileText(dir_ + "/HW.txt", HwText(settings.holdMode));

    char screen[32];
    std::snprintf(screen, sizeof screen, "%dx%d", kScreenW, kScreenH);
    char grid[32];
    // Gives "4x3:5", from the same constants that WriteCalibratedFlash uses, so the simulator's
    // grid and the stored record agree.
    std::snprintf(grid, sizeof grid, "%dx%d:%d", kGridColumns, kGridRows, kGridSideSpace);
    // Port 0 lets the system pick a free port, so parallel runs don't collide; the real number is
    // then read from sim.out.
    std::vector<std::string> simArgs = {
        BuildDir() + "/padlink-sim", "--listen", "127.0.0.1:0", "--screen", screen, "--grid", grid};
    if (settings.heldAtStart) simArgs.push_back("--held");
    if (!settings.flashFile.empty()) {
        simArgs.push_back("--flash");
        simArgs.push_back(settings.flashFile);
    }
    if (!settings.penScript.empty()) {
        WriteFileText(dir_ + "/pen.txt", settings.penScript);
        simArgs.push_back("--script");
        simArgs.push_back(dir_ + "/pen.txt");
    }
    sim_ = std::make_unique<ChildProcess>(simArgs, std::vector<std::string>{}, dir_ + "/sim.out",
                                          dir_ + "/sim.err");
    int port = 0;
    // The lambda stores the port as it polls, so after success `port` holds the value for the
    // driver's --sensor option.
    if (!sim_->Started() ||
        !WaitFor([&] { return (port = ListeningPort(dir_ + "/sim.out")) > 0; }, 5000)) {
        *error = "padlink-sim does not listen\n" + Report();
        // A failed start leaves its children in place; the next Start, Stop or the destructor ends
        // them.
        return false;
    }

    if (!WaitForFreeShareBlock(60000)) {
        *error = "another process keeps /ScwMapFile";
        return false;
    }
    std::vector<std::string> driverArgs = {BuildDir() + "/padlink",
                                           "--sensor",
                                           "tcp:127.0.0.1:" + std::to_string(port),
                                           "--pointer",
                                           "xtest",
                                           "--trace",
                                           dir_ + "/trace.txt",
                                           "--config-dir",
                                           dir_};
    // The caller's options come after the fixed ones.
    driverArgs.insert(driverArgs.end(), settings.driverArgs.begin(), settings.driverArgs.end());
    driver_ = std::make_unique<ChildProcess>(
        driverArgs, std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtimeDir},
        dir_ + "/padlink.out", dir_ + "/padlink.err", dir_);
    if (!driver_->Started() || !WaitForDriverState(Running, 30000)) {
        *error = "the driver does not reach DriverState 9\n" + Report();
        return false;
    }
    // Checked only after Running is reached, because a driver that joined a foreign block could
    // reach that state too. The leading space and the newline make the match cover one whole event
    // after its time stamp.
    if (Trace().find(" debug GlidexHID running stand alone!\n") == std::string::npos) {
        *error = "the driver joined a shared block it did not create\n" + Report();
        return false;
    }
    return true;
}

void DesktopSession::Stop() {
    if (driver_) {
        // The driver goes first, so its sensor is still connected while it shuts down; were the
        // sensor to go first, the lost connection would end the driver instead of the signal.
        driver_->Signal(SIGTERM);
        driver_->WaitExit(5000, nullptr);
        driver_.reset();
    }
    if (sim_) {
        sim_->Signal(SIGTERM);
        sim_->WaitExit(5000, nullptr);
        sim_.reset();
    }
}

std::string DesktopSession::Trace() const {
    return ReadFileText(dir_ + "/trace.txt");
}

std::string DesktopSession::Report() const {
    return "folder " + dir_ + "\n--- trace (end):\n" + Tail(Trace(), 40) +
           "--- padlink stderr (end):\n" + Tail(ReadFileText(dir_ + "/padlink.err"), 10) +
           "--- padlink-sim stderr:\n" + Tail(ReadFileText(dir_ + "/sim.err"), 10);
}

int32_t DriverStateNow() {
    return ShareInt(ReadShareBlockCopy(), offsetof(ShareBlock, DriverState));
}

bool WaitForDriverState(int32_t state, int timeoutMs) {
    // Sees only the state at each poll, so a state that passes quickly can be missed.
    return WaitFor([state] { return DriverStateNow() == state; }, timeoutMs);
}

bool RequestCalibration(int columns, int rows, int sideSpace) {
    // Without O_CREAT this fails when no block exists, rather than making one that a later driver
    // would join.
    int fd = shm_open(ShareBlockShmName().c_str(), O_RDWR, 0);
    if (fd < 0) return false;
    void* view = mmap(nullptr, kShareBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (view == MAP_FAILED) return false;
    ShareBlock* block = static_cast<ShareBlock*>(view);
    ShareStore(block->refNx, columns);
    ShareStore(block->refNy, rows);
    ShareStore(block->sideSpace, sideSpace);
    // The request last, released after the grid it names, as a companion writes it.
    std::atomic_ref<int32_t>(block->CalibF).store(1, std::memory_order_release);
    munmap(view, kShareBlockSize);
    // True means that the request was written, not that the driver has taken it.
    return true;
}

}  // namespace padlink::test
