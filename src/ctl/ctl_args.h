// Reading a command's options: "--name value" or "--name=value", whole-number values.
#pragma once

#include <string>
#include <vector>

namespace padlink {

class CtlArgs {
  public:
    explicit CtlArgs(const std::vector<std::string>& args) : args_(args) {}

    bool Done() const { return next_ >= args_.size(); }
    // The argument under consideration.
    const std::string& Current() const { return args_[next_]; }
    // Takes the current argument when it is the flag `name`.
    bool Flag(const char* name);
    // Takes the current argument when it is the option `name`, with its value joined by '='
    // or in the next argument. A missing value sets Error().
    bool Option(const char* name, std::string* value);

    const std::string& Error() const { return error_; }

  private:
    const std::vector<std::string>& args_;
    size_t next_ = 0;
    std::string error_;
};

// A whole decimal number in [lo, hi]; false for anything else (signs other than '-', blanks,
// trailing characters, out of range).
bool ParseWholeNumber(const std::string& text, long lo, long hi, long* value);

}  // namespace padlink
