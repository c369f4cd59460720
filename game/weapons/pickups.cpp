/*
 * Weapon pickups are created from the track's object stream, placed onto the surface on their
 * first update, and then animated and collected by one manager object. CreatePickup fills a
 * PickupRecord and gives it SettlePickup as its update; SettlePickup places it, adds it to the
 * manager's list and pushes it onto a progress bucket. Each manager update steps every listed
 * pickup through its states and its script of icons, then resolves the bikes that MarkPickupTaken
 * marked since the previous update. The manager must exist before pickups are created, and the
 * marks are cleared each time they are resolved.
 */
#include "weapons/pickups.h"
#include "common/scalar_math.h"

#include <cmath>
#include <cstdio>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "data/resource_bank.h"
#include "frontend/game_data.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/collision.h"
#include "race/collision_mesh.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/rider_dynamics.h"
#include "race/track_geometry.h"
#include "race/track_objects.h"
#include "race/track_tracker.h"
#include "race/world_objects.h"
#include "sound/positional_sounds.h"
#include "weapons/shots.h"
#include "weapons/weapon_art.h"
#include "weapons/weapon_launcher.h"
#include "weapons/weapon_resources.h"
#include "weapons/weapon_types.h"

// Singly linked heads through bucketNext; SettlePickup pushes a pickup at the head and
// UnlinkPickupBucket removes it when its script ends.
PickupRecord* g_PickupBuckets[kPickupBuckets];
// Null until CreatePickupManager allocates it; CreatePickup, RegisterPickup and MarkPickupTaken
// all do nothing without it.
PickupManager* g_PickupManager;

