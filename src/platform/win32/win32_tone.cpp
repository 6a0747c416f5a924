// Tones through the system speaker (Beep); a silent wait when tones are off.
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_platform.h"

namespace padlink {

// Beep returns when the tone ends on a machine with a speaker, but at once where there is none
// to drive (and under emulators); the caller is held for the full length either way.
void Win32Platform::ToneOrWait(uint32_t hz, uint32_t ms, bool sound) {
    ULONGLONG start = GetTickCount64();
    if (sound) Beep(hz, ms);
    for (ULONGLONG spent = GetTickCount64() - start; spent < ms; spent = GetTickCount64() - start)
        Sleep(static_cast<DWORD>(ms - spent));
}

}  // namespace padlink
