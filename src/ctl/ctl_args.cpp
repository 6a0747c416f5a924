// Reading a command's options.
#include "ctl/ctl_args.h"

#include <charconv>
#include <cstring>

namespace padlink {

// Walks a command's arguments with one shared position: Flag() and Option() move it past what they
// match and leave it alone otherwise, so a caller can try one name after another.
bool CtlArgs::Flag(const char* name) {
    if (Done() || args_[next_] != name) return false;
    ++next_;
    return true;
}

bool CtlArgs::Option(const char* name, std::string* value) {
    if (Done()) return false;
    const std::string& arg = args_[next_];
    size_t len = std::strlen(name);
    if (arg.compare(0, len, name) != 0) return false;
    if (arg.size() == len) {
        ++next_;
        if (Done()) {
            error_ = std::string(name) + " needs a value";
            return true;
        }
        *value = args_[next_++];
        return true;
    }
    // Refuses a longer name with the same beginning: "--gridx" is not "--grid". "--grid=" is
    // accepted with an empty value.
    if (arg[len] != '=') return false;
    *value = arg.substr(len + 1);
    ++next_;
    return true;
}

bool ParseWholeNumber(const std::string& text, long lo, long hi, long* value) {
    long v = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, v);
    // `end` must reach `last`, or "12s" would pass as 12.
    if (text.empty() || ec != std::errc() || end != last || v < lo || v > hi) return false;
    *value = v;
    return true;
}

}  // namespace padlink
