// The fuzz process's scratch folder.
#include "fuzz/support/scratch_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace padlink::fuzz {

namespace {

// The folder lives as long as the process: made on first use, removed with everything in it at
// the process's normal end.
class Scratch {
  public:
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "padlink-fuzz-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer, and the real name exists only after the call.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("padlink fuzz: no scratch folder");
            std::abort();
        }
        path_ = pattern;
    }
    ~Scratch() {
        // The error_code form reports a failed removal instead of throwing, which would terminate
        // the process from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

const std::string& ScratchDir() {
    static const Scratch scratch;
    return scratch.Path();
}

bool WriteScratchFile(const std::string& name, const std::string& bytes) {
    std::FILE* file = std::fopen((ScratchDir() + "/" + name).c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the expression so that it also happens after a short write. Its
    // result counts because buffered bytes may reach the disk only here, so a full disk can show
    // up this late.
    return std::fclose(file) == 0 && written;
}

void RemoveScratchFile(const std::string& name) {
    std::remove((ScratchDir() + "/" + name).c_str());
}

// The old folder is saved in the initializer, before the body changes it.
InScratchDir::InScratchDir() : previous_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(ScratchDir());
}

InScratchDir::~InScratchDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace padlink::fuzz
