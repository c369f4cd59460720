#include "race/cameras.h"

#include "console/debug_print.h"
#include "race/track_node_lighting.h"

#include <algorithm>
#include <cmath>

#include "common/float_matrix.h"
#include "common/vector_math.h"
#include "console/os/cont_pad.h"
#include "frontend/game_data.h"
#include "present/characters/rider_animation.h"
#include "race/bike_record.h"
#include "race/collision.h"
#include "race/game_manager.h"
#include "race/object_pool.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/start_sequence.h"
#include "race/track_node_lighting.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "race/trackside_cameras.h"

ViewCamera g_ViewCameras[kMaxViewCameras];
float g_HighViewBack = 768.0f;
float g_HighViewHeight = 2048.0f;
int32_t g_NumViews = 1;
int32_t g_NumCameras = 1;

CameraEvent g_CameraEvents[kNumCameraEvents];
int32_t g_CameraEventShown = -1;
// mended: the event object was remembered as a pointer once a tick and read
// by every inset update, so an update after the pool had taken the object
// back followed whatever took its slot; it is held by generation.
SpecialObjectRef g_CameraEventObject;
float g_InsetScale = 0.0f;

namespace {

SpecialObjectCameraQuery g_CameraQueries[kCameraQueryKinds];

// The camera option of the rider's profile (0 without one): 1 and 3 a low
// chase, 2 a far one; any non-zero option also stops the look-ahead.
uint32_t CameraOption(const BikeRecord* bike)
{
    const ptrdiff_t index = bike - g_Bikes;
    if (index < 0 || index >= kRacerSlots || g_RacerProfiles[index] == nullptr)
        return 0;
    return g_RacerProfiles[index]->insetRequest;
}

bool QueryObject(const SpecialObject* object, SpecialObjectCameraInfo* info)
{
    if (object == nullptr || object->kind >= kCameraQueryKinds || g_CameraQueries[object->kind] == nullptr)
        return false;
    return g_CameraQueries[object->kind](object, info);
}

// mended: a zero vector (a degenerate bike or gravity) would turn the camera
// into NaN for the rest of the race; it gives (0, 1, 0) instead.
void Unit(float v[3])
{
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len < 0.001f) {
        Set3(v, 0.0f, 1.0f, 0.0f);
        return;
    }
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

// out = a + b × s + c × t
void Combine(float out[3], const float a[3], const float b[3], float s, const float c[3], float t)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + b[i] * s + c[i] * t;
}

// The camera's tracker follows `position`; up is the negated, normalised
// gravity there.
void TrackUp(ViewCamera* camera, const float position[3], float up[3])
{
    float g[3] = {0.0f, -1.0f, 0.0f};
    TrackTrackerUpdate(&camera->tracker, position, g);
    Set3(up, -g[0], -g[1], -g[2]);
    Unit(up);
}

bool SectionValid(int32_t index)
{
    return index >= 0 && static_cast<uint32_t>(index) < TrackSectionCount();
}

// The clearance walk: `dir` 1 forwards, -1 backwards; branches into groups
// not yet seen are walked with the steps left.
void ClearanceWalk(const TrackSection* sections, int32_t index, int32_t steps, int32_t dir, uint32_t& seen,
                   int32_t& smallest)
{
    uint32_t jumps = 0;
    while (steps > 0 && SectionValid(index)) {
        const TrackSection& s = sections[index];
        if (s.link == kSectionEndOfList)
            return;
        if (s.link & kSectionJump) {
            // mended: a loop of continuation records in bad data would walk for ever.
            if (++jumps > TrackSectionCount())
                return;
            index = s.link & 0x7FFF;
            continue;
        }
        --steps;
        seen |= 1u << SectionGroup(s);
        smallest = std::min<int32_t>(smallest, s.clearance);
        if (s.link != index && SectionValid(s.link) && !(seen & (1u << SectionGroup(sections[s.link]))))
            ClearanceWalk(sections, s.link, steps, dir, seen, smallest);
        index += dir;
    }
}

