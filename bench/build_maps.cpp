// Building the mapping tables: the fast build against the plain one, on the default geometries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "literal_build.h"
#include "platform/recording/recording_platform.h"
#include "process_status.h"

namespace padlink::literal {
namespace {

struct Geometry {
    int nodesU, nodesV, cellU, cellV;
};
constexpr Geometry kGeometries[] = {{338, 500, 3, 1}, {338, 350, 3, 2}, {250, 250, 3, 3}};
constexpr int kColumns = 5;
constexpr int kRows = 4;
constexpr int kRounds = 5;

void UseGeometry(const Geometry& g) {
    SetDistortedCalibration(g.nodesU, g.nodesV, g.cellU, g.cellV, kColumns, kRows);
}

struct Times {
    double wall = 1e9;  // elapsed
    double cpu = 1e9;   // processor time of every thread of the process
};

double ProcessCpuMs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Keeps the best of each time over the runs.
template <typename F>
void Time(F f, Times& best) {
    double cpu = ProcessCpuMs();
    auto start = std::chrono::steady_clock::now();
    f();
    double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best.wall = std::min(best.wall, wall);
    best.cpu = std::min(best.cpu, ProcessCpuMs() - cpu);
}

bool SameTables() {
    for (int i = 0; i < TableNodesU(); ++i) {
        if (std::memcmp(tables.MapX[i], LiteralX[i], TableNodesV() * sizeof(double)) != 0 ||
            std::memcmp(tables.MapY[i], LiteralY[i], TableNodesV() * sizeof(double)) != 0)
            return false;
    }
    return std::memcmp(tables.FwdU, LiteralFwdU, sizeof tables.FwdU) == 0 &&
           std::memcmp(tables.FwdV, LiteralFwdV, sizeof tables.FwdV) == 0;
}

// Both builds in turn, several rounds, keeping each one's best times: the cores may be shared
// with other work, so only times taken side by side in one run compare. The processor time (both
// threads of the fast build together) shows the work saved whether or not the second core was
// free.
void Compare(const Geometry& g, RecordingPlatform& plat) {
    UseGeometry(g);
    Times fast, plain;
    for (int round = 0; round < kRounds; ++round) {
        Time(LiteralBuild, plain);
        Time(BuildMaps, fast);
        plat.ClearEvents();
    }
    std::printf(
        "%3d x %3d nodes of %d x %d: literal %6.1f ms, fast %6.1f ms, ratio %5.2f "
        "(processor time %6.1f / %6.1f ms, ratio %5.2f), load %.1f, %s\n",
        g.nodesU, g.nodesV, g.cellU, g.cellV, plain.wall, fast.wall, plain.wall / fast.wall,
        plain.cpu, fast.cpu, plain.cpu / fast.cpu, LoadAverage(),
        SameTables() ? "identical tables" : "TABLES DIFFER");
}

void BM_BuildMaps(benchmark::State& state) {
    UseGeometry(kGeometries[state.range(0)]);
    for (auto _ : state) BuildMaps();
}
BENCHMARK(BM_BuildMaps)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace padlink::literal

int main(int argc, char** argv) {
    using namespace padlink;
    RecordingPlatform plat;
    SetPlatform(&plat);
    ShareBlock share{};
    lpShare = &share;

    // The driver's own tables only: the plain build's tables are not touched yet.
    for (const auto& g : literal::kGeometries) {
        literal::UseGeometry(g);
        BuildMaps();
    }
    std::printf("resident after fast builds: %ld kB (peak %ld kB)\n", StatusKb("VmRSS"),
                StatusKb("VmHWM"));
    for (const auto& g : literal::kGeometries) literal::Compare(g, plat);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetPlatform(nullptr);
    return 0;
}
