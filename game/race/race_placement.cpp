// The start state of trackers, view cameras and placed bikes.
#include <cmath>

#include "common/vector_math.h"
#include "frontend/game_data.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_world.h"
#include "race/rider_dynamics.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_types.h"

namespace {

// The camera distance of the rider whose bike this is.
float RiderZoom(const BikeRecord* bike)
{
    // The rider's index comes from the bike's offset in g_Bikes. A bike outside the racer slots,
    // or one with no profile, gets zoom 0.
    ptrdiff_t index = bike - g_Bikes;
    if (index < 0 || index >= kRacerSlots || !g_RacerProfiles[index])
        return 0.0f;
    return g_RacerProfiles[index]->cameraZoom;
}

void ChooseCameraMode(ViewCamera* camera, const BikeRecord* bike)
{
    // Outside the demonstration, the high-view cheat forces mode 5. Otherwise a negative profile
    // zoom picks mode 1, and zero or more picks mode 0.
    if (g_GameMode != kGameModeDemo) {
        camera->zoom = RiderZoom(bike);
        if (g_RaceCheatFlags & kHighViewCheat)
            camera->mode = 5;
        else
            camera->mode = camera->zoom >= 0.0f ? 0 : 1;
        return;
    }
    // The caption event shows a different shot each race.
    switch (g_RaceCounter % 9) {
    // For example, race counter 11 gives 11 % 9 = 2, which is mode 0 at zoom 0.5. Six of the nine
    // remainders fall through to mode 4.
    case 2:
        camera->mode = 0;
        camera->zoom = 0.5f;
        break;
    case 6:
        camera->mode = 0;
        camera->zoom = 0.1f;
        break;
    case 8:
        camera->mode = 0;
        camera->zoom = 1.0f;
        break;
    default:
        camera->mode = 4;
        camera->zoom = 0.5f;
        break;
    }
}

void PlaceCameraTracker(ViewCamera* camera)
{
    float gravity[3];
    // The tracker always searches for the nearest section from the eye. The gravity that the
    // update writes out is not used.
    TrackTrackerInit(camera->eye, &camera->tracker, 1);
    TrackTrackerUpdate(&camera->tracker, camera->eye, gravity);
}

void ResetBikeState(BikeRecord* bike)
{
    for (int32_t& index : bike->noneIndex)
        index = -1;
    ResetObjectLights(&bike->lights);
    // A bike with pairFlag 1 gets 6 in both counters. Otherwise it gets 1 in time trial and 3 in
    // every other mode.
    int32_t count = bike->pairFlag == 1 ? 6 : g_GameMode == kGameModeTimeTrial ? 1 : 3;
    bike->counterPair[0] = bike->counterPair[1] = count;
    bike->chassisMode = g_PlacedStartMode ? 1 : 0;
    bike->modelKind = g_PlacedStartMode ? 1 : 0;
    for (uint16_t& section : bike->sectionList)
        section = 0xFFFF;
    for (int32_t& slot : bike->slots)
        slot = -1;
    bike->timer = g_GameMode == kGameModeMultiTimed ? 10800 : 0;
    bike->heldWeapon = kWeaponNone;
    bike->weaponRequest = -1;
    bike->fireLatch = 0;
    bike->chargeEnergy = 100.0f;
    bike->rearFire = 0;
    bike->energy = 100.0f;
    bike->fadeLevel = 0;
    bike->lampDrive = 0.0f;
    bike->stunTime = 0;
    bike->stunStartTime = 0;
    bike->hitStun = 0;
    bike->weaponActiveHold = 0;
    bike->weaponReleaseCount = 0;
    bike->lastWeapon = kWeaponNone;
    bike->weaponAmmo = 0;
    bike->decoyMark = 0;
    bike->bikeState = 0;
    bike->pendingHitFlag = 0;
    bike->hitTimer = 0;
    bike->scale = 1.0f;
}

}  // namespace

void TrackTrackerInit(const float position[3], TrackTracker* tracker, int32_t search)
{
    // Without a search, node 0 keeps whatever it held. Every other field starts again, with
    // progress at 0.
    if (search)
        tracker->node[0] = static_cast<int16_t>(FindNearestSection(position[0], position[1], position[2]));
    tracker->node[1] = -1;
    tracker->lane = 0;
    tracker->marker = -1;
    tracker->progress = 0;
    Set3(tracker->forward[0], 0, 0, 1);
    Set3(tracker->side[0], -1, 0, 0);
}

void InitTrackerLink(TrackerLink* link)
{
    *link = TrackerLink{{0, 0, 0, 0, 0, 0, -1, 0, -1}};
}

