// The time-trial ghost. Samples hold the motion per tick rather than
// positions, so the recorder advances its own copy of the position by the
// packed motion: rounding never accumulates and the replay ends where the
// recording did.
#include "race/ghost.h"
#include "race/ghost_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/big_endian.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "data/arena.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/game_data.h"
#include "frontend/series_tables.h"
#include "present/characters/skeletal_animation.h"
#include "present/frame/game_frame.h"
#include "present/lighting/dynamic_lights.h"
#include "present/lighting/object_lights.h"
#include "present/models/bike_model_draw.h"
#include "present/models/character_rider_draw.h"
#include "race/bike_handling.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "race/race_setup.h"
#include "race/race_thread.h"
#include "race/race_world.h"
#include "race/track_section.h"
#include "race/track_tracker.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

GhostRecord* g_GhostRecording;
GhostRecord* g_GhostPlayback;
int32_t g_GhostPresent;
int32_t g_GhostRiderCharacter = -1;
int32_t g_GhostNoTimingDisplay;

namespace {

constexpr int32_t kGhostModel = 14;       // the course's own ghost bike
constexpr int32_t kGhostCharacters = 13;  // rider choices below this ride a bike of their own
constexpr int32_t kGhostFade = 128;       // half see-through
constexpr float kGhostHalfLength = 60.0f;
// The character record's reference points, as the race's own character bikes.
constexpr float kCharacterSeat = -48.0f;
constexpr float kCharacterReach = 52.0f;
constexpr int32_t kTimingEntries = 16384;
constexpr int32_t kMaxMotion = 511;
constexpr uint32_t kSampleBytes = offsetof(GhostRecord, samples);
constexpr uint32_t kClearedBytes = offsetof(GhostRecord, tail);

struct TimingEntry {
    int16_t player;
    int16_t ghost;
};

struct GhostState {
    int32_t pending;  // a lap waits to be replayed from the next lap's start
    int32_t recordingLap;
    int32_t replayLap;
    int32_t index;  // shared by recording and replay
    int32_t step;
    int32_t lapStart;
    int32_t lastPlayerTiming;
    int32_t lastGhostTiming;
    float prev[3][3];     // pose at the previous sample: position, A, B
    float blended[3][3];  // the drawn pose
    // bike 0 at the previous frame, for the per-tick interpolation
    int32_t savedProgress;
    float savedBack[3], savedFront[3], savedUp[3];
    int32_t saved;
    TimingEntry* timing;
};
GhostState G;

int32_t PackMotion(float v)
{
    return std::clamp(static_cast<int32_t>(v), -kMaxMotion, kMaxMotion);
}

int32_t SignExtend(uint32_t bits, int width)
{
    uint32_t sign = 1u << (width - 1);
    return static_cast<int32_t>((bits ^ sign) - sign);
}

uint16_t PackDirection(const float d[3])
{
    uint16_t out = 0;
    for (int k = 0; k < 3; ++k) {
        float c = std::isfinite(d[k]) ? d[k] : 0.0f;
        auto v = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(c * 15.0f), -15, 15)) & 31u;
        out |= static_cast<uint16_t>(v << (11 - 5 * k));
    }
    return out;
}

void UnpackDirection(uint16_t word, float out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(SignExtend((word >> (11 - 5 * k)) & 31u, 5)) / 15.0f;
    Normalise3InPlace(out);
}

void UnpackMotion(uint32_t word, float out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(SignExtend((word >> (22 - 10 * k)) & 1023u, 10));
}

void UnitOrUp(float v[3])
{
    float len = std::sqrt(Dot3(v, v));
    if (!(len > 0.0f) || !std::isfinite(len)) {
        Set3(v, 0.0f, 1.0f, 0.0f);
        return;
    }
    for (int k = 0; k < 3; ++k)
        v[k] /= len;
}

bool TrackerFits(const TrackTracker& t)
{
    auto count = static_cast<int32_t>(TrackSectionCount());
    for (int16_t node : t.node) {
        if (node < -1 || node >= count)
            return false;
    }
    return t.lane <= 1;
}

