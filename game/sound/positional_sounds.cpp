/*
 * Turns a sound at a world point into the pitch, volume and pan one player view would hear, and
 * passes them to SoundPlay or SoundChange. ChooseListener picks the view, either the one given or
 * the nearest view to the source. ComputeSound3D then applies the distance fall-off, the Doppler
 * shift, the pan across the view plus its split-screen offset, and the followed bike's deafness.
 * The play wrappers start one-shot samples. KeepLooping keeps a caller's looping sample id alive.
 * Everything reads the shared g_ViewCameras and g_NumViews, and the pan also reads the current
 * screen layout.
 */
#include "sound/positional_sounds.h"

#include <algorithm>
#include <cmath>

#include "common/vector_math.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "sound/listeners.h"
#include "sound/sound_calls.h"
#include "sound/view_pan.h"

int32_t g_LoopSoundCount;

namespace {

// The pitch changes by the closing speed (units a tick) over this, within half to one and a half.
constexpr float kDopplerSpeed = 384.0f;

// The view chosen for one source. ChooseListener fills it and ComputeSound3D reads it. index is
// the view's place in g_ViewCameras and selects the split-screen pan offset. For the nearest view,
// d and distance run to the view's target; for a given listener they run to its eye.
struct Heard {
    const ViewCamera* view;
    int32_t index;
    float d[3];  // from the source towards the listener
    float distance;
    bool spatial;  // false: the listener's own bike, heard without direction
};

float Distance(const float d[3])
{
    return std::sqrt(Dot3(d, d));
}

// The nearest view by the distance of its target, strictly within range; -1 when none.
int32_t NearestView(const float source[3], float* distance)
{
    // The search starts at kHearingRange, so only views strictly nearer count, and with a strict <
    // the first of equally near views wins. With no view in range, *distance is left at
    // kHearingRange.
    int32_t best = -1;
    float bestDistance = kHearingRange;
    for (int32_t i = 0; i < g_NumViews && i < kMaxViewCameras; ++i) {
        float d[3];
        Sub3(g_ViewCameras[i].target, source, d);
        float length = Distance(d);
        if (length < bestDistance) {
            best = i;
            bestDistance = length;
        }
    }
    *distance = bestDistance;
    return best;
}

// False means nobody hears the source. A given listener is spatial when its mode is 4, when the
// source is more than 0.01 from its reference (summing the absolute axis differences), or when its
// followed bike is computer-driven. For example, r = (0.005, 0.003, 0) sums to 0.008, so a
// player's own bike is heard without direction.
bool ChooseListener(const float source[3], const ViewCamera* listener, Heard* h)
{
    if (!listener) {
        h->index = NearestView(source, &h->distance);
        if (h->index < 0)
            return false;
        h->view = &g_ViewCameras[h->index];
        Sub3(h->view->target, source, h->d);
        h->spatial = true;
        return true;
    }
    // mended: a listener that is not one of the views on screen indexed the
    // pan table by its stray place; it hears nothing.
    h->index = ViewIndexOf(listener);
    if (h->index < 0)
        return false;
    h->view = listener;
    const float* reference = listener->followedBike ? listener->followedBike->position : listener->target;
    float r[3];
    Sub3(reference, source, r);
    float s = std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]);
    h->spatial = listener->mode == 4 || s > 0.01f ||
                 (listener->followedBike && BikeIsComputerDriven(listener->followedBike));
    // Direction and distance run from the eye even when the spatial test used the bike or the
    // target.
    Sub3(listener->eye, source, h->d);
    h->distance = Distance(h->d);
    return true;
}

// Only NaN fails pan == pan, and NaN falls back to centre 64. Otherwise the value is clamped and
// then truncated: 70.9 gives 70 and -5 gives 0.
int32_t PanFrom(float pan)
{
    if (!(pan == pan))
        return 64;
    return static_cast<int32_t>(std::clamp(pan, 0.0f, 127.0f));
}

