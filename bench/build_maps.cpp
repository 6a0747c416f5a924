// Building the mapping tables: the fast build against the literal one, on the default geometries.
//
// Usage: bench_build_maps [--rounds=N] [--geometry=G] [--only=fast|literal] [benchmark flags]
//   --rounds=N     rounds per geometry (default 9); each round runs both builds once
//   --geometry=G   only geometry G (0: 338 x 500 / 3 x 1, 1: 338 x 350 / 3 x 2, 2: 250 x 250 / 3 x
//   3)
//   --only=...     run one build alone, N times per geometry, and print its times: for profilers
// Without --only it prints, per geometry, the wall and processor times of both builds, their
// ratios, whether the tables are identical, the peak resident memory and the load average, and
// then runs the google-benchmark cases (pass --benchmark_filter=NONE to leave them out).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "literal_build.h"
#include "platform/recording/recording_platform.h"
#include "process_status.h"

namespace padlink::literal {
namespace {

struct Geometry {
    int nodesU, nodesV, cellU, cellV;
};
constexpr Geometry kGeometries[] = {{338, 500, 3, 1}, {338, 350, 3, 2}, {250, 250, 3, 3}};
constexpr int kGeometryCount = 3;
constexpr int kColumns = 5;
constexpr int kRows = 4;

void UseGeometry(const Geometry& g) {
    SetDistortedCalibration(g.nodesU, g.nodesV, g.cellU, g.cellV, kColumns, kRows);
}

double ProcessCpuMs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The wall and processor times of every run of one build.
struct Times {
    std::vector<double> wall, cpu;

    template <typename F>
    void Run(F build) {
        double cpuStart = ProcessCpuMs();
        auto start = std::chrono::steady_clock::now();
        build();
        auto end = std::chrono::steady_clock::now();
        cpu.push_back(ProcessCpuMs() - cpuStart);
        wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
};

double Best(std::vector<double> runs) {
    return *std::min_element(runs.begin(), runs.end());
}
double Median(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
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

// Both builds run in turn, round after round, the one to go first alternating: the cores may be
// shared with other work, so only times taken side by side in one run compare, and neither build
// always inherits the caches of the other. Shown are the best of the rounds (the run least
// disturbed by other work) and the median. The processor time (both threads of the fast build
// together) shows the work saved whether or not the second core was free.
void Compare(const Geometry& g, int rounds, RecordingPlatform& plat) {
    UseGeometry(g);
    Times fast, plain;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            plain.Run(LiteralBuild);
            fast.Run(BuildMaps);
        } else {
            fast.Run(BuildMaps);
            plain.Run(LiteralBuild);
        }
        plat.ClearEvents();
    }
    std::printf("%3d x %3d nodes of %d x %d, %d rounds, load %.2f: %s\n", g.nodesU, g.nodesV,
                g.cellU, g.cellV, rounds, LoadAverage(),
                SameTables() ? "identical tables" : "TABLES DIFFER");
    std::printf(
        "  wall      best: literal %7.1f ms, fast %6.2f ms, ratio %6.2f   median: %7.1f / "
        "%6.2f ms, ratio %6.2f\n",
        Best(plain.wall), Best(fast.wall), Best(plain.wall) / Best(fast.wall), Median(plain.wall),
        Median(fast.wall), Median(plain.wall) / Median(fast.wall));
    std::printf(
        "  processor best: literal %7.1f ms, fast %6.2f ms, ratio %6.2f   median: %7.1f / "
        "%6.2f ms, ratio %6.2f\n",
        Best(plain.cpu), Best(fast.cpu), Best(plain.cpu) / Best(fast.cpu), Median(plain.cpu),
        Median(fast.cpu), Median(plain.cpu) / Median(fast.cpu));
    std::printf("  peak resident memory so far: %ld kB\n", StatusKb("VmHWM"));
}

// One build alone, for profilers (perf, callgrind): nothing else runs in the process.
void RunOnly(const Geometry& g, int rounds, bool fastBuild, RecordingPlatform& plat) {
    UseGeometry(g);
    Times times;
    for (int round = 0; round < rounds; ++round) {
        if (fastBuild)
            times.Run(BuildMaps);
        else
            times.Run(LiteralBuild);
        plat.ClearEvents();
    }
    std::printf(
        "%3d x %3d nodes of %d x %d, %s build: wall best %.2f median %.2f ms, processor "
        "best %.2f median %.2f ms, load %.2f\n",
        g.nodesU, g.nodesV, g.cellU, g.cellV, fastBuild ? "fast" : "literal", Best(times.wall),
        Median(times.wall), Best(times.cpu), Median(times.cpu), LoadAverage());
}

void BM_BuildMaps(benchmark::State& state) {
    UseGeometry(kGeometries[state.range(0)]);
    for (auto _ : state) BuildMaps();
}
BENCHMARK(BM_BuildMaps)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The value of "--name=value" in argv, taken out of it, or nullptr.
const char* TakeOption(int& argc, char** argv, const char* name) {
    size_t length = std::strlen(name);
    for (int k = 1; k < argc; ++k) {
        if (std::strncmp(argv[k], name, length) == 0 && argv[k][length] == '=') {
            const char* value = argv[k] + length + 1;
            for (int m = k; m + 1 < argc; ++m) argv[m] = argv[m + 1];
            --argc;
            return value;
        }
    }
    return nullptr;
}

}  // namespace
}  // namespace padlink::literal

int main(int argc, char** argv) {
    using namespace padlink;
    using namespace padlink::literal;
    const char* roundsText = TakeOption(argc, argv, "--rounds");
    const char* geometryText = TakeOption(argc, argv, "--geometry");
    const char* only = TakeOption(argc, argv, "--only");
    int rounds = roundsText != nullptr ? std::atoi(roundsText) : 9;
    int first = 0, last = kGeometryCount - 1;
    if (geometryText != nullptr) first = last = std::atoi(geometryText);
    if (rounds < 1 || first < 0 || last >= kGeometryCount ||
        (only != nullptr && std::strcmp(only, "fast") != 0 && std::strcmp(only, "literal") != 0)) {
        std::fprintf(stderr,
                     "usage: %s [--rounds=N] [--geometry=0|1|2] [--only=fast|literal] "
                     "[benchmark flags]\n",
                     argv[0]);
        return 2;
    }

    RecordingPlatform plat;
    SetPlatform(&plat);
    ShareBlock share{};
    lpShare = &share;

    if (only != nullptr) {
        for (int g = first; g <= last; ++g)
            RunOnly(kGeometries[g], rounds, std::strcmp(only, "fast") == 0, plat);
        SetPlatform(nullptr);
        return 0;
    }

    // The driver's own tables only: the literal build's tables are not touched yet.
    for (int g = first; g <= last; ++g) {
        UseGeometry(kGeometries[g]);
        BuildMaps();
    }
    std::printf("resident after fast builds alone: %ld kB (peak %ld kB)\n", StatusKb("VmRSS"),
                StatusKb("VmHWM"));
    for (int g = first; g <= last; ++g) Compare(kGeometries[g], rounds, plat);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetPlatform(nullptr);
    return 0;
}
