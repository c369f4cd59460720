// The camera keys of a rider's own view: zoom in and out of the chase camera
// and into the close camera, the camera option and the look back.
#include <algorithm>

#include "console/debug_print.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/rider_dynamics.h"

namespace {

// Mode values written to camera->mode. A camera in any other mode gets no zoom handling, but the
// look-back key still switches it.
constexpr uint32_t kChaseMode = 0;
constexpr uint32_t kCloseMode = 1;
constexpr uint32_t kHighMode = 5;
constexpr uint32_t kLookBackMode = 7;
// The zoom moves this much on each call while a zoom key is held, so a full sweep from 1 down to 0
// takes about 67 calls.
constexpr float kZoomStep = 0.015f;

ProfileRecord* Profile(const BikeRecord* bike)
{
    // Returns null for a pointer outside the first kRacerSlots bikes, so every profile write below
    // checks it first.
    ptrdiff_t index = bike - g_Bikes;
    if (index < 0 || index >= kRacerSlots)
        return nullptr;
    return g_RacerProfiles[index];
}

void ChangeMode(const BikeRecord* bike, ViewCamera* camera, uint32_t mode)
{
    camera->mode = mode;
    camera->cut = 1;
    DebugPrintf("camera: rider %d's camera in mode %u\n", static_cast<int>(bike - g_Bikes), mode);
}

}  // namespace

void RiderCameraControl(BikeRecord* bike, const OSContPad* pad, uint16_t previousButtons,
                        const RiderControlMap* map)
{
    ViewCamera* camera = bike->camera;
    if (!camera)
        return;
    uint16_t buttons = pad->button;
    // Keeps only the bits that are down now and were up on the last call. For example, buttons
    // 0b0110 with previous 0b0100 give 0b0010.
    uint16_t pressed = buttons & (buttons ^ previousButtons);
    ProfileRecord* profile = Profile(bike);
    bool zoomIn = (buttons & map->word[kControlCameraA]) != 0;
    bool zoomOut = (buttons & map->word[kControlCameraB]) != 0;

    if (camera->mode == kChaseMode) {
        if (zoomIn) {
            camera->zoom -= kZoomStep;
            // Held, the zoom stops at the nearest chase; pressed again there
            // it goes on into the close camera.
            if (camera->zoom < 0.0f && (pressed & map->word[kControlCameraA])) {
                ChangeMode(bike, camera, kCloseMode);
                // A negative zoom marks the close camera. The look-back release reads it to choose
                // which mode to return to.
                camera->zoom = -1.0f;
            } else if (camera->zoom < 0.0f) {
                camera->zoom = 0.0f;
            }
        } else if (zoomOut) {
            camera->zoom = std::min(camera->zoom + kZoomStep, 1.0f);
        }
    } else if (camera->mode == kCloseMode && zoomOut) {
        ChangeMode(bike, camera, kChaseMode);
        camera->zoom = 0.0f;
    }
    // Only chase and close write the stored zoom, so time spent looking back leaves the profile's
    // zoom as it was.
    if (profile && (camera->mode == kChaseMode || camera->mode == kCloseMode))
        profile->cameraZoom = camera->zoom;

    if (profile && (pressed & map->word[kControlCameraOption]))
        profile->insetRequest ^= 1;

    bool lookBack = (buttons & map->word[kControlLookBack]) != 0;
    // Holding the key switches modes once, on entry. Releasing it restores close or chase from the
    // zoom's sign, or the high mode when the cheat flag is set.
    if (lookBack && camera->mode != kLookBackMode) {
        ChangeMode(bike, camera, kLookBackMode);
    } else if (!lookBack && camera->mode == kLookBackMode) {
        uint32_t back = camera->zoom < 0.0f ? kCloseMode : kChaseMode;
        if (g_RaceCheatFlags & kHighViewCheat)
            back = kHighMode;
        ChangeMode(bike, camera, back);
    }
}