namespace {

// The bit of g_RaceCheatFlags that makes every pickup use g_CheatPickupScript.
constexpr uint32_t kCheatPickupScript = 64;
constexpr int32_t kTimeTrial = 1;
constexpr int32_t kChallenge = 2;
constexpr int32_t kSoundPickup = 8;
// The limit on script-to-script jumps followed while preloading, so scripts that jump in a cycle
// still end the walk.
constexpr int kMaxScriptJumps = 8;
// Set in the bike's actionFlags when a pickup hands it a weapon.
constexpr uint32_t kActionPickedUp = 0x10;

// A texture resource of the pickup draw, or the program's own image when the
// data set's resource is missing or too small to hold one.
void* ArtResource(ResourceId id, int art)
{
    return WeaponImageResource(id, art);
}

int32_t BucketOf(uint32_t progress)
{
    // Progress is kept to 16 bits by SettlePickup, so the shift gives 32 buckets of 2048 each;
    // progress 5000 gives 5000 >> 11 = 2, bucket 2.
    return static_cast<int32_t>(progress >> 11) & (kPickupBuckets - 1);
}

void SetIcon(PickupRecord* pickup, uint16_t entry)
{
    // A weapon type takes its icon from that weapon's resource slot; any other entry, or an empty
    // slot, falls back to the default icon.
    void* icon = nullptr;
    if (IsWeaponType(entry))
        icon = g_ResourceSlots[g_WeaponTable[entry].iconSlot];
    if (icon == nullptr)
        icon = DefaultPickupIcon();
    pickup->icon = icon;
    // The palette is read 32 bytes into whichever icon was chosen, the default icon included.
    pickup->iconPalette = static_cast<uint8_t*>(icon) + 32;
}

void PreloadScript(const uint16_t* script)
{
    // Loads the resources of each weapon the script can show, following jumps into other scripts;
    // the walk stops at the first entry that is neither a weapon type nor a jump, after more than
    // eight jumps, or at a jump to an index past the table.
    int jumps = 0;
    for (int i = 0; script != nullptr;) {
        uint16_t entry = script[i];
        if (entry == kScriptJump) {
            uint16_t next = script[i + 1];
            if (++jumps > kMaxScriptJumps || next >= kPickupScripts)
                return;
            script = g_PickupScripts[next];
            i = 0;
            continue;
        }
        if (!IsWeaponType(entry))
            return;
        PreloadResourceList(entry);
        ++i;
    }
}

bool PlacedStart()
{
    return g_PlacedStartMode != 0;
}

// The next icon of the script; false when the script has ended for good.
bool StepIcon(PickupRecord* p)
{
    // Every step begins a flash: 255 falling by 8 a tick in StepPickup, about 32 ticks, before the
    // pickup is ready.
    p->state = kPickupFlash;
    p->stepTimer = 100;
    p->flash = 255;
    // scriptIndex starts at 0xFF from CreatePickup, so the first step wraps the uint8_t to 0 and
    // shows the script's first entry.
    p->scriptIndex = static_cast<uint8_t>(p->scriptIndex + 1);
    uint16_t entry = p->iconScript[p->scriptIndex];
    // A repeat marker restarts the same script at its first entry.
    if (entry == kScriptRepeat) {
        p->scriptIndex = 0;
    } else if (entry == kScriptEnd) {
        // An ended script disables the pickup for good and takes it out of its bucket; it stays on
        // the manager's list, but StepPickup does nothing in the disabled state.
        p->state = kPickupDisabled;
        UnlinkPickupBucket(p);
        return false;
    } else if (entry == kScriptJump) {
        uint16_t next = p->iconScript[p->scriptIndex + 1];
        // A jump switches to the script named in the next entry, or script 0 when that index is
        // past the table, and shows its first entry.
        p->iconScript = g_PickupScripts[next < kPickupScripts ? next : 0];
        p->scriptIndex = 0;
    }
    // The last icon before an end marker is tinted cyan (0, 255, 255).
    if (p->iconScript[p->scriptIndex + 1] == kScriptEnd) {
        p->colour[0] = 0;
        p->colour[1] = 255;
        p->colour[2] = 255;
    }
    SetIcon(p, p->iconScript[p->scriptIndex]);
    return true;
}

void StepPickup(PickupRecord* p)
{
    switch (p->state) {
    case kPickupWaiting:
        // Outside placed-start races a pickup appears once the leading lap reaches appearLap,
        // stored by CreatePickup as the stream's value plus one; a stream value of 2 waits for
        // g_HighestLap 3.
        if (!PlacedStart()) {
            if (p->appearLap <= g_HighestLap)
                p->state = kPickupIconStep;
        } else {
            p->timer -= g_FrameTicks;
            if (p->timer < 1) {
                // Adding the period instead of setting it keeps the ticks overshot this frame, so
                // the next period stays on schedule.
                p->timer += p->shownPeriod;
                p->state = kPickupIconStep;
                p->stepTimer = 0;
                p->scale = 0;
            }
        }
        break;
    case kPickupIconStep:
        // stepTimer counts down in ticks; at zero or below the next icon is taken and a flash
        // begins.
        if (p->stepTimer < 1)
            StepIcon(p);
        else
            p->stepTimer = static_cast<int16_t>(p->stepTimer - g_FrameTicks);
        break;
    case kPickupFlash:
        if (PlacedStart() && p->timed != 0)
            p->scale = std::fmin(1.0f, p->scale + g_FrameTicks / 30.0f);
        p->flash = static_cast<int16_t>(p->flash - 8 * g_FrameTicks);
        if (p->flash < 0) {
            p->flash = 0;
            // Only here can the pickup be collected, since MarkPickupTaken ignores every other
            // state.
            p->state = kPickupReady;
            p->stepTimer = 120;
            p->scale = 1.0f;
        }
        break;
    case kPickupReady:
        // Each player's cooldown falls towards zero and is clamped there; at most 8 players are
        // kept.
        for (int i = 0; i < g_NumBikes && i < 8; ++i)
            if (p->cooldown[i] != 0)
                p->cooldown[i] =
                    static_cast<int16_t>(p->cooldown[i] > g_FrameTicks ? p->cooldown[i] - g_FrameTicks : 0);
        if (PlacedStart() && p->timed != 0) {
            p->timer -= g_FrameTicks;
            if (p->timer < 1) {
                // The hidden period is added before the fade starts, so the wait that follows
                // covers it.
                p->timer += p->hiddenPeriod;
                p->flash = 255;
                p->state = kPickupFadingOut;
            }
        }
        break;
    case kPickupTaken:
        // A taken pickup shows its next icon 10 ticks later, by way of the icon step.
        p->flash = 255;
        p->stepTimer = 10;
        p->state = kPickupIconStep;
        break;
    case kPickupFadingOut:
        // The fade shrinks the pickup to nothing over 30 ticks, then it waits hidden.
        p->scale -= g_FrameTicks / 30.0f;
        if (p->scale <= 0) {
            p->scale = 0;
            p->state = kPickupWaiting;
        }
        break;
    default:
        break;
    }
    // Drawn and seen where the piece it rests on has carried it.
    PickupPoint(p, p->header.position);
    // Cleared each tick, so waiting and disabled pickups are seen in no view.
    p->header.viewMask = 0;
    if (p->state != kPickupWaiting && p->state != kPickupDisabled)
        ComputeObjectViewMask(&p->header);
}

constexpr int kNearbyPickups = 4;
constexpr float kPickupFloat = 120.0f;
constexpr float kSettleDrop = 200.0f;
constexpr float kSettleReach = 1024.0f;
constexpr float kPlacedStartDrop = 300.0f;

// The bike's list of the four nearest pickups ahead of it, which the
// computer driver steers for: appended while short, else the farthest
// entry gives way to a nearer pickup.
void NoteNearbyPickup(BikeRecord* bike, PickupRecord* p, float dist)
{
    // Keys are distances, so the list keeps the nearest pickups seen.
    if (bike->targetCount < kNearbyPickups) {
        bike->targetKey[bike->targetCount] = dist;
        bike->targets[bike->targetCount] = &p->steer;
        ++bike->targetCount;
        return;
    }
    // With the list full the largest key is found and replaced only by a nearer pickup; for keys
    // 500, 900, 300, 700 and a new 600, the 900 entry becomes 600.
    int far = 0;
    for (int i = 1; i < kNearbyPickups; ++i)
        if (bike->targetKey[i] > bike->targetKey[far])
            far = i;
    if (bike->targetKey[far] > dist) {
        bike->targetKey[far] = dist;
        bike->targets[far] = &p->steer;
    }
}

void Collect(PickupManager* m, PickupRecord* p)
{
    float point[3];
    PickupPoint(p, point);
    // The catch radius is 300 in placed-start races and 200 otherwise.
    float radius = PlacedStart() ? 300.0f : 200.0f;
    uint32_t mask = m->candidateMask[p->slot];
    // Each set bit is a player index that MarkPickupTaken marked for this pickup; bits are cleared
    // as they are handled.
    for (int index = 0; index < kMaxBikes && mask != 0; ++index) {
        if ((mask & (1u << index)) == 0)
            continue;
        mask &= ~(1u << index);
        BikeRecord* bike = nullptr;
        // The bike with that player index is looked up among the race's bikes; an index with no
        // bike is skipped.
        for (int b = 0; b < g_NumBikes && b < kMaxBikes; ++b)
            if (g_Bikes[b].playerIndex == index)
                bike = &g_Bikes[b];
        if (bike == nullptr)
            continue;
        float d[3];
        Sub3(bike->position, point, d);
        float dist = std::sqrt(Dot3(d, d));
        // d points from the pickup to the bike, so a negative dot with the bike's forward
        // direction means the pickup lies ahead; only pickups within 4000 are noted.
        if (dist < 4000 && Dot3(d, bike->forward) < 0.0f)
            NoteNearbyPickup(bike, p, dist);
        float motion[3];
        float start[3];
        for (int i = 0; i < 3; ++i) {
            // The tick's motion is undone to get the previous position, and the sphere test runs
            // along the whole path of the tick so a fast bike cannot pass through it between
            // frames.
            motion[i] = bike->velocity[i] * g_FrameTicks;
            start[i] = bike->position[i] - motion[i];
        }
        // Beyond 1024 no hit is tested, whatever the radius.
        if (dist >= 1024 || SegmentHitsSphere(point, start, motion, radius) == 0)
            continue;
        uint16_t shown = p->iconScript[p->scriptIndex];
        // The shown icon is handed over only when it is a weapon type; Invisibility is refused to
        // a bike that is already fading, though the pickup is used up all the same.
        if (IsWeaponType(shown) && (shown != Invisibility || bike->fadeLevel == 0)) {
            RequestWeapon(bike, shown);
            // The pickup sound plays only for bikes that have a view.
            if (bike->playerIndex < g_NumViews)
                PlayBikeSound(bike, kSoundPickup);
            bike->actionFlags |= kActionPickedUp;
        }
        // That player cannot mark this pickup again for 60 ticks.
        p->cooldown[index] = 60;
        // Untimed pickups, and every pickup outside placed-start races, move on to their next
        // icon; timed ones fade out and wait the hidden period.
        if (!PlacedStart() || p->timed == 0) {
            p->state = kPickupTaken;
        } else {
            p->state = kPickupFadingOut;
            p->timer += p->hiddenPeriod;
            p->flash = 255;
        }
        // Only the first marked bike that hits collects; the remaining marks are dropped.
        break;
    }
    // Flag and mask are cleared whether or not anything was collected.
    m->candidateFlag[p->slot] = 0;
    m->candidateMask[p->slot] = 0;
}

}  // namespace

