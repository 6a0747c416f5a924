// scwmap-probe: a stand-in for the companion program in tests on Windows. It creates or reads
// the shared block "ScwMapFile" and reports where the pointer is.
//
//   scwmap-probe create HOLD_MS [FIELD=VALUE]...  create the block (fields as int32 at their
//                                                offsets: CalibF=1), hold it for HOLD_MS
//   scwmap-probe set FIELD=VALUE...              write fields of the block another process holds
//   scwmap-probe state                           print DriverState and LinkState
//   scwmap-probe wait-state N TIMEOUT_MS         wait until DriverState is N (exit 1: it was not)
//   scwmap-probe cursor                          print the pointer's position "X Y"
//   scwmap-probe wait-cursor X Y TOL TIMEOUT_MS  wait until the pointer is within TOL pixels of
//                                                (X, Y) on both axes (exit 1: it was not)
//   scwmap-probe screen                          print the primary screen's size "W H"
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kBlockName = "ScwMapFile";
constexpr DWORD kBlockSize = 16384;

struct Field {
    const char* name;
    size_t offset;
};
constexpr Field kFields[] = {{"DriverState", 120}, {"refNx", 244},     {"refNy", 248},
                             {"CalibF", 256},      {"sideSpace", 260}, {"HoldMode", 264},
                             {"SignKMode", 268},   {"LinkState", 2356}};

int32_t LoadInt(const uint8_t* block, size_t offset) {
    return reinterpret_cast<const volatile int32_t*>(block + offset)[0];
}

bool SetField(uint8_t* block, const char* assignment) {
    const char* equals = std::strchr(assignment, '=');
    if (equals == nullptr) return false;
    for (const Field& field : kFields) {
        if (std::strncmp(assignment, field.name, static_cast<size_t>(equals - assignment)) == 0 &&
            std::strlen(field.name) == static_cast<size_t>(equals - assignment)) {
            int32_t value = std::atoi(equals + 1);
            std::memcpy(block + field.offset, &value, sizeof value);
            return true;
        }
    }
    return false;
}

const uint8_t* OpenBlock() {
    HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, kBlockName);
    if (section == nullptr) return nullptr;
    return static_cast<const uint8_t*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, kBlockSize));
}

// Writes FIELD=VALUE assignments into the block of `section`: 0, or the program's exit code.
int SetFields(HANDLE section, int count, char** assignments) {
    auto* block =
        static_cast<uint8_t*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, kBlockSize));
    if (block == nullptr) return 1;
    for (int i = 0; i < count; ++i) {
        if (!SetField(block, assignments[i])) {
            std::fprintf(stderr, "scwmap-probe: unknown field in '%s'\n", assignments[i]);
            return 2;
        }
    }
    return 0;
}

int Set(int argc, char** argv) {
    HANDLE section = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kBlockName);
    if (section == nullptr) {
        std::fprintf(stderr, "scwmap-probe: no ScwMapFile\n");
        return 1;
    }
    return SetFields(section, argc - 2, argv + 2);
}

int Create(int argc, char** argv) {
    if (argc < 3) return 2;
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        kBlockSize, kBlockName);
    if (section == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
        std::fprintf(stderr, "scwmap-probe: ScwMapFile exists already or cannot be made\n");
        return 1;
    }
    int result = SetFields(section, argc - 3, argv + 3);
    if (result != 0) return result;
    std::printf("created\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(std::atol(argv[2])));
    return 0;
}

int State() {
    const uint8_t* block = OpenBlock();
    if (block == nullptr) {
        std::printf("no block\n");
        return 1;
    }
    std::printf("DriverState=%d LinkState=%d\n", LoadInt(block, 120), LoadInt(block, 2356));
    return 0;
}

int WaitState(int argc, char** argv) {
    if (argc < 4) return 2;
    int32_t wanted = std::atoi(argv[2]);
    ULONGLONG deadline = GetTickCount64() + std::strtoull(argv[3], nullptr, 10);
    const uint8_t* block = nullptr;
    int32_t state = 0;
    while (GetTickCount64() < deadline) {
        if (block == nullptr) block = OpenBlock();
        if (block != nullptr) {
            state = LoadInt(block, 120);
            if (state == wanted) break;
        }
        Sleep(20);
    }
    std::printf("DriverState=%d\n", state);
    return state == wanted ? 0 : 1;
}

long Distance(long a, long b) {
    return a > b ? a - b : b - a;
}

int WaitCursor(int argc, char** argv) {
    if (argc < 6) return 2;
    long x = std::atol(argv[2]);
    long y = std::atol(argv[3]);
    long tolerance = std::atol(argv[4]);
    ULONGLONG deadline = GetTickCount64() + std::strtoull(argv[5], nullptr, 10);
    POINT at{};
    bool arrived = false;
    while (!arrived && GetTickCount64() < deadline) {
        if (GetCursorPos(&at))
            arrived = Distance(at.x, x) <= tolerance && Distance(at.y, y) <= tolerance;
        if (!arrived) Sleep(20);
    }
    std::printf("%ld %ld\n", at.x, at.y);
    return arrived ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: scwmap-probe create|set|state|wait-state|cursor|wait-cursor|screen ...\n");
        return 2;
    }
    if (std::strcmp(argv[1], "create") == 0) return Create(argc, argv);
    if (std::strcmp(argv[1], "set") == 0) return Set(argc, argv);
    if (std::strcmp(argv[1], "state") == 0) return State();
    if (std::strcmp(argv[1], "wait-state") == 0) return WaitState(argc, argv);
    if (std::strcmp(argv[1], "cursor") == 0) {
        POINT at{};
        if (!GetCursorPos(&at)) return 1;
        std::printf("%ld %ld\n", at.x, at.y);
        return 0;
    }
    if (std::strcmp(argv[1], "wait-cursor") == 0) return WaitCursor(argc, argv);
    if (std::strcmp(argv[1], "screen") == 0) {
        std::printf("%d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        return 0;
    }
    std::fprintf(stderr, "scwmap-probe: unknown command '%s'\n", argv[1]);
    return 2;
}