// Stored order <-> native: the header words, both trackers and the samples.
void SwapFields(GhostRecord* record, int32_t count)
{
    BigEndianReader r(record, sizeof(GhostRecord));
    for (uint32_t o = offsetof(GhostRecord, active); o < offsetof(GhostRecord, tracker); o += 4)
        r.SwapU32(o);
    for (uint32_t base : {static_cast<uint32_t>(offsetof(GhostRecord, tracker)),
                          static_cast<uint32_t>(offsetof(GhostRecord, startTracker))}) {
        for (uint32_t o = 0; o < 8; o += 2)
            r.SwapU16(base + o);
        for (uint32_t o = 8; o < 132; o += 4)
            r.SwapU32(base + o);
        r.SwapU16(base + 132);
        r.SwapU16(base + 134);
    }
    for (int32_t i = 0; i < count; ++i) {
        uint32_t o = kSampleBytes + 8u * static_cast<uint32_t>(i);
        r.SwapU32(o);
        r.SwapU16(o + 4);
        r.SwapU16(o + 6);
    }
}

int32_t ClampCount(int32_t count)
{
    return std::clamp(count, 0, kGhostMaxSamples);
}

void RestartReplay(GhostRecord* ghost)
{
    Copy3(ghost->startPosition, ghost->position);
    ghost->tracker = ghost->startTracker;
    UnpackDirection(ghost->samples[0].dirA, ghost->dirA);
    UnpackDirection(ghost->samples[0].dirB, ghost->dirB);
    Copy3(ghost->position, G.prev[0]);
    Copy3(ghost->dirA, G.prev[1]);
    Copy3(ghost->dirB, G.prev[2]);
    ghost->active = 1;
    G.pending = 0;
}

// Makes a kept or built-in ghost the one to replay; the start tracker's
// lap count is dropped so the replay follows the player's laps.
void OfferPlayback(int32_t character)
{
    g_GhostPlayback->startTracker.progress &= 0xFFFF;
    g_GhostPlayback->active = 0;
    g_GhostRiderCharacter = character;
    // mended: a ghost offered at set-up is only marked pending, so it starts
    // replaying with the player's first timed lap.
    G.pending = 1;
    g_GhostPresent = 1;
}

}  // namespace

// Negates x of a packed word's field of `width` bits at `shift`.
uint32_t NegateField(uint32_t word, int shift, int width)
{
    const uint32_t mask = ((1u << width) - 1u) << shift;
    const int32_t limit = (1 << (width - 1)) - 1;
    // quirk: the most negative value has no opposite in its bits; it becomes
    // the largest positive one.
    const int32_t v = std::min(-SignExtend((word & mask) >> shift, width), limit);
    return (word & ~mask) | ((static_cast<uint32_t>(v) << shift) & mask);
}

