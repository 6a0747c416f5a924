// Screen size through libdrm: /dev/dri/card0 onwards, the first connected connector's mode.
#include "platform/linux/drm_screen.h"

#ifdef PADLINK_HAVE_DRM

#include <fcntl.h>
#include <unistd.h>
#include <xf86drm.h>
#include <xf86drmMode.h>

#include <cstdio>

namespace padlink {

namespace {

constexpr int kMaxCards = 16;

// The mode the connector's CRTC is scanning out now, when it is driving one.
bool ActiveMode(int fd, const drmModeConnector* connector, drmModeModeInfo* mode) {
    // No encoder or no CRTC means nothing is being scanned out; ConnectorMode then falls back to
    // the mode list.
    if (connector->encoder_id == 0) return false;
    drmModeEncoder* encoder = drmModeGetEncoder(fd, connector->encoder_id);
    if (encoder == nullptr) return false;
    bool found = false;
    if (encoder->crtc_id != 0) {
        drmModeCrtc* crtc = drmModeGetCrtc(fd, encoder->crtc_id);
        if (crtc != nullptr && crtc->mode_valid) {
            *mode = crtc->mode;
            found = true;
        }
        // The mode was copied by value above, so it outlives the CRTC freed here.
        if (crtc != nullptr) drmModeFreeCrtc(crtc);
    }
    drmModeFreeEncoder(encoder);
    return found;
}

// Prefers the mode in use, then the first one flagged preferred, then the first listed. On false,
// `mode` is left untouched.
bool ConnectorMode(int fd, const drmModeConnector* connector, drmModeModeInfo* mode) {
    if (connector->connection != DRM_MODE_CONNECTED || connector->count_modes <= 0) return false;
    if (ActiveMode(fd, connector, mode)) return true;
    *mode = connector->modes[0];
    for (int i = 0; i < connector->count_modes; ++i) {
        if (connector->modes[i].type & DRM_MODE_TYPE_PREFERRED) {
            *mode = connector->modes[i];
            break;
        }
    }
    return true;
}

bool CardMode(int fd, drmModeModeInfo* mode) {
    drmModeRes* resources = drmModeGetResources(fd);
    // A card without mode-setting resources ends here, and DrmScreenSize goes on to the next one.
    if (resources == nullptr) return false;
    bool found = false;
    // `found` ends the loop only after the connector has been freed, so no path leaks one.
    for (int i = 0; i < resources->count_connectors && !found; ++i) {
        drmModeConnector* connector = drmModeGetConnector(fd, resources->connectors[i]);
        if (connector == nullptr) continue;
        found = ConnectorMode(fd, connector, mode);
        drmModeFreeConnector(connector);
    }
    drmModeFreeResources(resources);
    return found;
}

}  // namespace

// Tries card0 to card15, skipping gaps in the numbering. The outputs are written only on success,
// and hold the size of one connector's mode, not of a desktop spanning several.
bool DrmScreenSize(int* width, int* height) {
    for (int card = 0; card < kMaxCards; ++card) {
        char path[32];
        std::snprintf(path, sizeof path, "/dev/dri/card%d", card);
        int fd = open(path, O_RDWR | O_CLOEXEC);
        // Reading modes changes nothing on the card, so a read-only descriptor is tried when
        // read-write is refused.
        if (fd < 0) fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        drmModeModeInfo mode{};
        bool found = CardMode(fd, &mode);
        close(fd);
        if (found && mode.hdisplay > 0 && mode.vdisplay > 0) {
            *width = mode.hdisplay;
            *height = mode.vdisplay;
            return true;
        }
    }
    return false;
}

}  // namespace padlink

#else

namespace padlink {

// Built without libdrm, the lookup reports the same false as when no card has a usable mode.
bool DrmScreenSize(int*, int*) {
    return false;
}

}  // namespace padlink

#endif