// The mean position of up to 24 sections ahead of `start` along the route;
// returns how many were walked.
int32_t LookAheadPoint(int32_t start, float mean[3])
{
    const TrackSection* sections = TrackSections();
    Set3(mean, 0.0f, 0.0f, 0.0f);
    if (sections == nullptr)
        return 0;
    int32_t walked = 0;
    int32_t index = start;
    while (walked < 24) {
        index = TrackNodeNext(sections, index);
        if (index < 0)
            break;
        for (int i = 0; i < 3; ++i)
            mean[i] += static_cast<float>(sections[index].position[i]);
        ++walked;
    }
    for (int i = 0; i < 3 && walked > 0; ++i)
        mean[i] /= static_cast<float>(walked);
    return walked;
}

// Mode 0: the chase camera on a spring behind the bike.
void ChaseView(ViewCamera* camera, BikeRecord* bike, int32_t cut)
{
    const bool paused = g_RacePaused != 0;
    if (paused && camera->pauseWord == 0)
        return;
    if (!paused)
        camera->pauseWord = 0;

    // reading: the up the camera leans to is given as "u - bike up x 4, u
    // being the chase reference vector", a vector defined nowhere; it is
    // taken as the followed bike's lane up (its negated, normalised lane
    // gravity), the up the high view and the object views lean to, so a
    // leaning bike does not tip the camera.
    const TrackTracker& lane = bike->tracker;
    float laneUp[3] = {-lane.gravity[lane.lane & 1][0], -lane.gravity[lane.lane & 1][1],
                       -lane.gravity[lane.lane & 1][2]};
    Unit(laneUp);
    for (int i = 0; i < 3; ++i)
        camera->up[i] = cut ? laneUp[i] : camera->up[i] + (laneUp[i] - camera->up[i]) * 0.06f;
    float up[3] = {camera->up[0], camera->up[1], camera->up[2]};
    Unit(up);

    float dir[3];
    for (int i = 0; i < 3; ++i)
        dir[i] = bike->frontPoint[i] - bike->backPoint[i];
    Unit(dir);
    Set3(camera->forward, dir[0], dir[1], dir[2]);

    float mid[3];
    for (int i = 0; i < 3; ++i)
        mid[i] = (bike->frontPoint[i] + bike->backPoint[i]) * 0.5f;
    Combine(camera->target, mid, up, 70.0f, dir, -8.0f);

    // Lean the chase direction towards the track ahead, by the zoom.
    const bool insetCut = cut && camera == &g_ViewCameras[g_NumViews];
    const uint32_t option = CameraOption(bike);
    float mean[3];
    const int32_t walked =
        g_PlacedStartMode || insetCut || option != 0 ? -1 : LookAheadPoint(lane.node[lane.lane & 1], mean);
    if (walked == 0) {
        Set3(camera->lookAheadDirection, 0.0f, 0.0f, 0.0f);
        camera->lookAheadWeight = 0.0f;
    } else if (walked > 0) {
        float ahead[3];
        for (int i = 0; i < 3; ++i)
            ahead[i] = mean[i] - camera->eye[i];
        Unit(ahead);
        if (cut) {
            Set3(camera->lookAheadDirection, ahead[0], ahead[1], ahead[2]);
        } else if (!paused) {
            for (int i = 0; i < 3; ++i)
                camera->lookAheadDirection[i] = camera->lookAheadDirection[i] * 0.95f + ahead[i] * 0.05f;
            camera->clearance =
                camera->clearance * 0.8f + static_cast<float>(CameraGroundClearance(camera)) * 0.2f;
        }
        const float target = static_cast<float>(walked) / (g_GameMode == 14 ? 32.0f : 64.0f) * camera->zoom;
        if (cut || camera->lookAheadWeight > target)
            camera->lookAheadWeight = target;
        else
            camera->lookAheadWeight = std::min(camera->lookAheadWeight + 0.01f, target);
        const float* laneForward = lane.forward[lane.lane & 1];
        const float dot = dir[0] * laneForward[0] + dir[1] * laneForward[1] + dir[2] * laneForward[2];
        if (dot >= 0.0f) {
            const float w = dot * camera->lookAheadWeight;
            for (int i = 0; i < 3; ++i)
                dir[i] = dir[i] * (1.0f - w) + camera->lookAheadDirection[i] * w;
            Unit(dir);
        }
        Set3(camera->forward, dir[0], dir[1], dir[2]);
    }

    float back = -280.0f - 160.0f * camera->zoom;
    float height = -14.0f - 120.0f * camera->zoom;
    if ((g_RaceCheatFlags & kFarChaseCheat) && bike->raceState == kRaceStateHuman && !g_PlacedStartMode) {
        height *= 1.1f;
        back *= 1.4f;
    }
    if (option == 1 || option == 3) {
        height *= 0.25f;
        back *= 1.33f;
    } else if (option == 2) {
        back *= 1.33f;
    }
    height = std::max(height, 180.0f - camera->clearance);

    // The chase heights are measured down the chase up vector (negative is
    // above the target), so a low clearance ahead lowers the eye.
    float spring[3];
    Combine(spring, camera->target, up, -height, dir, back);
    if (cut || camera->cut) {
        Set3(camera->eye, spring[0], spring[1], spring[2]);
        Set3(camera->eyeVelocity, bike->motion[0], bike->motion[1], bike->motion[2]);
        Set3(camera->eyeOffset, 0.0f, 0.0f, 0.0f);
    } else if (paused) {
        for (int i = 0; i < 3; ++i)
            camera->eye[i] = camera->eye[i] * 0.9f + (spring[i] + camera->eyeOffset[i]) * 0.1f;
    } else {
        for (int i = 0; i < 3; ++i) {
            camera->eyeVelocity[i] += (spring[i] - camera->eye[i]) * 0.043f;
            camera->eye[i] += camera->eyeVelocity[i];
            camera->eyeVelocity[i] *= 0.8f;
            camera->eyeVelocity[i] += (bike->motion[i] - camera->eyeVelocity[i] * 0.85f) * 0.44f;
            camera->eyeOffset[i] = camera->eye[i] - spring[i];
        }
    }
    camera->cut = 0;

    // Too near the target: pushed out along the same line, easing in.
    float toEye[3];
    for (int i = 0; i < 3; ++i)
        toEye[i] = camera->eye[i] - camera->target[i];
    const float d = std::sqrt(toEye[0] * toEye[0] + toEye[1] * toEye[1] + toEye[2] * toEye[2]);
    // mended: an eye exactly on the target has no direction to be pushed along; it stays.
    if (d < 300.0f && d > 0.001f) {
        const float e = 1.0f - d / 300.0f;
        const float scale = (d + e * e * 256.0f) / d;
        for (int i = 0; i < 3; ++i)
            camera->eye[i] = camera->target[i] + toEye[i] * scale;
    }

    float g[3];
    TrackTrackerUpdate(&camera->tracker, camera->eye, g);

    // mended: the sweep is skipped "nearer than 900", which read as the eye's
    // distance never lets it run behind a bike (the chase holds the eye some
    // 300 to 600 from its target), so the eye went into the barrier and under
    // the ground beyond it. 900 is taken as the squared distance, 30: the
    // sweep is skipped only where it has no length.
    if (!cut && !paused && d * d >= 900.0f) {
        float swept[3] = {camera->eye[0], camera->eye[1], camera->eye[2]};
        CollisionHit hit;
        CollideSweptSphere(camera->target, swept, 50, &hit);
        float moved[3] = {swept[0] - camera->eye[0], swept[1] - camera->eye[1], swept[2] - camera->eye[2]};
        if (moved[0] * moved[0] + moved[1] * moved[1] + moved[2] * moved[2] < 100.0f * 100.0f)
            Set3(camera->eye, swept[0], swept[1], swept[2]);
    }
}