namespace {

// The course's own ghost from the packed directory, mirrored with the track.
bool LoadBuiltInGhost()
{
    const auto entry = static_cast<uint32_t>(TrackTextId(g_SelectedTrack, g_TrackVariant));
    GhostRecord* ghost = g_GhostPlayback;
    std::memset(ghost, 0, sizeof(GhostRecord));
    // mended: a built-in ghost larger than its record would unpack past it.
    if (!PackedImageEntryUnpack(entry, ghost, sizeof(GhostRecord)) || !SwapGhostRecord(ghost)) {
        std::memset(ghost, 0, sizeof(GhostRecord));
        return false;
    }
    if (g_MirrorTrack) {
        ghost->startPosition[0] = -ghost->startPosition[0];
        for (int32_t i = 0; i < ghost->sampleCount; ++i) {
            GhostSample& s = ghost->samples[i];
            s.motion = NegateField(s.motion, 22, 10);
            s.dirA = static_cast<uint16_t>(NegateField(s.dirA, 11, 5));
            s.dirB = static_cast<uint16_t>(NegateField(s.dirB, 11, 5));
        }
    }
    g_GhostNoTimingDisplay = g_SelectedTrack == 0 || g_SelectedTrack == 1 || g_SelectedTrack == 4 ||
                             (g_SelectedTrack == 7 && g_TrackVariant % 3 == 0);
    return true;
}

int32_t LapFraction(int32_t progress)
{
    return (progress & 0xFFFF) >> 2;
}

void FillTiming()
{
    if (!G.timing)
        return;
    int32_t now = std::min(g_FrameCounter - G.lapStart, 32767);
    const BikeRecord& bike = g_Bikes[0];
    if (g_GhostRecording->active && (bike.tracker.progress >> 16) == G.recordingLap) {
        int32_t to = std::min(LapFraction(bike.tracker.progress), kTimingEntries - 1);
        for (int32_t i = G.lastPlayerTiming + 1; i <= to; ++i)
            G.timing[i].player = static_cast<int16_t>(now);
        G.lastPlayerTiming = std::max(G.lastPlayerTiming, to);
    }
    if (g_GhostPlayback->active) {
        int32_t to = std::min(LapFraction(g_GhostPlayback->tracker.progress), kTimingEntries - 1);
        for (int32_t i = G.lastGhostTiming + 1; i <= to; ++i)
            G.timing[i].ghost = static_cast<int16_t>(now);
        G.lastGhostTiming = std::max(G.lastGhostTiming, to);
    }
}

}  // namespace

int32_t SwapGhostRecord(GhostRecord* record)
{
    BigEndianReader r(record, sizeof(GhostRecord));
    r.SwapU32(offsetof(GhostRecord, sampleCount));
    // mended: the count comes from outside; it is held to the buffer before
    // it bounds the swap or the replay.
    int32_t count = ClampCount(record->sampleCount);
    r.SwapU32(offsetof(GhostRecord, sampleCount));
    SwapFields(record, count);
    record->sampleCount = count;
    for (float* v : {record->startPosition, record->position, record->dirA, record->dirB}) {
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(v[k]))
                return 0;
        }
    }
    // mended: tracker indices from outside are checked against the track.
    return TrackerFits(record->tracker) && TrackerFits(record->startTracker) ? 1 : 0;
}

void UnswapGhostRecord(GhostRecord* record)
{
    int32_t count = ClampCount(record->sampleCount);
    record->sampleCount = count;
    SwapFields(record, count);
}

void SetupGhost()
{
    g_GhostPresent = 0;
    if (g_GameMode != kGameModeTimeTrial)
        return;
    g_GhostRecording = static_cast<GhostRecord*>(ArenaAlloc(sizeof(GhostRecord)));
    g_GhostPlayback = static_cast<GhostRecord*>(ArenaAlloc(sizeof(GhostRecord)));
    G = GhostState{};
    G.timing = static_cast<TimingEntry*>(ArenaAlloc(sizeof(TimingEntry) * kTimingEntries));
    if (!g_GhostRecording || !g_GhostPlayback) {
        g_GhostRecording = g_GhostPlayback = nullptr;
        return;
    }
    for (GhostRecord* r : {g_GhostRecording, g_GhostPlayback}) {
        std::memset(r, 0, sizeof(GhostRecord));
        r->track = static_cast<uint8_t>(g_SelectedTrack);
        r->variant = static_cast<uint8_t>(g_TrackVariant);
    }
    if (G.timing)
        std::memset(G.timing, 0, sizeof(TimingEntry) * kTimingEntries);
    // The laps being recorded and replayed start cleared with the rest: the
    // grid's lap 0 is neither recorded nor replayed, so a ghost offered here
    // rides from the line with the player's first timed lap, not off the
    // line while the player still waits on the grid.
    G.recordingLap = G.replayLap = 0;
    g_GhostNoTimingDisplay = 0;
    if (g_RecordIsGhost && LoadBuiltInGhost()) {
        OfferPlayback(-1);
    } else if (g_StoredGhost[0] == g_SelectedTrack && g_StoredGhost[1] == g_TrackVariant) {
        std::memcpy(g_GhostPlayback, g_StoredGhost, sizeof(GhostRecord));
        if (SwapGhostRecord(g_GhostPlayback)) {
            OfferPlayback(g_RecordToBeat.character);
        } else {
            std::memset(g_GhostPlayback, 0, sizeof(GhostRecord));
        }
    }
}

