// The two long stages of the table build, kept between inputs for as long as their inputs stay
// the same. Whole start-ups and calibration runs build the tables every time, mostly from one of
// a few calibrations: redoing those stages would cost most of a second of every input.
//
// The targets that use this link with --wrap for both stages (tests/fuzz/CMakeLists.txt): the
// build then calls the functions below in their place. The forward model (FwdU, FwdV) of the
// last few working sets is kept; for one of them it is put back and the search tables derived
// from it again, as the stage itself does. The inversion is redone unless nothing it depends on
// changed since it last ran. Neither stage talks to the platform, so an input sees the same
// moments whether a stage ran or was kept.
#include <algorithm>
#include <cstring>
#include <list>
#include <vector>

#include "tables/mapping_tables.h"
#include "tables/screen_search.h"

namespace padlink::fuzz {
namespace {

// Forward models kept, most recently used first (each takes about 14 MB).
constexpr size_t kKeptModels = 8;

bool SameWork(const MapWorkingSet& a, const MapWorkingSet& b) {
    return a.nx == b.nx && a.ny == b.ny && std::memcmp(a.nodeX, b.nodeX, sizeof a.nodeX) == 0 &&
           std::memcmp(a.nodeY, b.nodeY, sizeof a.nodeY) == 0 &&
           std::memcmp(a.u, b.u, sizeof a.u) == 0 && std::memcmp(a.v, b.v, sizeof a.v) == 0;
}

struct KeptModel {
    MapWorkingSet work;
    std::vector<double> fwdU, fwdV;
};

std::list<KeptModel> models;
// The working set the forward tables and the search tables hold now, if known.
bool liveValid = false;
MapWorkingSet liveWork;

void KeepLiveModel() {
    if (models.size() == kKeptModels) models.pop_back();
    const double* u = &tables.FwdU[0][0];
    const double* v = &tables.FwdV[0][0];
    models.push_front({tables.MapWork, std::vector<double>(u, u + kFwdW * kFwdH),
                       std::vector<double>(v, v + kFwdW * kFwdH)});
}

// Puts a kept model back as the live one; false when none is kept for the working set.
bool RestoreModel() {
    auto kept = std::find_if(models.begin(), models.end(),
                             [](const KeptModel& m) { return SameWork(m.work, tables.MapWork); });
    if (kept == models.end()) return false;
    models.splice(models.begin(), models, kept);
    std::copy(kept->fwdU.begin(), kept->fwdU.end(), &tables.FwdU[0][0]);
    std::copy(kept->fwdV.begin(), kept->fwdV.end(), &tables.FwdV[0][0]);
    BuildSearchTables();
    return true;
}

// What the inversion depends on besides the forward model: the sensor grid.
struct SensorGrid {
    int nodesU, nodesV, cellU, cellV;
    bool operator==(const SensorGrid&) const = default;
};

bool inverseValid = false;
MapWorkingSet inverseWork;
SensorGrid inverseGrid{};

SensorGrid CurrentSensorGrid() {
    return {TableNodesU(), TableNodesV(), geometry.CellU, geometry.CellV};
}

}  // namespace
}  // namespace padlink::fuzz

extern "C" {

void __real__ZN7padlink18BuildForwardTablesEv();
void __real__ZN7padlink18InvertForwardModelEv();

// BuildForwardTables: FwdU, FwdV and the search tables, from the working set.
void __wrap__ZN7padlink18BuildForwardTablesEv() {
    using namespace padlink;
    using namespace padlink::fuzz;
    if (liveValid && SameWork(liveWork, tables.MapWork)) return;
    liveValid = false;
    if (!RestoreModel()) {
        __real__ZN7padlink18BuildForwardTablesEv();
        KeepLiveModel();
    }
    liveWork = tables.MapWork;
    liveValid = true;
}

// InvertForwardModel: StageX, StageY, from the forward model and the sensor grid.
void __wrap__ZN7padlink18InvertForwardModelEv() {
    using namespace padlink;
    using namespace padlink::fuzz;
    if (inverseValid && SameWork(inverseWork, tables.MapWork) &&
        inverseGrid == CurrentSensorGrid()) {
        return;
    }
    inverseValid = false;
    __real__ZN7padlink18InvertForwardModelEv();
    inverseWork = tables.MapWork;
    inverseGrid = CurrentSensorGrid();
    inverseValid = true;
}

}  // extern "C"
