// Reading and showing the driver's published state.
#include "ctl/driver_status.h"

#include <cstdio>

#include "core/firmware_constants.h"

namespace padlink {

namespace {

// Copies the driver's shared fields into a plain snapshot and renders it in three forms: several
// lines of text, one JSON object, or one short line. ReadDriverStatus fills the numbers from the
// block and AddPublishedFacts then adds the folders and facts of the status file. The formatters
// read only that snapshot, so they need no access to the block. When the second step is skipped,
// the folder and fact lists stay empty and the text and JSON forms leave those parts out.
std::string Format(const char* format, auto... args) {
    // snprintf cuts the result at 255 characters, so only short pieces go through here. Folder
    // paths and facts have no length limit and are joined as strings instead.
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

// Only 1 and -1 have words; another value, 0 included, is shown as its number.
std::string LinkText(int32_t link) {
    if (link == 1) return "connected";
    if (link == -1) return "not connected";
    return Format("%d", link);
}

std::string EncBytesText(const DriverStatus& s, const char* separator) {
    std::string text;
    for (int i = 0; i < 5; ++i) {
        if (i > 0) text += separator;
        // Two digits each, so a byte of 10 shows as "0a" and the columns keep their width.
        text += Format("%02x", s.EncBytes[i]);
    }
    return text;
}

// A JSON string: quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& text) {
    std::string json = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            json += Format("\\u%04x", c);
        } else {
            // Bytes from 0x80 up, as in UTF-8 text, pass unchanged: the cast above makes them 128
            // to 255, while a signed char would be negative and count as a control character.
            json += c;
        }
    }
    return json + "\"";
}

std::string FoldersText(const std::vector<std::string>& folders) {
    std::string text;
    for (size_t i = 0; i < folders.size(); ++i) text += (i > 0 ? ", then " : "") + folders[i];
    return text;
}

// Returns a piece to append inside an open JSON object, hence the leading comma. Without settings
// folders the piece is empty, and the working folder is left out too.
std::string FoldersJson(const DriverStatus& s) {
    if (s.settingsFolders.empty()) return "";
    std::string json = ", \"settings\": [";
    for (size_t i = 0; i < s.settingsFolders.size(); ++i)
        json += (i > 0 ? ", " : "") + JsonString(s.settingsFolders[i]);
    return json + "], \"workingFolder\": " + JsonString(s.workingFolder);
}

// Works like FoldersJson: empty, or starting with a comma. Values stay strings even when they look
// like numbers, and the order is that of the list.
std::string FactsJson(const DriverStatus& s) {
    if (s.facts.empty()) return "";
    std::string json = ", \"facts\": {";
    for (size_t i = 0; i < s.facts.size(); ++i)
        json += (i > 0 ? ", " : "") + JsonString(s.facts[i].first) + ": " +
                JsonString(s.facts[i].second);
    return json + "}";
}

}  // namespace

// Replaces the three fields rather than merging into them; the numbers read from the block stay as
// they are.
void AddPublishedFacts(const PublishedStatus& published, DriverStatus* status) {
    status->settingsFolders = published.settingsFolders;
    status->workingFolder = published.workingFolder;
    status->facts = published.facts;
}

// Each field is loaded on its own, so the snapshot is not one single moment: a driver that writes
// between two loads can leave a new state beside an older type.
DriverStatus ReadDriverStatus(ShareBlock& block) {
    DriverStatus s;
    s.DriverState = ShareLoad(block.DriverState);
    s.LinkState = ShareLoad(block.LinkState);
    s.Type = ShareLoad(block.Type);
    s.Ver = ShareLoad(block.Ver);
    s.DeviceCode = ShareLoad(block.DeviceCode);
    for (int i = 0; i < 5; ++i) s.EncBytes[i] = ShareLoad(block.EncBytes[i]);
    s.refNx = ShareLoad(block.refNx);
    s.refNy = ShareLoad(block.refNy);
    s.sideSpace = ShareLoad(block.sideSpace);
    s.HoldMode = ShareLoad(block.HoldMode);
    s.SignKMode = ShareLoad(block.SignKMode);
    s.CalibF = ShareLoad(block.CalibF);
    return s;
}

// Null leaves the fallback to the caller: DriverStateText prints the number, and the JSON form
// writes null.
const char* DriverStateName(int32_t state) {
    switch (state) {
        case BlockReady:
            return "BlockReady";
        case Connected:
            return "Connected";
        case TypeChecked:
            return "TypeChecked";
        case Configured:
            return "Configured";
        case Calibrating:
            return "Calibrating";
        case Running:
            return "Running";
        case Stopped:
            return "Stopped";
        default:
            return nullptr;
    }
}

std::string DriverStateText(int32_t state) {
    const char* name = DriverStateName(state);
    return name != nullptr ? name : Format("%d", state);
}