void RecordGhostSample(int32_t progress, const float back[3], const float front[3], const float up[3])
{
    GhostRecord* rec = g_GhostRecording;
    GhostRecord* ghost = g_GhostPlayback;
    if (!rec || !ghost)
        return;
    const BikeRecord& bike = g_Bikes[0];
    float mid[3];
    for (int k = 0; k < 3; ++k)
        mid[k] = (back[k] + front[k]) * 0.5f;
    int32_t lap = progress >> 16;
    if (lap != G.recordingLap) {
        if (rec->active && bike.lapStartTime >= 0 && bike.lastLapTime > 0) {
            rec->lapTime = bike.lastLapTime;
            if (!ghost->active || ghost->lapTime > rec->lapTime) {
                std::swap(g_GhostRecording, g_GhostPlayback);
                rec = g_GhostRecording;
                ghost = g_GhostPlayback;
                G.replayLap = G.recordingLap;
                G.pending = 1;
                g_GhostPresent = 1;
                g_GhostRiderCharacter = g_RacerProfiles[0] ? g_RacerProfiles[0]->bikeChoice : 0;
                DebugPrintf("ghost: lap %d of %d ticks kept\n", G.recordingLap, ghost->lapTime);
            }
        }
        if ((ghost->active || G.pending) && lap > G.recordingLap) {
            RestartReplay(ghost);
            DebugPrintf("ghost: replay from lap %d, rider %d\n", lap,
                        static_cast<int>(g_GhostRiderCharacter));
        } else if (ghost->active) {
            G.pending = 1;
            ghost->active = 0;
        }
        std::memset(rec, 0, kClearedBytes);
        rec->track = static_cast<uint8_t>(g_SelectedTrack);
        rec->variant = static_cast<uint8_t>(g_TrackVariant);
        rec->active = 1;
        Copy3(mid, rec->startPosition);
        Copy3(mid, rec->position);
        rec->startTracker = bike.tracker;
        G.recordingLap = lap;
        G.index = 0;
        G.step = kGhostStep;
        G.lapStart = g_FrameCounter;
        G.lastPlayerTiming = G.lastGhostTiming = 0;
        if (G.timing)
            G.timing[0] = TimingEntry{0, 0};
    }
    if (++G.step < kGhostStep)
        return;
    G.step = 0;
    if (rec->active && G.index < kGhostMaxSamples) {
        GhostSample& s = rec->samples[G.index];
        int32_t m[3];
        for (int k = 0; k < 3; ++k) {
            m[k] = PackMotion((mid[k] - rec->position[k]) / kGhostStep);
            rec->position[k] += static_cast<float>(m[k] * kGhostStep);
        }
        s.motion = ((static_cast<uint32_t>(m[0]) & 1023u) << 22) |
                   ((static_cast<uint32_t>(m[1]) & 1023u) << 12) |
                   ((static_cast<uint32_t>(m[2]) & 1023u) << 2);
        float a[3], b[3];
        Sub3(front, back, a);
        // mended: a zero wheelbase or up vector packs a fixed direction, not NaN.
        UnitOrUp(a);
        Copy3(up, b);
        UnitOrUp(b);
        s.dirA = PackDirection(a);
        s.dirB = PackDirection(b);
        ++G.index;
        rec->sampleCount = G.index;
    }
    // The replay reads the sample at the index the recording has just moved
    // on to: it runs one sample ahead of the pose drawn, so the blend from
    // the previous pose reaches each sample at the tick it was taken. Read a
    // sample late, the ghost trails its lap by eight ticks, at racing speed
    // about where the chase camera rides.
    if (ghost->active && G.index < ghost->sampleCount) {
        Copy3(ghost->position, G.prev[0]);
        Copy3(ghost->dirA, G.prev[1]);
        Copy3(ghost->dirB, G.prev[2]);
        const GhostSample& s = ghost->samples[G.index];
        float m[3];
        UnpackMotion(s.motion, m);
        for (int k = 0; k < 3; ++k)
            ghost->position[k] += m[k] * kGhostStep;
        UnpackDirection(s.dirA, ghost->dirA);
        UnpackDirection(s.dirB, ghost->dirB);
    }
}

