// Opening the settings files and reading them token by token, the way the C library reads them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace padlink {

// Where the settings file `fileName` is read from: the first of the platform's settings folders
// that holds it (the folder of the executable, unless the platform has folders of its own).
std::string SettingsPath(const char* fileName);

// The full path of `fileName` in the folder of `path`, the full path of another file.
std::string BesidePath(const std::string& path, const char* fileName);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using SettingsFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens a settings file; null when it cannot be opened.
SettingsFile OpenSettings(const std::string& path, const char* mode);

// Reads whitespace-separated values in the "%d", "%x", "%f" and "%s" conventions. The first value
// that cannot be read (end of file or a malformed word) stops the reader: that value and every one
// after it report failure and leave their destination as it was.
class SettingsReader {
  public:
    explicit SettingsReader(std::FILE* file) : file_(file) {}

    bool Dec(int32_t& out);
    bool Hex(uint32_t& out);
    bool Float(float& out);
    // Skips one word of any length (a label that is read and ignored).
    bool Word();

  private:
    std::FILE* file_;
    bool good_ = true;
};

}  // namespace padlink