void CreatePickupManager()
{
    // The buckets are cleared even when the manager cannot be allocated.
    for (PickupRecord*& head : g_PickupBuckets)
        head = nullptr;
    g_PickupManager = reinterpret_cast<PickupManager*>(AllocWorldObject(sizeof(PickupManager)));
    if (g_PickupManager == nullptr)
        return;
    // The manager is not drawn; it only runs UpdatePickupManager.
    g_PickupManager->header.flags = kObjectNotDrawn;
    g_PickupManager->header.update = UpdatePickupManager;
    // Slots 30 to 32 hold the art that the pickup draw uses.
    g_ResourceSlots[30] = ArtResource(0x10028, kArtRing);
    g_ResourceSlots[31] = ArtResource(0x10029, kArtGlow);
    g_ResourceSlots[32] = ArtResource(0x1002A, kArtSpark);
    g_PickupManager->list = nullptr;
    g_PickupManager->count = 0;
    g_PickupManager->candidates = 0;
    g_PickupManager->bobStep = 32;
}

uint32_t CreatePickup(TrackObjectRecord* record, int32_t, int32_t mode)
{
    // Every return gives the record length, so the stream moves past the 40-byte record whether or
    // not a pickup is made.
    if (!TrackObjectOnRoute(record))
        return kPickupRecordLength;
    // Mode -1 records are left out in time trial and challenge games, and when pickups are off
    // outside placed-start races.
    if (mode == -1 && (g_GameMode == kTimeTrial || g_GameMode == kChallenge ||
                       (g_PickupsEnabled == 0 && g_PlacedStartMode == 0)))
        return kPickupRecordLength;
    // mended: pickups are only made while a manager exists to serve them.
    if (g_PickupManager == nullptr)
        return kPickupRecordLength;
    auto* p = reinterpret_cast<PickupRecord*>(AllocWorldObject(sizeof(PickupRecord)));
    if (p == nullptr)
        return kPickupRecordLength;
    // The offsets are PickupPlacement's 16-bit and 32-bit fields, swapped in place; the mirror
    // negation runs only when the conversion call returns true.
    if (ConvertTrackObjectRecord(record, {2, 4, 6, 20, 22, 24, 28, 30, 32, 34, 36}, {8, 12, 16}) &&
        g_MirrorTrack != 0) {
        // mended: the most negative x from a stream wraps instead of overflowing.
        constexpr uint32_t x = offsetof(PickupPlacement, position);
        SetTrackObjectS32(record, x, NegateWrapped(TrackObjectS32(record, x)));
        constexpr uint32_t angleX = offsetof(PickupPlacement, angles);
        SetTrackObjectS16(record, angleX, static_cast<int16_t>(-TrackObjectS16(record, angleX)));
    }
    const auto fields = TrackObjectFields<PickupPlacement>(record);
    // SettlePickup runs as its first update and places it; DrawPickup draws it.
    p->header.flags = kObjectDeferredList | kObjectByViewMask;
    p->header.update = SettlePickup;
    p->header.draw = DrawPickup;
    for (int i = 0; i < 3; ++i)
        p->header.position[i] = static_cast<float>(fields.position[i]);
    uint8_t scriptIndex = fields.scriptIndex;
    // The cheat script overrides whatever script the record names.
    if ((g_RaceCheatFlags & kCheatPickupScript) != 0) {
        p->iconScript = g_CheatPickupScript;
    } else if (scriptIndex < kPickupScripts) {
        p->iconScript = g_PickupScripts[scriptIndex];
    } else {
        // mended: an icon-script index past the table is reported and the
        // pickup takes the first script instead of reading beyond it.
        std::fprintf(stderr, "pickup: icon script %u out of range, script 0 used\n", scriptIndex);
        p->iconScript = g_PickupScripts[0];
    }
    p->scriptIndex = 0xFF;
    const uint16_t appearLap = fields.appearLap;
    // Stored plus one so StepPickup can compare it with the leading lap count directly.
    p->appearLap = static_cast<int16_t>(appearLap + 1);
    // A zero value starts at the icon step, where stepTimer 1 brings the first icon after one
    // tick's countdown.
    p->state = appearLap != 0 ? kPickupWaiting : kPickupIconStep;
    p->stepTimer = 1;
    // Placed-start races read the four timing fields; a zero firstDelay starts at once, with the
    // shown period as its timer.
    if (PlacedStart()) {
        p->firstDelay = static_cast<int16_t>(fields.firstDelay);
        p->shownPeriod = static_cast<int16_t>(fields.shownPeriod);
        p->hiddenPeriod = static_cast<int16_t>(fields.hiddenPeriod);
        p->timed = static_cast<int16_t>(fields.timed);
        p->scale = 0;
        if (p->firstDelay != 0) {
            p->state = kPickupWaiting;
            p->timer = p->firstDelay;
        } else {
            p->state = kPickupIconStep;
            p->timer = p->shownPeriod;
        }
    } else {
        // Outside placed-start races pickups are always full size.
        p->scale = 1.0f;
    }
    for (int16_t& c : p->cooldown)
        c = 0;
    PreloadScript(p->iconScript);
    p->flash = 0;
    // The shared animation counters restart with each pickup made.
    g_PickupManager->spin = 0;
    g_PickupManager->scrollA = 0;
    g_PickupManager->scrollB = 0;
    // Until the first step the icon is the script's first entry, or the default icon when that
    // entry is not a weapon type.
    SetIcon(p, p->iconScript[0]);
    p->colour[0] = 0;
    p->colour[1] = 255;
    // Green until SettlePickup sets the colour from its surface test.
    p->colour[2] = 0;
    return kPickupRecordLength;
}

