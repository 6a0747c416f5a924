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
    return SettingsFile(std::fopen(path.c_str(), mode));
}

bool SettingsReader::Dec(int32_t& out) {
    int value = 0;
    good_ = good_ && std::fscanf(file_, "%d", &value) == 1;
    if (good_) out = value;
    return good_;
}

bool SettingsReader::Hex(uint32_t& out) {
    unsigned int value = 0;
    good_ = good_ && std::fscanf(file_, "%x", &value) == 1;
    if (good_) out = value;
    return good_;
}

bool SettingsReader::Float(float& out) {
    float value = 0.0f;
    good_ = good_ && std::fscanf(file_, "%f", &value) == 1;
    if (good_) out = value;
    return good_;
}

bool SettingsReader::Word() {
    // Labels are meant to be short; a longer one is read in a bounded piece and the rest of the
    // word is skipped, so no label can overrun the buffer.
    char label[2000];
    good_ = good_ && std::fscanf(file_, "%1999s", label) == 1;
    if (good_) (void)std::fscanf(file_, "%*[^ \t\n\v\f\r]");
    return good_;
}

}  // namespace padlink
