// What a benchmark reports about its own process and the machine: memory and load.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace padlink {

// A "kB" field of /proc/self/status (VmRSS, VmHWM), or -1 where there is none.
inline long StatusKb(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kb = -1;
    size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            kb = std::atol(line + length + 1);
    }
    std::fclose(status);
    return kb;
}

// The one-minute load average, or -1: the cores are shared, and times only mean something next
// to it.
inline double LoadAverage() {
    double load[1];
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

}  // namespace padlink