void SettlePickup(WorldObject* object, WorldObject*)
{
    auto* p = reinterpret_cast<PickupRecord*>(object);
    // The not-updated flag is set first, since settling happens once.
    object->flags |= kObjectNotUpdated;
    float* position = object->position;
    TrackTracker tracker{};
    TrackTrackerInit(position, &tracker, 1);
    float gravity[3];
    TrackTrackerUpdate(&tracker, position, gravity);
    // Only the lowest lane bit picks between the tracker's two lane entries.
    const int lane = tracker.lane & 1;
    // The lane's way up: against its gravity, straight up where it has none.
    float up[3] = {-tracker.gravity[lane][0], -tracker.gravity[lane][1], -tracker.gravity[lane][2]};
    if (Dot3(up, up) > 0.0f)
        Normalise3InPlace(up);
    else
        Set3(up, 0, 1, 0);
    // Kept to 16 bits so BucketOf gives 0 to 31.
    p->progress = static_cast<uint32_t>(tracker.progress) & 0xFFFF;
    float target[3];
    if (PlacedStart()) {
        // In placed-start races the target is 300 straight down in world y, the stream position is
        // kept, and progress 0 puts the pickup in bucket 0.
        Set3(target, position[0], position[1] - kPlacedStartDrop, position[2]);
        p->progress = 0;
    } else {
        for (int i = 0; i < 3; ++i)
            target[i] =
                tracker.centre[lane][i] + tracker.side[lane][i] * tracker.lateral[lane] - up[i] * kSettleDrop;
        float moved[3];
        Sub3(target, position, moved);
        // A target more than 1024 from where the stream put it disables the pickup before it is
        // registered or bucketed, so it is never stepped or collected.
        if (Dot3(moved, moved) > kSettleReach * kSettleReach) {
            p->state = kPickupDisabled;
            return;
        }
        Copy3(target, position);
        // Riders steering for the pickup aim at this lateral offset.
        p->steer.lateral = tracker.lateral[lane];
    }
    // Down onto the surface from 200 above the lane's point.
    float from[3];
    for (int i = 0; i < 3; ++i)
        from[i] = target[i] + up[i] * 2.0f * kSettleDrop;
    CollisionHit hit{};
    CollideSweptSphere(from, position, 1, &hit);
    // A hit triangle index of zero or more means the pickup rests on a surface and is green;
    // otherwise it is red and progress 0 puts it in bucket 0.
    const bool rests = hit.triangle >= 0;
    p->colour[0] = rests ? 0 : 255;
    p->colour[1] = rests ? 255 : 0;
    p->colour[2] = 0;
    if (!rests)
        p->progress = 0;
    if (g_PickupManager != nullptr) {
        // Bob and angle restart for each settled pickup.
        g_PickupManager->angle = 0;
        g_PickupManager->bob = 0;
        g_PickupManager->bobStep = 32;
    }
    for (int i = 0; i < 3; ++i)
        position[i] += up[i] * kPickupFloat;
    // Only a hit on a moving piece gives a surface; its local point is then carried by that piece
    // in PickupPoint.
    p->surface = rests ? MovingPiece(hit.mesh) : nullptr;
    if (p->surface != nullptr)
        TransformPoint(&p->surface->worldToInstance, position, p->local);
    // mended: the manager serves 48 pickups; a pickup beyond them is disabled
    // instead of writing past the manager's slot arrays.
    if (!RegisterPickup(p)) {
        std::fprintf(stderr, "pickup: more than %d pickups, the rest are left out\n", kPickupSlots);
        p->state = kPickupDisabled;
        return;
    }
    int32_t bucket = BucketOf(p->progress);
    // Pushed at the bucket's head once progress is final, since UnlinkPickupBucket finds the
    // bucket from the same progress.
    p->bucketNext = g_PickupBuckets[bucket];
    g_PickupBuckets[bucket] = p;
}

