// The text of the driver's status file.
#include "platform/published_status.h"

#include <cstdlib>
#include <sstream>

namespace padlink {

namespace {

// A value that would break its line is left out rather than written half.
void PutLine(std::string& text, const char* key, const std::string& value) {
    if (value.find('\n') != std::string::npos) return;
    text += key;
    text += ' ';
    text += value;
    text += '\n';
}

}  // namespace

std::string PublishedStatus::Fact(const std::string& key) const {
    for (const auto& [name, value] : facts) {
        if (name == key) return value;
    }
    // Absent and empty look the same to the caller; SetFact stores no empty value, so a fact set
    // through it is never ambiguous.
    return "";
}

// An existing key is overwritten in place, so it keeps the position of its first publication and
// the file's lines do not change order.
void PublishedStatus::SetFact(const std::string& key, const std::string& value) {
    for (auto it = facts.begin(); it != facts.end(); ++it) {
        if (it->first != key) continue;
        if (value.empty()) {
            facts.erase(it);
        } else {
            it->second = value;
        }
        // Leaving here is also what makes the erase above valid: the loop's iterator must not be
        // used once its element is gone.
        return;
    }
    if (!value.empty()) facts.emplace_back(key, value);
}

std::string FormatStatusFile(const PublishedStatus& status) {
    std::string text;
    PutLine(text, "pid", std::to_string(status.pid));
    for (const std::string& folder : status.settingsFolders) PutLine(text, "settings", folder);
    PutLine(text, "working-folder", status.workingFolder);
    for (const auto& [key, value] : status.facts) PutLine(text, key.c_str(), value);
    return text;
}

bool ParseStatusFile(const std::string& text, PublishedStatus* status) {
    *status = PublishedStatus{};
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Only the first space splits the line, so a value may hold spaces: "settings /home/me/my
        // pads" gives the key "settings" and the value "/home/me/my pads".
        size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        std::string key = line.substr(0, space);
        std::string value = line.substr(space + 1);
        if (!value.empty() && value.back() == '\r') value.pop_back();
        if (key == "pid") {
            status->pid = std::strtol(value.c_str(), nullptr, 10);
        } else if (key == "settings") {
            status->settingsFolders.push_back(value);
        } else if (key == "working-folder") {
            status->workingFolder = value;
        } else {
            // A key repeated in the text keeps its last value, and one with an empty value at the
            // end is dropped.
            status->SetFact(key, value);
        }
    }
    // Text without digits parses to 0 and so fails here too; the other fields stay filled in even
    // then.
    return status->pid > 0;
}

}  // namespace padlink
