// The driver on the simulated sensor, for one input.
#include "fuzz/support/sim_driver.h"

#include <cstring>

#include "fuzz/support/driver_reset.h"
#include "fuzz/support/scratch_dir.h"
#include "settings/product_def.h"

namespace padlink::fuzz {

// Surrounds one input with the process-wide state the driver needs. The constructor installs the
// platform and a zeroed shared block, then resets the driver; Connect adds the sensor and the wire
// that ties it to platform and dialog. The destructor resets again while platform and block are
// still installed, and only then withdraws them.
sim::ResponderTiming QuickResponder() {
    sim::ResponderTiming timing;
    timing.liftFrames = 2;
    timing.touchFrames = 5;
    return timing;
}

SimDriver::SimDriver()
    : plat_(std::make_unique<FuzzPlatform>()), block_(std::make_unique<ShareBlock>()) {
    SetPlatform(plat_.get());
    std::memset(block_.get(), 0, sizeof(ShareBlock));
    lpShare = block_.get();
    ResetDriverForInput();
    plat_->SetScreenSize(kSimScreenW, kSimScreenH);
    plat_->SetExecutableDir(ScratchDir());
    plat_->SetMomentHook([this] {
        if (companionOn_) companion_.Moment(*block_);
    });
}

SimDriver::~SimDriver() {
    // Hook and time budget go first, so that teardown plays no companion writes and no wait throws
    // TimeUsedUp out of the destructor.
    plat_->SetMomentHook(nullptr);
    plat_->SetTimeBudget(0);
    // The wire was built on the sensor, so it goes before it.
    wire_.reset();
    sensor_.reset();
    ResetDriverForInput();
    lpShare = nullptr;
    SetPlatform(nullptr);
}

void SimDriver::UseCoarseGeometry() {
    static const bool written = WriteScratchFile("Product_Def.dat", "100 75 8 8\n");
    (void)written;
    ReadProductDef();
}

void SimDriver::Connect(const sim::SimOptions& options, const sim::Flash& flash) {
    sensor_ = std::make_unique<sim::SimulatedSensor>(options);
    sensor_->Device().SetFlash(flash);
    sensor_->Responder().LearnRecord(flash.record);
    plat_->SetPerson(&sensor_->Responder());
    wire_ = std::make_unique<test::SensorWire>(*plat_, *sensor_, dialog_);
}

}  // namespace padlink::fuzz
