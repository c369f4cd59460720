// The keyframe player: plays an animation of up to 24 channels, each a path of
// cubic Bezier segments with a table of per-key states, and hands the visible
// channels to the scene renderer.
//
// Animation data is used as loaded, little-endian, every offset counted from
// its first byte:
//   +0, +4   not read
//   +8       u32 channel count
//   +12      u32 key count, shared by every channel
//   +16      20-byte channel records: u16 type, u16 segment count (below 2 a
//            static channel without keys), u32 state-table offset, u32 value-
//            table offset, u32 key-table offset, four u8 parameters
// Key entry (8 bytes): u16 segment index, u16 state blend, u16 position
// parameter, u16 aim parameter, each fraction /65536.
// Segment (96 bytes): 24 s32 /256, the position curve's four control points
// then the aim curve's; a static channel's value table holds the position
// and the aim vector instead (six s32).
// State entry (12 bytes): u16 cue key, u16 flags (bit 0 visible), u16 value
// (4096 = 1.0), u16 event id, u16 sound cue, s16 roll in 1/64 degree. Key k
// uses state entries i and i + 1 with i its segment index.
#pragma once

#include <cstdint>

struct WorldObject;

inline constexpr int kAnimChannelSlots = 24;
inline constexpr uint32_t kAnimHeaderBytes = 16;
inline constexpr uint32_t kAnimChannelRecordBytes = 20;
inline constexpr uint32_t kAnimKeyBytes = 8;
inline constexpr uint32_t kAnimSegmentBytes = 96;
inline constexpr uint32_t kAnimStaticValueBytes = 24;
inline constexpr uint32_t kAnimStateBytes = 12;

// The resource's header; the channel records follow it. Little-endian, read
// as loaded.
struct AnimData {
    uint32_t unused0;       // +0
    uint32_t unused4;       // +4
    uint32_t channelCount;  // +8
    uint32_t keyCount;      // +12 shared by every channel
};
static_assert(sizeof(AnimData) == kAnimHeaderBytes);

struct AnimChannelRecord {
    uint16_t type;          // +0
    uint16_t segmentCount;  // +2 below 2: a static channel without a key table
    uint32_t states;        // +4 offsets from the resource's start
    uint32_t values;        // +8
    uint32_t keys;          // +12
    uint8_t params[4];      // +16 for the renderer and the scene objects
};
static_assert(sizeof(AnimChannelRecord) == kAnimChannelRecordBytes);

struct AnimKeyEntry {
    uint16_t segment;    // +0 and the state pair (segment, segment + 1)
    uint16_t blend;      // +2 /65536: the weight of the second state
    uint16_t positionT;  // +4 /65536 along the position curve
    uint16_t aimT;       // +6 /65536 along the aim curve
};
static_assert(sizeof(AnimKeyEntry) == kAnimKeyBytes);

// Four control points (x, y, z) per curve, each /256.
struct AnimSegment {
    int32_t position[12];  // +0
    int32_t aim[12];       // +48
};
static_assert(sizeof(AnimSegment) == kAnimSegmentBytes);

// Channel types with a meaning to the player itself.
inline constexpr int16_t kChannelCameraEye = 1;
inline constexpr int16_t kChannelCameraTarget = 2;

struct AnimStateEntry {
    uint16_t cueKey;
    uint16_t flags;
    uint16_t value;
    uint16_t eventId;
    uint16_t soundCue;
    int16_t roll;
};

// What the scene keeps for a channel: the object its constructor made, the
// object's last update tick, the current event id and a rider's action time
// (8.8 frames).
struct SceneObjectData {
    WorldObject* object;
    int32_t objectTick;
    uint32_t eventId;
    int32_t actionTime;
};

struct AnimChannel {
    uint32_t bound;         // 1 while it holds a channel of the bound data
    int16_t type;           // -1: never used or released
    uint16_t segmentCount;  // below 2: static
    uint16_t idleFrames;    // advances spent typed but unbound
    uint8_t params[4];
    uint32_t visible;
    float value;  // 1.0 = 4096
    float position[3];
    float direction[3];
    float up[3];
    float roll;  // degrees
    float previous[3];
    const uint8_t* states;
    const uint8_t* values;
    const uint8_t* keys;  // null for a static channel
    SceneObjectData scene;
};

struct AnimInstance {
    const uint8_t* data;
    uint32_t dataSize;
    uint32_t key;
    float fraction;  // 0 to below 1
    uint32_t keyCount;
    uint32_t channelCount;
    AnimChannel slots[kAnimChannelSlots];
};

// Whether `size` bytes at data hold a playable animation: at least one key,
// every record, table and segment index inside the data. Prints why not.
bool AnimDataValid(const void* data, uint32_t size);

void AnimInit(AnimInstance* instance);
// Binds data of `size` bytes (restarting when it is the bound data already).
// Null data does nothing; data that AnimDataValid refuses leaves the instance
// unbound, so it neither moves nor draws.
void AnimBind(const void* data, uint32_t size, AnimInstance* instance);
// Moves time on by dt keys (at most one key per call), firing the cues of a
// key on the call that lands on it.
void AnimAdvance(AnimInstance* instance, float dt);
// rebind != 0: restart and advance n whole keys; else jump to key n (capped
// at the last) and fire its cues.
void AnimSeek(AnimInstance* instance, uint32_t n, uint32_t rebind);
// Evaluates every bound channel and draws the visible ones in type order;
// while a display list is being built.
void AnimEvaluate(AnimInstance* instance);
// Releases every typed slot; before the owner frees or re-initialises it.
void AnimRelease(AnimInstance* instance);

// A state entry of a channel's table.
AnimStateEntry AnimState(const AnimChannel& slot, uint32_t index);

// What the player calls out to: the scene's channel constructor and release,
// its per-advance event hook and its renderer (tests put recorders here).
struct AnimHooks {
    void (*channelCreate)(int32_t type, AnimChannel* slot, uint32_t create);
    void (*channelRelease)(int32_t type, AnimChannel* slot, uint32_t flag);
    void (*eventSound)(int32_t type, AnimChannel* slot, uint32_t eventId, uint32_t cue);
    void (*render)(AnimInstance* instance, AnimChannel** list, int32_t count);
};
extern AnimHooks g_AnimHooks;