void InitViewCamera(ViewCamera* camera, BikeRecord* bike)
{
    // The camera starts at a fixed eye, looking 100 units along −z and 20 units down.
    Set3(camera->eye, -23270, 111, -28186);
    Set3(camera->target, -23270, 91, -28286);
    Set3(camera->up, 0, 1, 0);
    camera->farDistance = 6000;
    camera->nearValue = 920;
    camera->visible = 1;
    // mended: the view masks reach "(far distance + 500) x the camera's range
    // scale", which the camera's set-up never gives; left 0, no object, weapon
    // body or effect was ever in view. It is 1.
    camera->rangeScale = 1.0f;
    // The sky and the cloud grid of the track's first slots, fully shown.
    camera->backdropSlot = camera->gridSlot = 0;
    camera->backdropAlpha = camera->gridAlpha = 255;
    Set3(camera->eyeVelocity, 0, 0, 0);

    // The camera and the bike are linked both ways, so the bike can find its camera.
    camera->followedBike = bike;
    bike->camera = camera;

    for (int rider = 0; rider < kMaxBikes; ++rider) {
        camera->markerFlagA[rider] = 0;
        camera->markerFlagB[rider] = 0;
        // Every rider slot starts with its marker shown count at 0xFFFF and its other marker
        // fields at 0.
        camera->markerShownTicks[rider] = 0xFFFF;
        camera->markerHiddenTicks[rider] = 0;
        camera->markerFade[rider] = 0;
    }
    camera->flashObjectId = -1;
    camera->flashDistanceSq = 2147483648.0f;
    camera->flashIntensity = 0;
    camera->markerWord5 = 0;
    camera->fieldOfView = 60.0f;
    camera->fogWord = 255;

    ChooseCameraMode(camera, bike);

    camera->cut = 0;
    camera->scratch = 0;
    // The tracker is placed from the fixed start eye, and then placed again after UpdateCamera, so
    // that it starts from wherever that update left the eye.
    PlaceCameraTracker(camera);
    UpdateCamera(camera, 0);
    PlaceCameraTracker(camera);

    Set3(camera->lookAheadDirection, 0, 0, 0);
    camera->lookAheadWeight = 0;
    Set3(camera->forward, 0, 0, 1);
    Set3(camera->eyeOffset, 0, 0, 0);
    camera->pauseWord = 0;
    camera->pauseWord2 = 0;
    camera->clearance = 500.0f;
}

void PlaceRider(BikeRecord* bike, const float direction[3], const float position[3], int32_t search)
{
    // A bike with no model is left exactly as it was.
    if (!bike->model)
        return;
    // The orientation points along the given direction, with world up as its up.
    AlignBasis(&bike->orientation, direction[0], direction[1], direction[2], 0, 1, 0);
    float front[3], back[3];
    // The model's front and rear reference points are turned by the orientation and then moved to
    // the position. The bike's position is their midpoint.
    TransformPoint(&bike->orientation, bike->model->frontReference, front);
    TransformPoint(&bike->orientation, bike->model->rearReference, back);
    for (int k = 0; k < 3; ++k) {
        front[k] += position[k];
        back[k] += position[k];
    }
    Copy3(front, bike->frontPoint);
    Copy3(back, bike->backPoint);

    Set3(bike->up, 0, 1, 0);
    Set3(bike->upSmoothed, 0, 1, 0);
    Set3(bike->upGoal, 0, 1, 0);
    float axis[3] = {front[0] - back[0], front[1] - back[1], front[2] - back[2]};
    // The wheelbase is the distance between the two points, and the axis is the unit vector from
    // back to front.
    bike->wheelbase = static_cast<float>(Length3(axis[0], axis[1], axis[2]));
    SafeNormalise3(&axis[0], &axis[1], &axis[2]);
    Copy3(axis, bike->axis);
    // The previous points are set equal to the current ones, so the first step starts with no
    // movement.
    Copy3(front, bike->frontPointPrev);
    Copy3(back, bike->backPointPrev);
    for (int k = 0; k < 3; ++k)
        bike->position[k] = (front[k] + back[k]) / 2;

    InitObjectLights(&bike->lights);
    InitVector3Down(bike->gravity);
    // The tracker follows the back point, not the midpoint.
    TrackTrackerInit(bike->backPoint, &bike->tracker, search);
    TrackTrackerUpdate(&bike->tracker, bike->backPoint, bike->gravity);

    ResetBikeState(bike);
    // The launcher and charge glow are created once per bike. Later placements keep the existing
    // ones because weaponObjectsMade stays set.
    if (!bike->weaponObjectsMade) {
        bike->weaponObjectsMade = 1;
        bike->launcher = CreateWeaponLauncher(bike);
        bike->chargeGlow = CreateChargeGlow(bike);
    }

    for (TrackerLink& link : bike->trackerLinks)
        InitTrackerLink(&link);
    bike->restartHold = 1020;
    float heading[3] = {front[0] - back[0], front[1] - back[1], front[2] - back[2]};
    SafeNormalise3(&heading[0], &heading[1], &heading[2]);
    Copy3(heading, bike->heading);
    Copy3(heading, bike->wheelHeading);
    // Side is heading × up, normalised; with heading along +z and up along +y, it points along +x.
    CrossProduct(heading, bike->up, bike->side);
    SafeNormalise3(&bike->side[0], &bike->side[1], &bike->side[2]);
    ResetRiderMotion(bike);
}