// Mode 1: the close camera just above the rider, looking along the bike.
void CloseView(ViewCamera* camera, const BikeRecord* bike, int32_t cut)
{
    float up[3] = {bike->up[0], bike->up[1], bike->up[2]};
    Unit(up);
    // A rider character (a model without bike parts) sits higher and the
    // eye rides its animation.
    const bool character = bike->model != nullptr && bike->model->displayLists[0] == 0;
    const float height = character ? RiderCameraHeight(*bike) : 60.0f;
    float eye[3];
    float target[3];
    for (int i = 0; i < 3; ++i) {
        const float along = bike->frontPoint[i] - bike->backPoint[i];
        eye[i] = (2.0f * bike->frontPoint[i] + bike->backPoint[i]) / 3.0f + height * up[i];
        target[i] = eye[i] + along * 4.0f;
    }
    if (!g_PlacedStartMode || cut) {
        Set3(camera->eye, eye[0], eye[1], eye[2]);
        Set3(camera->target, target[0], target[1], target[2]);
    } else {
        float eyeGoal[3];
        float targetGoal[3];
        for (int i = 0; i < 3; ++i) {
            eyeGoal[i] = eye[i] - camera->eye[i];
            targetGoal[i] = target[i] - camera->target[i];
        }
        const float eyeUp = eyeGoal[0] * up[0] + eyeGoal[1] * up[1] + eyeGoal[2] * up[2];
        const float targetUp = targetGoal[0] * up[0] + targetGoal[1] * up[1] + targetGoal[2] * up[2];
        for (int i = 0; i < 3; ++i) {
            camera->eye[i] += eyeGoal[i] * 0.5f + up[i] * eyeUp * 0.1f;
            camera->target[i] += targetGoal[i] * 0.25f + up[i] * targetUp * 0.05f;
        }
    }
    Set3(camera->up, up[0], up[1], up[2]);
    float g[3];
    TrackTrackerUpdate(&camera->tracker, camera->eye, g);
}

