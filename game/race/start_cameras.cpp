// The cameras' fly-in from the start gantry to their chase positions.
#include <cmath>

#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_thread.h"
#include "race/start_sequence.h"
#include "race/track_tracker.h"

namespace {

// The mode a non-demo camera holds for the fly-in; its own mode waits in its saved slot, and
// StartCameraFlyIn restores it once t passes 1.
constexpr uint32_t kFlyInMode = 3;

// Each player's chase camera as it will stand when the fly-in ends.
struct SavedCamera {
    float eye[3], target[3], up[3];
    uint32_t mode;
};
SavedCamera g_SavedCameras[8];

// Cubic ease-in-out that meets itself at the middle: Ease(0.25) = 0.0625, Ease(0.5) = 0.5,
// Ease(0.75) = 0.9375.
float Ease(float x)
{
    if (x < 0.5f)
        return 4.0f * x * x * x;
    float y = 1.0f - x;
    return 1.0f - 4.0f * y * y * y;
}

float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Unit vector of v, or v itself when it has no length.
void Unit(float v[3])
{
    float length = std::sqrt(Dot(v, v));
    if (length > 0.0f) {
        for (int k = 0; k < 3; ++k)
            v[k] /= length;
    }
}

SavedCamera& SavedFor(const ViewCamera* camera)
{
    const BikeRecord* bike = camera->followedBike;
    int32_t player = bike ? bike->playerIndex : 0;
    // A camera with no followed bike uses slot 0, and the mask keeps any player index inside the
    // eight slots.
    return g_SavedCameras[player & 7];
}

void Save(const ViewCamera* camera, SavedCamera& saved)
{
    for (int k = 0; k < 3; ++k) {
        saved.eye[k] = camera->eye[k];
        saved.target[k] = camera->target[k];
        saved.up[k] = camera->up[k];
    }
}

}  // namespace

void SetupStartCameras()
{
    if (g_GameMode != kGameModeDemo) {
        for (int32_t v = 0; v < g_NumViews; ++v) {
            ViewCamera* camera = &g_ViewCameras[v];
            SavedCamera& saved = SavedFor(camera);
            Save(camera, saved);
            saved.mode = camera->mode;
            camera->mode = kFlyInMode;
            StartCameraFlyIn(camera);
        }
    }
    // Each start tracker begins from bike 0's tracker, and the running lights move them on from
    // there.
    for (TrackTracker& tracker : g_StartTrackers)
        tracker = g_Bikes[0].tracker;
    g_LightFade = 0.0f;
    g_CountdownStep = 0;
    ResetStartSequence();
    g_StartGantryVisible = g_FrameCounter < kStartGoTick ? 1 : 0;
}

void StartCameraFlyIn(ViewCamera* camera)
{
    float t = static_cast<float>(g_FrameCounter) / static_cast<float>(kStartIntroTicks);
    SavedCamera& saved = SavedFor(camera);
    // t exceeds 1 only after tick 480, so the last flight step runs at t = 1 and lands on the
    // chase pose.
    if (t > 1.0f) {
        camera->mode = saved.mode;
        return;
    }
    // The chase camera's state now is where the flight ends.
    camera->mode = saved.mode;
    // Stepping the chase camera in its own mode every tick makes the flight end on its current
    // pose, not on one fixed at set-up.
    UpdateCamera(camera, 0);
    Save(camera, saved);
    camera->mode = kFlyInMode;

    float s = Ease(t);
    const float* dir = g_StartLineDir;
    const float* side = g_StartLineSide;
    const float* up = g_StartLineUp;
    float startEye[3], startLook[3], endLook[3], along[3];
    for (int k = 0; k < 3; ++k) {
        startEye[k] = g_StartLinePos[k] - dir[k] * 256.0f + up[k] * 24.0f;
        startLook[k] = up[k] * 0.2f - dir[k];
        endLook[k] = saved.target[k] - saved.eye[k];
    }
    Unit(startLook);
    Unit(endLook);
    for (int k = 0; k < 3; ++k)
        along[k] = saved.eye[k] - startEye[k];
    // The start frame is orthonormal, so these split the flight into forward, side and up parts;
    // each part gets its own weight below, and all the weights reach 1 at s = 1.
    float a = Dot(along, dir), b = Dot(along, side), c = Dot(along, up);
    // h climbs from 0 to 1 and back over the flight, so the arc term lifts the eye by up to 64
    // units half-way and by nothing at either end.
    float h = t < 0.5f ? t / 0.5f : 1.0f - (t - 0.5f) / 0.5f;
    // At t = 0.5 (s = 0.5): rise is 0.75, s5 is 0.03125 and k3 is 0.875, so the eye is 0.625 of
    // the way forward, 3% of the way sideways and 75% of the way up.
    float rise = 1.0f - (1.0f - s) * (1.0f - s);
    float s5 = s * s * s * s * s;
    float k3 = 1.0f - (1.0f - s) * (1.0f - s) * (1.0f - s);
    for (int k = 0; k < 3; ++k) {
        camera->eye[k] = startEye[k] + dir[k] * a * (rise / 2.0f + s / 2.0f) + side[k] * b * s5 +
                         up[k] * c * rise + up[k] * 64.0f * Ease(h);
        float from = startEye[k] + 256.0f * startLook[k];
        float to = saved.eye[k] + 256.0f * endLook[k];
        camera->target[k] = from * (1.0f - k3) + to * k3;
        camera->up[k] = up[k] * (1.0f - s) + saved.up[k] * s;
    }
}
