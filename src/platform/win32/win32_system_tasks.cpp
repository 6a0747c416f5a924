// The driver's tasks of Windows's own, asked for on its command line: start at login (the
// user's Run key) and the Event Log's source "Padlink".
#include <string>

#include "platform/exit_codes.h"
#include "platform/native_platform.h"
#include "platform/win32/win32_api.h"

namespace padlink {

namespace {

// Carries out one named task per call by editing the registry and reports back through an exit
// code and a message for the user. RunSystemTask picks the task by name; the two autostart tasks
// set or delete a value under the current user's Run key, and the event source task writes under
// the local machine's key. The tasks share no state and can run in any order, and each path sets
// the message before it returns.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunValue = "Padlink";
constexpr const char* kEventSourceKey =
    "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Padlink";

std::string ModulePath() {
    char path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path that does not fit is cut and returns the full buffer size, so n >= MAX_PATH counts as
    // failure; a cut path must not reach the registry.
    return n == 0 || n >= MAX_PATH ? "" : std::string(path, n);
}

std::string Why(LSTATUS status) {
    if (status == ERROR_ACCESS_DENIED) return "access denied";
    return "error " + std::to_string(status);
}

bool SetString(HKEY key, const char* name, DWORD type, const std::string& value) {
    // The size of a registry string includes its terminating null, hence the + 1: a path of 20
    // characters is stored as 21 bytes.
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

// The Run value starts this very program, quoted (its folder may hold blanks), with no options:
// it then reads the user's settings as a driver started by hand does.
int AutostartOn(std::string* message) {
    const std::string exe = ModulePath();
    if (exe.empty()) {
        *message = "the program's own path cannot be read; nothing was changed";
        return exit_code::kFailed;
    }
    HKEY key = nullptr;
    // Opens the key when it exists and creates it otherwise, asking only for the right to set
    // values.
    LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE,
                                     nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        status =
            SetString(key, kRunValue, REG_SZ, "\"" + exe + "\"") ? ERROR_SUCCESS : GetLastError();
        RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS) {
        *message = "cannot write HKCU\\" + std::string(kRunKey) + " (" + Why(status) + ")";
        return exit_code::kFailed;
    }
    *message = "the driver starts at this user's login (" + exe + ")";
    return exit_code::kOk;
}

int AutostartOff(std::string* message) {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key);
    if (status == ERROR_SUCCESS) {
        status = RegDeleteValueA(key, kRunValue);
        RegCloseKey(key);
    }
    // A missing key or value means autostart is already off, so switching it off twice succeeds
    // both times.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        *message = "cannot change HKCU\\" + std::string(kRunKey) + " (" + Why(status) + ")";
        return exit_code::kFailed;
    }
    *message = "the driver no longer starts at login";
    return exit_code::kOk;
}

// The source's message file is this program: its message table shows each line as it is.
int RegisterEventSource(std::string* message) {
    const std::string exe = ModulePath();
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kEventSourceKey, 0, nullptr, 0,
                                     KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        // The three bits, 1, 2 and 4, combine to 7, stored as a four-byte DWORD.
        DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
        bool ok =
            !exe.empty() && SetString(key, "EventMessageFile", REG_EXPAND_SZ, exe) &&
            RegSetValueExA(key, "TypesSupported", 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&types), sizeof types) == ERROR_SUCCESS;
        RegCloseKey(key);
        // An empty path or a failed write of either value ends in this one code, so the message
        // then reads "error 29" rather than the particular cause.
        if (!ok) status = ERROR_WRITE_FAULT;
    }
    if (status != ERROR_SUCCESS) {
        *message = "cannot register the event source \"Padlink\" (" + Why(status) +
                   "); run it as an administrator";
        return exit_code::kFailed;
    }
    *message = "the event source \"Padlink\" is registered (" + exe + ")";
    return exit_code::kOk;
}

}  // namespace

// Names match exactly, case included; an unknown one touches no registry key and returns the code
// for a bad command line, distinct from a task that failed.
int RunSystemTask(const std::string& task, std::string* message) {
    if (task == "autostart-on") return AutostartOn(message);
    if (task == "autostart-off") return AutostartOff(message);
    if (task == "register-event-source") return RegisterEventSource(message);
    *message = "unknown task '" + task + "'";
    return exit_code::kBadCommandLine;
}

}  // namespace padlink