// Mode 5: high above and behind the bike; the distances are shared by every
// camera and steered from the D-pad unless the cheat fixes them.
void HighView(ViewCamera* camera, const BikeRecord* bike)
{
    if (g_RaceCheatFlags & kHighViewCheat) {
        g_HighViewBack = 768.0f;
        g_HighViewHeight = 2048.0f;
    } else {
        // mended: a bike without a human pad index would read past the pad array.
        const int32_t player = std::clamp(bike->playerIndex, 0, kPlayerPads - 1);
        const uint16_t buttons = g_PlayerPads[player].button;
        const float ticks = static_cast<float>(g_FrameTicks);
        if (buttons & 0x0200)
            g_HighViewBack += 5.0f * ticks;
        if (buttons & 0x0100)
            g_HighViewBack -= 5.0f * ticks;
        if (buttons & 0x0800)
            g_HighViewHeight += 4.0f * ticks;
        if (buttons & 0x0400)
            g_HighViewHeight -= 4.0f * ticks;
    }
    const TrackTracker& lane = bike->tracker;
    float up[3] = {-lane.gravity[lane.lane & 1][0], -lane.gravity[lane.lane & 1][1],
                   -lane.gravity[lane.lane & 1][2]};
    Unit(up);
    float mid[3];
    float toRear[3];
    for (int i = 0; i < 3; ++i) {
        mid[i] = (bike->frontPoint[i] + bike->backPoint[i]) * 0.5f;
        toRear[i] = bike->backPoint[i] - bike->frontPoint[i];
    }
    Unit(toRear);
    Combine(camera->target, mid, up, 64.0f, toRear, 0.0f);
    Combine(camera->eye, mid, toRear, g_HighViewBack, up, g_HighViewHeight);
    Set3(camera->up, up[0], up[1], up[2]);
    float g[3];
    TrackTrackerUpdate(&camera->tracker, camera->eye, g);
}

// Turns `v` by `degrees` about `axis`.
void Turn(float v[3], float degrees, const float axis[3])
{
    float m[16];
    MatRotateF(m, degrees, axis[0], axis[1], axis[2]);
    MatXFMF(m, v[0], v[1], v[2], &v[0], &v[1], &v[2]);
}