const char* SensorFamily(const DriverStatus& s) {
    // Before the type check the field holds nothing of the sensor yet.
    int32_t st = s.DriverState;
    // A type of 0 counts as a real reading only in these four states. So type 0 while Connected or
    // Stopped gives no family, type 0 while Configured gives one, and a type other than 0 gives
    // one in whatever state.
    bool typeChecked = st == TypeChecked || st == Configured || st == Calibrating || st == Running;
    bool identified = s.Type != 0 || typeChecked;
    if (!identified) return nullptr;
    return fw::IsMiraType(s.Type) ? "Mira" : "Zeto";
}

// With both modes set the answer is "triple tap", so the order of the two tests matters.
const char* PointerModeName(const DriverStatus& s) {
    if (s.SignKMode != 0) return "triple tap";
    if (s.HoldMode != 0) return "hold";
    return "default";
}

std::string FormatStatusText(const DriverStatus& s) {
    const char* family = SensorFamily(s);
    std::string text;
    text += Format("driver   %s (%d)\n", DriverStateText(s.DriverState).c_str(), s.DriverState);
    text += Format("link     %s (%d)\n", LinkText(s.LinkState).c_str(), s.LinkState);
    if (family != nullptr) {
        text += Format("sensor   type 0x%02x, version %d, %s family\n", s.Type, s.Ver, family);
    } else {
        text += "sensor   not identified yet\n";
    }
    text +=
        Format("device   code 0x%02x, E4 bytes %s\n", s.DeviceCode, EncBytesText(s, " ").c_str());
    text += Format("grid     %d x %d, side space %d\n", s.refNx, s.refNy, s.sideSpace);
    text += Format("pointer  %s mode (HoldMode %d, SignKMode %d)\n", PointerModeName(s), s.HoldMode,
                   s.SignKMode);
    // Shown only while a request stands in the block, so the line is absent in the usual case.
    if (s.CalibF != 0) text += Format("request  calibration pending (CalibF %d)\n", s.CalibF);
    if (!s.settingsFolders.empty()) {
        text += "settings " + FoldersText(s.settingsFolders) + "\n";
        text += "working  " + s.workingFolder + "\n";
    }
    // Only the first fact carries the label; later ones start with nine spaces, the width of the
    // label column, so that they line up below it.
    for (size_t i = 0; i < s.facts.size(); ++i)
        text += (i == 0 ? "facts    " : "         ") + s.facts[i].first + ": " + s.facts[i].second +
                "\n";
    return text;
}

// "running" is fixed to true because a snapshot exists only when the block could be opened;
// StatusCommand prints the false form itself.
std::string FormatStatusJson(const DriverStatus& s) {
    const char* name = DriverStateName(s.DriverState);
    const char* family = SensorFamily(s);
    std::string enc;
    // Decimal, since JSON has no hexadecimal numbers. Five bytes take at most 23 characters, well
    // within what Format can hold.
    for (int i = 0; i < 5; ++i) enc += Format(i == 0 ? "%d" : ", %d", s.EncBytes[i]);
    std::string json = "{\"running\": true";
    json += Format(", \"DriverState\": %d, \"state\": ", s.DriverState);
    // The quotes belong to the name only: an unknown state must come out as a bare null, not as
    // the string "null".
    json += name != nullptr ? Format("\"%s\"", name) : "null";
    json += Format(", \"LinkState\": %d, \"Type\": %d, \"Ver\": %d, \"family\": ", s.LinkState,
                   s.Type, s.Ver);
    json += family != nullptr ? Format("\"%s\"", family) : "null";
    json += Format(", \"DeviceCode\": %d, \"EncBytes\": [%s]", s.DeviceCode, enc.c_str());
    json +=
        Format(", \"refNx\": %d, \"refNy\": %d, \"sideSpace\": %d", s.refNx, s.refNy, s.sideSpace);
    json += Format(", \"HoldMode\": %d, \"SignKMode\": %d, \"CalibF\": %d", s.HoldMode, s.SignKMode,
                   s.CalibF);
    // Both pieces are empty or begin with a comma, so they can follow the fields above without a
    // further check.
    return json + FoldersJson(s) + FactsJson(s) + "}\n";
}

// Ends without a newline, unlike the other two forms, and leaves out folders and facts. A grid of
// 4 by 3 with side space 5 reads "grid 4x3/5".
std::string FormatStatusLine(const DriverStatus& s) {
    const char* family = SensorFamily(s);
    std::string line = DriverStateText(s.DriverState);
    if (s.LinkState == 1) {
        line += " | link up";
    } else if (s.LinkState == -1) {
        line += " | link down";
    } else {
        line += Format(" | link %d", s.LinkState);
    }
    if (family != nullptr) line += Format(" | %s 0x%02x v%d", family, s.Type, s.Ver);
    line += Format(" | code 0x%02x | grid %dx%d/%d | pointer %s", s.DeviceCode, s.refNx, s.refNy,
                   s.sideSpace, PointerModeName(s));
    if (s.CalibF != 0) line += " | calibration requested";
    return line;
}

}  // namespace padlink
