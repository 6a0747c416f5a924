// Temporary folders for tests that read or write real files.
#include "support/temp_dir.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace padlink::test {

// Ties a folder on disk, and the process's working folder, to the lifetime of an object. A
// ScopedWorkingDir inside a TempDir should be declared after it, so that the working folder is
// restored before the removal.
TempDir::TempDir() {
    std::random_device random;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / ("padlink-test-" + std::to_string(random()));
        // False means the name already exists, so another is tried; other failures throw.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no fresh temporary folder");
}

TempDir::~TempDir() {
    // With an error code the removal reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& text) const {
    std::filesystem::path file = path_ / name;
    // Binary mode keeps line ends as given on Windows.
    std::ofstream out(file, std::ios::binary);
    out << text;
    return file;
}

ScopedWorkingDir::ScopedWorkingDir(const std::filesystem::path& dir)
    : previous_(std::filesystem::current_path()) {
    // The old folder was saved in the initializer list, before this change.
    std::filesystem::current_path(dir);
}

ScopedWorkingDir::~ScopedWorkingDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace padlink::test