void PickupPoint(const PickupRecord* p, float out[3])
{
    if (p->surface != nullptr)
        TransformPoint(&p->surface->instanceToWorld, p->local, out);
    else
        Copy3(p->header.position, out);
}

bool RegisterPickup(PickupRecord* p)
{
    PickupManager* m = g_PickupManager;
    if (m == nullptr || m->count >= kPickupSlots)
        return false;
    p->listNext = nullptr;
    // Walks to the tail so the list keeps the order pickups settled in; slot is the index in that
    // order and indexes the candidate arrays.
    PickupRecord** tail = &m->list;
    while (*tail != nullptr)
        tail = &(*tail)->listNext;
    *tail = p;
    p->slot = static_cast<uint16_t>(m->count);
    m->candidateFlag[p->slot] = 0;
    m->candidateMask[p->slot] = 0;
    ++m->count;
    return true;
}

void UnlinkPickupBucket(PickupRecord* p)
{
    // Searches the bucket its progress names through a pointer to each link, so the head and inner
    // links unlink the same way; a pickup not found there is left alone.
    for (PickupRecord** link = &g_PickupBuckets[BucketOf(p->progress)]; *link != nullptr;
         link = &(*link)->bucketNext) {
        if (*link == p) {
            *link = p->bucketNext;
            p->bucketNext = nullptr;
            return;
        }
    }
}

