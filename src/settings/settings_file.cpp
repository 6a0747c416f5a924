// Opening the settings files and the token reader that all five readers share.
#include "settings/settings_file.h"

#include "platform/platform.h"

namespace padlink {

std::string SettingsPath(const char* fileName) {
    return Plat().SettingsPath(fileName);
}

std::string BesidePath(const std::string& path, const char* fileName) {
    const char separator = Plat().PathSeparator();
    size_t cut = path.rfind(separator);
    std::string folder = cut == std::string::npos ? "." : path.substr(0, cut);
    return folder + separator + fileName;
}

SettingsFile OpenSettings(const std::string& path, const char* mode) {
    SettingsFile file(std::fopen(path.c_str(), mode));
    if (file == nullptr) return nullptr;
    // A folder opens on some systems but gives an error at the first read, never a byte: it is
    // taken as no file rather than as an empty one.
    int first = std::fgetc(file.get());
    if (std::ferror(file.get())) return nullptr;
    if (first != EOF) std::ungetc(first, file.get());
    return file;
}

namespace {

// Words are shown to the user cut to this length: enough to recognise a value or a label.
constexpr size_t kShownWord = 40;

// Reads the next word for a message, whatever it is; empty at the end of the file.
std::string NextWordForMessage(std::FILE* file) {
    char word[kShownWord + 1];
    if (std::fscanf(file, "%40s", word) != 1) return "";
    std::string text = word;
    if (text.size() == kShownWord) text += "...";
    return text;
}

}  // namespace

bool SettingsReader::Took(bool read) {
    if (!good_) return false;
    good_ = read;
    if (good_) {
        ++valuesRead_;
    } else {
        stoppedAt_ = NextWordForMessage(file_);
    }
    return good_;
}

bool SettingsReader::Dec(int32_t& out) {
    int value = 0;
    if (!Took(good_ && std::fscanf(file_, "%d", &value) == 1)) return false;
    out = value;
    return true;
}

bool SettingsReader::Hex(uint32_t& out) {
    unsigned int value = 0;
    if (!Took(good_ && std::fscanf(file_, "%x", &value) == 1)) return false;
    out = value;
    return true;
}

bool SettingsReader::Float(float& out) {
    float value = 0.0f;
    if (!Took(good_ && std::fscanf(file_, "%f", &value) == 1)) return false;
    out = value;
    return true;
}

bool SettingsReader::WideDec(int64_t& out) {
    long long value = 0;
    if (!Took(good_ && std::fscanf(file_, "%lld", &value) == 1)) return false;
    out = value;
    return true;
}

bool SettingsReader::WideHex(uint64_t& out) {
    unsigned long long value = 0;
    if (!Took(good_ && std::fscanf(file_, "%llx", &value) == 1)) return false;
    out = value;
    return true;
}

bool SettingsReader::Word(std::string* text) {
    // Labels are meant to be short; a longer one is read in a bounded piece and the rest of the
    // word is skipped, so no label can overrun the buffer.
    char label[2000];
    good_ = good_ && std::fscanf(file_, "%1999s", label) == 1;
    if (!good_) return false;
    (void)std::fscanf(file_, "%*[^ \t\n\v\f\r]");
    if (text != nullptr) {
        *text = label;
        if (text->size() > kShownWord) text->replace(kShownWord, std::string::npos, "...");
    }
    return true;
}

std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void SayShortSettings(const std::string& path, const SettingsReader& reader, int expected,
                      const std::string& label, const char* rest) {
    std::string why = reader.StoppedAt().empty() ? "the file ends there"
                                                 : (label.empty() ? "" : label + " ") + "\"" +
                                                       reader.StoppedAt() + "\" is not a number";
    std::string text = path + ": only " + std::to_string(reader.ValuesRead()) + " of " +
                       std::to_string(expected) + " values could be read (" + why + "); " + rest;
    Plat().Tell(Notice::Warning, text.c_str());
}

}  // namespace padlink
