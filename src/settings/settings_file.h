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

// Opens a settings file; null when it cannot be opened or read (a folder of that name).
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
    // The same numbers without the int's limits, so that a value too large for its use can be
    // named as written rather than as what is left of it.
    bool WideDec(int64_t& out);
    bool WideHex(uint64_t& out);
    // Skips one word of any length (a label that is read and ignored); `text`, when given,
    // receives its first characters.
    bool Word(std::string* text = nullptr);

    // How many values (not labels) have been read.
    int ValuesRead() const { return valuesRead_; }
    // The word at which the reader stopped, for telling the user; empty when it stopped at the
    // end of the file or has not stopped.
    const std::string& StoppedAt() const { return stoppedAt_; }

  private:
    // Counts a value read, or notes the word that could not be read as one.
    bool Took(bool read);

    std::FILE* file_;
    bool good_ = true;
    int valuesRead_ = 0;
    std::string stoppedAt_;
};

// A number as a person writes it in a settings file: "-960", "0.5", "nan".
std::string NumberText(double value);

// Tells the user that the settings file at `path` gave only `reader.ValuesRead()` of its
// `expected` values, and why it stopped; `label` names the value it stopped at when the file
// has labels, and `rest` says what becomes of the values not read.
void SayShortSettings(const std::string& path, const SettingsReader& reader, int expected,
                      const std::string& label, const char* rest);

}  // namespace padlink