void MarkPickupTaken(PickupRecord* p, BikeRecord* bike)
{
    // Only a ready pickup can be marked, and only while the manager exists.
    if (p->state != kPickupReady || g_PickupManager == nullptr)
        return;
    if (bike->raceState != kRaceStateHuman && bike->raceState != kRaceStateComputer)
        return;
    // reading: the marking takes race states 0 and 1 (human and computer
    // riders) but says a bike that is "computerDriven" is not marked, while
    // its edge cases say "a computer rider never collects a pickup". The
    // computer riders fire the weapons they hold, so they collect: the bike
    // refused is the one the computer drives for a finished human.
    if (bike->computerDriven != 0 || bike->playerIndex < 0 || bike->playerIndex >= 8)
        return;
    if (p->cooldown[bike->playerIndex] != 0)
        return;
    // A bike whose launcher is absent, or in a state other than idle or thrown, is not marked.
    if (bike->launcher == nullptr ||
        (bike->launcher->state != kBodyIdle && bike->launcher->state != kBodyThrown))
        return;
    g_PickupManager->candidateFlag[p->slot] = 1;
    // Several bikes can mark the same pickup in one tick; Collect decides which one collects.
    g_PickupManager->candidateMask[p->slot] |= 1u << bike->playerIndex;
    // Counts marks, not pickups; any non-zero count makes this update resolve them.
    ++g_PickupManager->candidates;
}