void UpdateGhost()
{
    if (g_GameMode != kGameModeTimeTrial || !g_GhostRecording || !g_GhostPlayback || g_NumBikes <= 0)
        return;
    const BikeRecord& bike = g_Bikes[0];
    if (!G.saved) {
        G.savedProgress = bike.tracker.progress;
        Copy3(bike.backPoint, G.savedBack);
        Copy3(bike.frontPoint, G.savedFront);
        Copy3(bike.up, G.savedUp);
        G.saved = 1;
    }
    int32_t n = std::clamp(g_FrameTicks, 1, 64);
    for (int32_t k = 0; k < n; ++k) {
        float w = static_cast<float>(k + 1) / static_cast<float>(n);
        int32_t progress =
            G.savedProgress +
            static_cast<int32_t>(static_cast<int64_t>(bike.tracker.progress - G.savedProgress) * (k + 1) / n);
        float back[3], front[3], up[3];
        Lerp3(G.savedBack, bike.backPoint, w, back);
        Lerp3(G.savedFront, bike.frontPoint, w, front);
        Lerp3(G.savedUp, bike.up, w, up);
        RecordGhostSample(progress, back, front, up);
    }
    G.savedProgress = bike.tracker.progress;
    Copy3(bike.backPoint, G.savedBack);
    Copy3(bike.frontPoint, G.savedFront);
    Copy3(bike.up, G.savedUp);

    GhostRecord* ghost = g_GhostPlayback;
    if (ghost->active) {
        const float* now[3] = {ghost->position, ghost->dirA, ghost->dirB};
        float w = static_cast<float>(G.step) / kGhostStep;
        for (int v = 0; v < 3; ++v)
            Lerp3(G.prev[v], now[v], w, G.blended[v]);
        static DynamicLight light;
        light = DynamicLight{};
        light.colour[0] = 100;
        light.colour[1] = 200;
        light.colour[2] = 255;
        Copy3(G.blended[0], light.position);
        light.limit = 999424.0f;
        RegisterDynamicLight(&light);
        float gravity[3];
        TrackTrackerUpdateHeading(&ghost->tracker, G.blended[0], gravity, G.blended[1]);
    }
    FillTiming();
}

int32_t GetGhostProgress(int32_t* out)
{
    if (g_GameMode != kGameModeTimeTrial || !g_GhostPresent || !g_GhostPlayback || !g_GhostPlayback->active)
        return 0;
    *out = g_GhostPlayback->tracker.progress;
    return 1;
}

int32_t GetGhostTimeDiff(int32_t* out)
{
    if (g_GameMode != kGameModeTimeTrial || !g_GhostPresent || !g_GhostPlayback || !G.timing)
        return 0;
    const BikeRecord& bike = g_Bikes[0];
    if ((bike.tracker.progress >> 16) != G.recordingLap) {
        *out = G.lapStart - g_FrameCounter;
        return 1;
    }
    int32_t i = std::min(LapFraction(bike.tracker.progress), kTimingEntries - 1);
    int32_t g = std::min(LapFraction(g_GhostPlayback->tracker.progress), kTimingEntries - 1);
    if (i <= g)
        *out = G.timing[i].ghost + G.lapStart - g_FrameCounter;
    else
        *out = g_FrameCounter - G.timing[g].player - G.lapStart;
    return 1;
}

uint16_t KeepNewGhost()
{
    if (!g_GhostPlayback || !g_GhostPlayback->active)
        return 0;
    return KeepGhostLap(*g_GhostPlayback);
}

uint16_t KeepGhostLap(const GhostRecord& lap)
{
    uint16_t handle = HandleAlloc(sizeof(GhostRecord));
    // mended: a full heap gives no handle instead of a write through address 0.
    void* to = handle ? HandleToPointer(handle) : nullptr;
    if (!to)
        return 0;
    std::memcpy(to, &lap, sizeof(GhostRecord));
    auto* stored = static_cast<GhostRecord*>(to);
    stored->active = 0;
    UnswapGhostRecord(stored);
    return handle;
}