// Mode 6: a camera flown from the fourth controller, for looking round a
// track.
void FreeView(ViewCamera* camera)
{
    const OSContPad& pad = g_ContPads[3];
    float look[3];
    for (int i = 0; i < 3; ++i)
        look[i] = camera->target[i] - camera->eye[i];
    float length = std::sqrt(look[0] * look[0] + look[1] * look[1] + look[2] * look[2]);
    if (length < 1.0f)
        length = 100.0f;
    Unit(look);
    float up[3] = {camera->up[0], camera->up[1], camera->up[2]};
    Unit(up);
    float side[3];
    CrossProduct(look, up, side);
    Unit(side);

    const float y = static_cast<float>(pad.stickY);
    const float move = (y < 0.0f ? -1.0f : 1.0f) * y * y / 128.0f;
    if (std::fabs(move) >= 1.0f)
        for (int i = 0; i < 3; ++i)
            camera->eye[i] += look[i] * move;
    const float x = static_cast<float>(pad.stickX);
    const float turn = (x < 0.0f ? -1.0f : 1.0f) * x * x / 2048.0f;
    if (turn != 0.0f)
        Turn(look, -turn, up);

    const float ticks = static_cast<float>(g_FrameTicks);
    const uint16_t buttons = pad.button;
    if (buttons & 0x0200)
        Turn(look, ticks, up);
    if (buttons & 0x0100)
        Turn(look, -ticks, up);
    if (buttons & 0x0800) {
        Turn(look, ticks, side);
        Turn(up, ticks, side);
    }
    if (buttons & 0x0400) {
        Turn(look, -ticks, side);
        Turn(up, -ticks, side);
    }
    // The camera buttons slide the eye up, down and sideways.
    const float step = 16.0f * ticks;
    const float slide[4][2] = {{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
    for (int b = 0; b < 4; ++b)
        if (buttons & (1u << b))
            Combine(camera->eye, camera->eye, up, slide[b][0] * step, side, slide[b][1] * step);

    Unit(look);
    Unit(up);
    Combine(camera->target, camera->eye, look, length, up, 0.0f);
    Set3(camera->up, up[0], up[1], up[2]);
    float g[3];
    TrackTrackerUpdate(&camera->tracker, camera->eye, g);
}

// Mode 7: ahead of the bike, looking back at it.
void LookBackView(ViewCamera* camera, const BikeRecord* bike)
{
    float g[3] = {0.0f, -1.0f, 0.0f};
    TrackTrackerUpdate(&camera->tracker, camera->eye, g);
    Unit(g);
    const float front = g_PlacedStartMode ? 7.0f : 2.0f;
    float p[3];
    float fromRear[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = front * bike->frontPoint[i] - (front - 1.0f) * bike->backPoint[i];
        fromRear[i] = bike->frontPoint[i] - bike->backPoint[i];
    }
    float bikeUp[3] = {bike->up[0], bike->up[1], bike->up[2]};
    Unit(bikeUp);
    float up[3];
    for (int i = 0; i < 3; ++i)
        up[i] = bikeUp[i] - 2.0f * g[i];
    Unit(up);
    const float eyeHeight = g_PlacedStartMode ? 96.0f : 112.0f;
    const float targetHeight = g_PlacedStartMode ? 92.0f : 88.0f;
    Combine(camera->eye, p, up, eyeHeight, fromRear, 0.0f);
    Combine(camera->target, p, up, targetHeight, fromRear, -1.0f);
    Set3(camera->up, up[0], up[1], up[2]);
}

// Modes 8 to 10: following the event's object, placed by its kind.
void ObjectView(ViewCamera* camera)
{
    const SpecialObject* object = ResolveSpecialObject(g_CameraEventObject);
    if (object == nullptr)
        return;
    float p[3] = {object->position[0], object->position[1], object->position[2]};
    float up[3];
    TrackUp(camera, p, up);
    float dir[3] = {0.0f, 0.0f, 0.0f};
    float k = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
    SpecialObjectCameraInfo info{};
    const TrackTracker& t = camera->tracker;
    switch (object->kind) {
    case 12:
    case 13:
        Copy3(t.centre[t.lane & 1], p);
        Set3(dir, -t.forward[t.lane & 1][0], -t.forward[t.lane & 1][1], -t.forward[t.lane & 1][2]);
        k = -1536.0f;
        a = 200.0f;
        b = 199.9f;
        break;
    case 17:
        if (QueryObject(object, &info))
            Set3(dir, -info.direction[0], -info.direction[1], -info.direction[2]);
        k = -1024.0f;
        a = 1536.0f;
        b = 1535.0f;
        break;
    case 23:
        if (QueryObject(object, &info))
            Copy3(info.direction, dir);
        k = -200.0f;
        a = 70.0f;
        b = 69.9f;
        break;
    default:
        break;
    }
    Combine(camera->eye, p, dir, k, up, a);
    Combine(camera->target, p, dir, k + 1.0f, up, b);
    Set3(camera->up, up[0], up[1], up[2]);
}

// Modes 11 to 13: a shot fixed at each new event, clipped against the world.
void FixedShotView(ViewCamera* camera, int32_t cut)
{
    const SpecialObject* object = ResolveSpecialObject(g_CameraEventObject);
    if (!cut || object == nullptr)
        return;
    const float* objectPos = object->position;
    float up[3];
    TrackUp(camera, objectPos, up);
    const TrackTracker& t = camera->tracker;
    const float* f = t.forward[t.lane & 1];
    const float* p = camera->mode == 12 ? objectPos : t.centre[t.lane & 1];
    switch (camera->mode) {
    case 11:
        Combine(camera->eye, p, f, 3072.0f, up, 512.0f);
        Combine(camera->target, p, f, 1024.0f, up, -128.0f);
        break;
    case 12:
        Combine(camera->eye, p, f, 1024.0f, up, 256.0f);
        Combine(camera->target, p, f, 0.0f, up, 200.0f);
        break;
    default:
        Combine(camera->eye, p, f, 2048.0f, up, 1024.0f);
        Combine(camera->target, p, f, 0.0f, up, -64.0f);
        break;
    }
    Set3(camera->up, up[0], up[1], up[2]);
    CollisionHit hit;
    CollideSweptSphere(camera->target, camera->eye, 10, &hit);
}

bool InsetEventsAllowed(const BikeRecord* bike)
{
    return g_NumPlayers == 1 && bike == &g_Bikes[0];
}

int32_t FreeEventSlot()
{
    for (int32_t i = 0; i < kNumCameraEvents; ++i)
        if (g_CameraEvents[i].hold == 0)
            return i;
    return -1;
}

}  // namespace

float CameraSmooth(float value, float target, int32_t ticks, float k)
{
    const float w = std::min(static_cast<float>(ticks) * k, 1.0f);
    return value * (1.0f - w) + target * w;
}

void UpdateRiderMarkers(ViewCamera* camera)
{
    if (g_StartSequenceState != 0)
        return;
    const int32_t riders = std::clamp(g_NumBikes, 0, kMaxBikes);
    for (int32_t r = 0; r < riders; ++r) {
        int32_t& shown = camera->markerShownTicks[r];
        int32_t& hidden = camera->markerHiddenTicks[r];
        uint8_t& fade = camera->markerFade[r];
        const bool a = camera->markerFlagA[r] != 0;
        const bool b = camera->markerFlagB[r] != 0;
        if ((!a && !b) || (a && shown <= 0)) {
            ++hidden;
            if (hidden >= 300) {
                shown = 0;
                fade = 0;
            } else if (shown >= 1 && shown <= 149) {
                --shown;
                fade = static_cast<uint8_t>(std::max(fade - 16, 0));
            }
        } else {
            ++shown;
            hidden = 0;
            if (g_PlacedStartMode || shown < 150)
                fade = static_cast<uint8_t>(std::min(fade + 16, 192));
            else
                fade = static_cast<uint8_t>(std::max(fade - 16, 0));
        }
    }
}

int32_t CameraGroundClearance(const ViewCamera* camera)
{
    const TrackTracker& t = camera->tracker;
    const float* f = t.forward[t.lane & 1];
    float k = (camera->forward[0] * f[0] + camera->forward[1] * f[1] + camera->forward[2] * f[2]) * 20.0f;
    if (k >= -1.0f && k < 1.0f)
        k = 1.0f;
    const int32_t steps = static_cast<int32_t>(k);
    int32_t smallest = 500;
    const TrackSection* sections = TrackSections();
    if (sections == nullptr)
        return smallest;
    uint32_t seen = 0;
    ClearanceWalk(sections, t.node[t.lane & 1], steps <= 0 ? -steps : steps, steps <= 0 ? -1 : 1, seen,
                  smallest);
    return smallest;
}

void UpdateCamera(ViewCamera* camera, int32_t cut)
{
    camera->scratch = 0;
    UpdateRiderMarkers(camera);
    BikeRecord* bike = camera->followedBike;
    if (bike == nullptr)
        return;
    if (bike->computerDriven && bike->hurryWait == 0) {
        Set3(camera->extraOffset, 0.0f, 0.0f, 0.0f);
        return;
    }
    if (bike->forcedCamera)
        camera->mode = 2;
    switch (camera->mode) {
    case 0:
        ChaseView(camera, bike, cut);
        break;
    case 1:
        CloseView(camera, bike, cut);
        break;
    case 3:
        StartCameraFlyIn(camera);
        break;
    case 4:
        TracksideCameraView(camera, cut);
        break;
    case 5:
        HighView(camera, bike);
        break;
    case 6:
        FreeView(camera);
        break;
    case 2: {
        float g[3];
        TrackTrackerUpdate(&camera->tracker, camera->eye, g);
        break;
    }
    case 7:
        LookBackView(camera, bike);
        break;
    case 8:
    case 9:
    case 10:
        ObjectView(camera);
        break;
    case 11:
    case 12:
    case 13:
        FixedShotView(camera, cut);
        break;
    default:
        break;
    }
    // A camera whose own tracker has not found the track yet takes the fog
    // of the rider it follows.
    const TrackTracker& own = camera->tracker;
    TrackNodeFog(camera, own.node[own.lane & 1] >= 0 ? &own : &bike->tracker);
}

void ClearCameraEvents()
{
    for (CameraEvent& e : g_CameraEvents)
        e = CameraEvent{};
    g_CameraEventShown = -1;
    g_CameraEventObject = SpecialObjectRef{};
    g_InsetScale = 0.0f;
}

int32_t CameraEventPriority(int32_t type)
{
    return type == 8 ? 2 : 1;
}

void ChooseCameraEvent()
{
    if (g_NumPlayers != 1)
        return;
    int32_t best = -1;
    for (int32_t i = 0; i < kNumCameraEvents; ++i) {
        CameraEvent& e = g_CameraEvents[i];
        if (e.hold > 0)
            --e.hold;
        if (e.hold == 0 || (e.object.slot < 0 && e.key == 0 && i != g_CameraEventShown))
            continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const CameraEvent& b = g_CameraEvents[best];
        const int32_t pe = CameraEventPriority(e.type);
        const int32_t pb = CameraEventPriority(b.type);
        if (pe > pb || (pe == pb && e.postTick >= b.postTick))
            best = i;
    }

    ViewCamera& first = g_ViewCameras[0];
    ViewCamera& inset = g_ViewCameras[std::clamp(g_NumViews, 0, kMaxViewCameras - 1)];
    int32_t index = best;
    int32_t type = best >= 0 ? g_CameraEvents[best].type : 0;
    if (first.mode == 7) {
        index = -2;
        if (g_RaceCheatFlags & kHighViewCheat)
            type = 5;
        else
            type = first.zoom >= 0.0f ? 0 : 1;
        inset.zoom = first.zoom;
        g_InsetScale = 1.0f;
    } else if (CameraOption(&g_Bikes[0]) != 0) {
        index = -3;
        type = 7;
    }

    if (index == -1) {
        g_InsetScale -= 0.05f;
        if (g_InsetScale <= 0.0f) {
            g_InsetScale = 0.0f;
            g_NumCameras = 1;
        }
        g_CameraEventObject = SpecialObjectRef{};
        g_CameraEventShown = -1;
        return;
    }

    g_InsetScale = std::min(g_InsetScale + 0.1f, 1.0f);
    g_CameraEventObject = index >= 0 ? g_CameraEvents[index].object : SpecialObjectRef{};
    g_NumCameras = 2;
    inset.cut = 1;
    if (g_CameraEventShown == index && inset.mode == static_cast<uint32_t>(type))
        return;
    inset.mode = static_cast<uint32_t>(type);
    DebugPrintf("camera: the inset in mode %d\n", static_cast<int>(type));
    const CameraEvent* event = index >= 0 ? &g_CameraEvents[index] : nullptr;
    const SpecialObject* object = event != nullptr ? ResolveSpecialObject(event->object) : nullptr;
    // mended: an object lends the tracker in its own record, so an ended
    // event's tracker was read from a freed record when the event was shown
    // again; it is read only while its object or its key lives.
    if (event != nullptr && event->tracker != nullptr && (object != nullptr || event->key != 0)) {
        inset.tracker = *event->tracker;
    } else if (event != nullptr && (type == 9 || type == 10 || type == 12 || type == 13)) {
        SpecialObjectCameraInfo info{};
        if (QueryObject(object, &info)) {
            inset.tracker.marker = info.sections[0];
            inset.tracker.node[0] = info.sections[1];
            inset.tracker.node[1] = info.sections[2];
        }
    }
    if (inset.followedBike == nullptr)
        inset.followedBike = first.followedBike;
    UpdateCamera(&inset, 1);
    g_CameraEventShown = index;
}

void PostObjectCameraEvent(const BikeRecord* bike, SpecialObject* object, const TrackTracker* tracker)
{
    if (!InsetEventsAllowed(bike) || object == nullptr)
        return;
    int32_t type;
    int32_t hold = -1;
    switch (object->kind) {
    case 12:
    case 13:
        type = 9;
        break;
    case 17:
        type = 10;
        break;
    case 18:
        type = 11;
        hold = 600;
        break;
    case 20:
    case 22:
    case 25:
        type = 7;
        break;
    case 23:
        type = 8;
        break;
    case 24:
        type = 12;
        break;
    case 29:
        type = 13;
        break;
    default:
        return;
    }
    const int32_t slot = FreeEventSlot();
    if (slot < 0)
        return;
    g_CameraEvents[slot] = CameraEvent{SpecialObjectRefOf(object), 0, tracker, type, hold, g_FrameCounter};
}

void PostCameraEvent(const BikeRecord* bike, int32_t key, const TrackTracker* tracker, int32_t type)
{
    if (!InsetEventsAllowed(bike))
        return;
    const int32_t slot = FreeEventSlot();
    if (slot < 0)
        return;
    g_CameraEvents[slot] = CameraEvent{SpecialObjectRef{}, key, tracker, type, -1, g_FrameCounter};
    DebugPrintf("camera: inset event %d posted at tick %d\n", static_cast<int>(type),
                static_cast<int>(g_FrameCounter));
}

void EndObjectCameraEvent(SpecialObject* object)
{
    if (object == nullptr)
        return;
    for (CameraEvent& e : g_CameraEvents) {
        if (ResolveSpecialObject(e.object) != object || e.hold == 0)
            continue;
        e.hold = e.type == 8 ? 90 : (e.type == 9 ? 30 : 1);
        e.object = SpecialObjectRef{};
        return;
    }
}

void SetSpecialObjectCameraQuery(uint16_t kind, SpecialObjectCameraQuery query)
{
    if (kind < kCameraQueryKinds)
        g_CameraQueries[kind] = query;
}

void EndCameraEvent(int32_t key)
{
    for (CameraEvent& e : g_CameraEvents) {
        if (e.key != key || e.hold == 0 || e.object.slot >= 0)
            continue;
        e.hold = 1;
        e.key = 0;
        return;
    }
}