void UpdatePickupManager(WorldObject* object, WorldObject*)
{
    auto* m = reinterpret_cast<PickupManager*>(object);
    // Every listed pickup steps before any mark is resolved.
    for (PickupRecord* p = m->list; p != nullptr; p = p->listNext)
        StepPickup(p);
    m->spin += 200 * g_FrameTicks;
    m->bob += m->bobStep * g_FrameTicks;
    // Bob bounces between 0 and 4096: at 32 a tick it takes 128 ticks each way, clamped at each
    // end with the step reversed.
    if (m->bob > 4096 || m->bob < 0) {
        m->bob = m->bob > 4096 ? 4096 : 0;
        m->bobStep = -m->bobStep;
    }
    // The scroll counters wrap at 16384 and angle at 65536, so at 256 a tick angle makes a full
    // turn in 256 ticks.
    m->scrollA = (m->scrollA + 2 * g_FrameTicks) & 0x3FFF;
    m->scrollB = (m->scrollB + 4 * g_FrameTicks) & 0x3FFF;
    m->angle = (m->angle + 256 * g_FrameTicks) & 0xFFFF;
    if (m->candidates == 0)
        return;
    for (PickupRecord* p = m->list; p != nullptr; p = p->listNext)
        if (m->candidateFlag[p->slot] != 0)
            Collect(m, p);
    // Reset after resolving, so the next count starts from zero.
    m->candidates = 0;
}
