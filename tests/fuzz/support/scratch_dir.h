// A folder of the fuzz process's own for the files a target hands to the driver: made on first
// use and removed when the process ends.
#pragma once

#include <string>

namespace padlink::fuzz {

// The folder, without a trailing separator.
const std::string& ScratchDir();

// Writes `bytes` as the file `name` in the scratch folder; false when it cannot.
bool WriteScratchFile(const std::string& name, const std::string& bytes);
// Removes the file `name` from the scratch folder, if it is there.
void RemoveScratchFile(const std::string& name);

// Makes the scratch folder the working folder for as long as it lives (the files read from the
// working folder); the fuzzer's own paths are relative to the folder it was started in.
class InScratchDir {
  public:
    InScratchDir();
    ~InScratchDir();
    InScratchDir(const InScratchDir&) = delete;
    InScratchDir& operator=(const InScratchDir&) = delete;

  private:
    std::string previous_;
};

}  // namespace padlink::fuzz
