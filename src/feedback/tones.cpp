// Tone feedback through the seam; the seam holds the caller for the full length either way.
#include "feedback/tones.h"

#include "platform/platform.h"
#include "settings/hw_settings.h"

namespace padlink {

void ToneOrWait(uint32_t freq, uint32_t ms) {
    Plat().ToneOrWait(freq, ms, hw.BeepOn != 0.0f);
}

}  // namespace padlink