// An inaudible source stops its sample and clears *id. An audible one changes the sample while it
// still plays; otherwise it starts a new sample, which covers both the first start and a restart
// after the sample ended. Callers ignore the returned flag.
bool KeepLooping(bool audible, int32_t wav, float pitch, int32_t volume, int32_t pan, int32_t extra,
                 uint32_t* id)
{
    if (!audible) {
        if (*id != 0)
            SoundStop(*id);
        *id = 0;
        return false;
    }
    if (*id != 0 && SoundIsPlaying(*id))
        SoundChange(*id, pitch, volume, pan, extra);
    else
        *id = SoundPlay(wav, pitch, volume, pan, extra);
    return true;
}

}  // namespace

bool ComputeSound3D(float x, float y, float z, float vx, float vy, float vz, float* pitch, int32_t* volume,
                    int32_t* pan, int32_t* extra, const ViewCamera* listener)
{
    const float source[3] = {x, y, z};
    Heard h{};
    if (!ChooseListener(source, listener, &h)) {
        *volume = 0;
        return false;
    }
    float panShift = 0.0f;
    if (h.spatial) {
        // Only spatial sounds are cut off and faded, so a non-spatial own-bike sound keeps full
        // volume at any distance. The cut-off is 28671. Example: volume 0x10000 at distance 14336
        // gives 1 - 0.5 = 0.5, so 32768.
        if (h.distance >= kHearingRange - 1.0f) {
            *volume = 0;
            return false;
        }
        *volume = static_cast<int32_t>(static_cast<float>(*volume) * (1.0f - h.distance / kHearingRange));
        float unit[3] = {h.d[0], h.d[1], h.d[2]};
        Normalise3InPlace(unit);
        const float motion[3] = {vx, vy, vz};
        float w[3];
        // w is the listener's velocity relative to the source, and unit points from the source to
        // the listener. A positive dot product (the listener receding) lowers the pitch: receding
        // at 96 gives a factor of 1 - 96/384 = 0.75.
        Sub3(h.view->eyeVelocity, motion, w);
        float factor = std::clamp(1.0f - Dot3(unit, w) / kDopplerSpeed, 0.5f, 1.5f);
        *pitch = std::clamp(*pitch * factor, 0.1f, 2.0f);
        float look[3], right[3];
        Sub3(h.view->target, h.view->eye, look);
        CrossProduct(look, h.view->up, right);
        Normalise3InPlace(right);
        // panShift runs from -1 to 1. A source lying along `right` makes unit point against it, so
        // panShift is -1; from a centre pan of 64 that gives 128, clamped to 127. The view's
        // layout offset is added before the clamp.
        panShift = Dot3(unit, right);
    }
    *pan =
        PanFrom(static_cast<float>(*pan) - 64.0f * panShift + static_cast<float>(ViewPanOffsetOf(h.index)));
    *extra = h.view->blend / 3;
    if (h.view->followedBike)
        *volume =
            static_cast<int32_t>(static_cast<float>(*volume) * (1.0f - BikeDeafness(h.view->followedBike)));
    return true;
}

// pan starts at 64, as ComputeSound3D requires. An inaudible source returns 0 and queues no
// request.
uint32_t PlaySound3DEx(float x, float y, float z, float vx, float vy, float vz, int32_t wav,
                       const ViewCamera* listener, float pitch, int32_t volume)
{
    int32_t pan = 64, extra = 0;
    if (!ComputeSound3D(x, y, z, vx, vy, vz, &pitch, &volume, &pan, &extra, listener))
        return 0;
    return SoundPlay(wav, pitch, volume, pan, extra);
}

uint32_t PlaySound3D(float x, float y, float z, float vx, float vy, float vz, int32_t wav,
                     const ViewCamera* listener)
{
    return PlaySound3DEx(x, y, z, vx, vy, vz, wav, listener, 1.0f, 0x10000);
}