int32_t GetGhostDrawInfo(GhostDrawInfo* out)
{
    if (g_GameMode != kGameModeTimeTrial || !g_GhostPresent || !g_GhostPlayback || !g_GhostPlayback->active)
        return 0;
    Copy3(G.blended[0], out->position);
    Copy3(G.blended[1], out->dirA);
    Copy3(G.blended[2], out->dirB);
    out->riderCharacter = g_GhostRiderCharacter;
    out->tint[0] = 192;
    out->tint[1] = 224;
    out->tint[2] = 255;
    return 1;
}

GhostCharacterPose GhostCharacterPoseAt(uint32_t tick)
{
    // reading: the time is whole frames, one a tick: the tick count modulo
    // the animation's length, as an 8.8 frame time.
    const uint32_t length = GetAnimationLength(0);
    return {0, length > 0 ? static_cast<int32_t>((tick % length) << 8) : 0};
}

void DrawGhost(ViewCamera* camera)
{
    GhostDrawInfo info{};
    if (camera == nullptr || !GetGhostDrawInfo(&info))
        return;
    // The ghost rides its own bike: the bike of the rider who set the time,
    // the character on the character record for a rider character, else
    // (a built-in ghost) the course's ghost bike.
    const int32_t c = info.riderCharacter;
    const BikeModelRoot* model = nullptr;
    const bool character = c >= kGhostCharacters;
    static BikeModelRoot characterRecord;
    if (character) {
        characterRecord = BikeModelRoot{};
        characterRecord.frontReference[1] = characterRecord.rearReference[1] = kCharacterSeat;
        characterRecord.frontReference[2] = kCharacterReach;
        characterRecord.rearReference[2] = -kCharacterReach;
        model = &characterRecord;
        g_NoPlayerCharacter = c % kGhostCharacters;
    } else if (c >= 0 && c < kBikeKinds && g_BikeTypes[c] != nullptr) {
        model = GetBikeModel(g_BikeTypes[c]->modelIndex);
    }
    if (model == nullptr)
        model = GetBikeModel(kGhostModel);
    if (model == nullptr)
        return;
    float d[3];
    Sub3(info.position, camera->eye, d);
    const float far = static_cast<float>(camera->farDistance);
    if (Dot3(d, d) > far * far)
        return;

    static BikeRecord ghost;
    static Lights7 lights;
    ghost = BikeRecord{};
    ghost.model = model;
    Copy3(info.position, ghost.position);
    for (int k = 0; k < 3; ++k) {
        ghost.frontPoint[k] = info.position[k] + info.dirA[k] * kGhostHalfLength;
        ghost.backPoint[k] = info.position[k] - info.dirA[k] * kGhostHalfLength;
    }
    Copy3(info.dirB, ghost.up);
    Copy3(info.dirA, ghost.axis);
    ghost.playerIndex = -1;
    const GhostCharacterPose pose = GhostCharacterPoseAt(static_cast<uint32_t>(g_FrameCounter));
    ghost.riderAnimation = pose.animation;
    ghost.riderAnimationTime = pose.time;
    // Tinted all over by its own colour: an ambient light and no others.
    lights = Lights7{};
    for (int k = 0; k < 3; ++k)
        lights.ambient.colour[k] = lights.ambient.colourCopy[k] = info.tint[k];
    // mended: by the design the HUD leaves the environment-alpha mode on
    // (its "11 off"), and under it the HUD's opaque environment alpha
    // replaced the ghost's own, so the ghost came out solid; its alpha is
    // given there too, whichever way the mode stands.
    if (FrameListHasRoom(1))
        AppendGbi(dl::SetEnvColor(static_cast<uint32_t>(255 - kGhostFade)));
    DrawBikeModel(&ghost, camera, kGhostFade, &lights, 0.0f, 0.0f, 1, -1);
}