// bike->camera may be null, and then the nearest view listens.
bool ComputeBikeSound3D(const BikeRecord* bike, float* pitch, int32_t* volume, int32_t* pan, int32_t* extra)
{
    const float* p = bike->position;
    const float* v = bike->motion;
    return ComputeSound3D(p[0], p[1], p[2], v[0], v[1], v[2], pitch, volume, pan, extra, bike->camera);
}

uint32_t PlayBikeSound(BikeRecord* bike, int32_t wav)
{
    const float* p = bike->position;
    const float* v = bike->motion;
    return PlaySound3D(p[0], p[1], p[2], v[0], v[1], v[2], wav, bike->camera);
}

void PlayBikeSoundEx(BikeRecord* bike, int32_t wav, float pitch, int32_t volume)
{
    const float* p = bike->position;
    const float* v = bike->motion;
    PlaySound3DEx(p[0], p[1], p[2], v[0], v[1], v[2], wav, bike->camera, pitch, volume);
}

// pitch and volume must be the sound's own values on every call, because ComputeSound3D rescales
// its copies.
void UpdateBikeLoopSound(BikeRecord* bike, int32_t wav, float pitch, int32_t volume, uint32_t* id)
{
    int32_t pan = 64, extra = 0;
    bool audible = ComputeBikeSound3D(bike, &pitch, &volume, &pan, &extra);
    KeepLooping(audible, wav, pitch, volume, pan, extra, id);
}

void UpdateLoopSound3D(const float position[3], const float motion[3], int32_t wav, float pitch,
                       int32_t volume, uint32_t* id)
{
    int32_t pan = 64, extra = 0;
    bool audible = ComputeSound3D(position[0], position[1], position[2], motion[0], motion[1], motion[2],
                                  &pitch, &volume, &pan, &extra, nullptr);
    KeepLooping(audible, wav, pitch, volume, pan, extra, id);
}

// The blend is with the unshifted base, not last tick's pitch, so it softens the shift without
// lag. Example: pitch 1.0 shifted to 1.2 gives 0.25 × 1.2 + 0.75 = 1.05.
void UpdateLoopSound3DSmoothed(const float position[3], const float motion[3], int32_t wav, float pitch,
                               int32_t volume, uint32_t* id)
{
    int32_t pan = 64, extra = 0;
    float shifted = pitch;
    bool audible = ComputeSound3D(position[0], position[1], position[2], motion[0], motion[1], motion[2],
                                  &shifted, &volume, &pan, &extra, nullptr);
    KeepLooping(audible, wav, 0.25f * shifted + 0.75f * pitch, volume, pan, extra, id);
}

// The distance only decides whether a view is in range. Volume gets no fall-off, only the deafness
// scaling.
bool FindNearestListener(float x, float y, float z, int32_t* volume, int32_t* extra)
{
    // mended: this search's limit, 7340032, is the hearing range 28672 scaled
    // by 256; taken as it stood, against distances in world units, it heard a
    // sound from anywhere on the track (against squared distances, only within
    // 2709 units), unlike every other positional sound. It uses the hearing
    // range itself.
    const float source[3] = {x, y, z};
    float distance;
    int32_t index = NearestView(source, &distance);
    if (index < 0)
        return false;
    const ViewCamera& view = g_ViewCameras[index];
    *extra = view.blend / 3;
    if (view.followedBike)
        *volume =
            static_cast<int32_t>(static_cast<float>(*volume) * (1.0f - BikeDeafness(view.followedBike)));
    return true;
}

// The sample always plays at pitch 1 and centre pan 64. The position only decides whether any view
// hears it, and how deaf that view's bike is.
uint32_t PlaySoundNearestListener(int32_t wav, float x, float y, float z, int32_t volume)
{
    int32_t extra = 0;
    if (!FindNearestListener(x, y, z, &volume, &extra))
        return 0;
    return SoundPlay(wav, 1.0f, volume, 64, 0);
}
