/*
 * Plays keyframe animations held as one block: a header with the channel and key counts, then
 * fixed-size channel records whose offsets point at state, value and key tables in the same block.
 * AnimBind checks the block, then hands each record to a slot of the instance, and the hooks in
 * g_AnimHooks create and release the scene objects each slot draws. AnimAdvance moves the key and
 * fraction on, cues sounds and moves each channel's position; AnimEvaluate then blends state
 * value, direction, up vector and roll between the current and next key and passes the visible
 * channels, sorted by type, to the render hook. Table values are fixed point: positions in 1/256,
 * state values in 1/4096, roll in 1/64 degree, curve and blend parameters in 1/65536.
 */
#include "world/scenes/keyframe_player.h"

#include <algorithm>
#include <cstring>

#include "common/float_matrix.h"
#include "common/interpolation.h"
#include "common/le_reader.h"
#include "common/vector_math.h"
#include "console/debug_print.h"
#include "world/scenes/animated_scenes.h"
#include "world/scenes/scene_renderer.h"

// Every create, release, sound and render call goes through this table, so replacing an entry
// redirects it for all instances.
AnimHooks g_AnimHooks = {
    .channelCreate = SceneChannelCreate,
    .channelRelease = SceneChannelRelease,
    .eventSound = SceneEventSound,
    .render = SceneRender,
};

namespace {

// The tables are read where they lie: nothing guarantees their alignment.
template <typename T> T ReadAt(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

AnimKeyEntry Key(const AnimChannel& slot, uint32_t k)
{
    // No bounds check here: AnimDataValid has checked that the table holds keyCount entries.
    return ReadAt<AnimKeyEntry>(slot.keys + k * kAnimKeyBytes);
}

// Control points 0-3 (position curve) or 4-7 (aim curve) of a segment.
void SegmentCurve(const AnimChannel& slot, uint32_t segment, int curve, float ctrl[12])
{
    const auto values = ReadAt<AnimSegment>(slot.values + segment * kAnimSegmentBytes);
    const int32_t* points = curve == 0 ? values.position : values.aim;
    // Each curve is four xyz control points in 1/256 units; 512 becomes 2.0.
    for (int i = 0; i < 12; ++i)
        ctrl[i] = static_cast<float>(points[i]) / 256.0f;
}

void ValueTriple(const AnimChannel& slot, int first, float out[3])
{
    // Reads three consecutive int32 values from index first: 0 gives a static channel's position,
    // 3 its aim.
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>(ReadAt<int32_t>(slot.values + 4 * (first + i))) / 256.0f;
}

// The point of key k on its segment's position (curve 0) or aim (curve 1)
// curve.
void KeyPoint(const AnimChannel& slot, uint32_t k, int curve, float out[3])
{
    const AnimKeyEntry key = Key(slot, k);
    float ctrl[12];
    SegmentCurve(slot, key.segment, curve, ctrl);
    // The key's 16-bit parameter maps to 0..1 along the segment; 32768 gives 0.5, the curve's
    // midpoint.
    BezierPoint(ctrl, (curve == 0 ? key.positionT : key.aimT) / 65536.0f, out);
}

void BlendKeyPoints(const AnimChannel& slot, uint32_t k, uint32_t k1, float f, int curve, float out[3])
{
    float a[3], b[3];
    KeyPoint(slot, k, curve, a);
    KeyPoint(slot, k1, curve, b);
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] * (1.0f - f) + b[i] * f;
}

bool LongEnough(const float d[3])
{
    // A squared length of 0.001 is a length of about 0.032; shorter steps keep the previous
    // direction, so a channel that stops does not turn to an arbitrary heading.
    return Dot3(d, d) >= 0.001f;
}

void TakeMovement(AnimChannel& slot)
{
    float d[3];
    Sub3(slot.position, slot.previous, d);
    if (LongEnough(d))
        Copy3(d, slot.direction);
}

void AnimDecodeChannel(AnimChannel& slot, const uint8_t* at, const uint8_t* data, uint32_t keyCount)
{
    const auto record = ReadAt<AnimChannelRecord>(at);
    slot.bound = 1;
    slot.type = static_cast<int16_t>(record.type);
    slot.segmentCount = record.segmentCount;
    std::memcpy(slot.params, record.params, 4);
    slot.idleFrames = 0;
    slot.states = data + record.states;
    slot.values = data + record.values;
    // Channels with fewer than two segments have no key table: they stay at value triple 0 and aim
    // along triple 3.
    slot.keys = slot.segmentCount >= 2 ? data + record.keys : nullptr;
    // Default facing, kept when the lead-in step below is too short.
    Set3(slot.direction, 0.0f, -1.0f, 0.0f);
    if (slot.keys) {
        ValueTriple(slot, 0, slot.position);
        // mended: an animation of one key has no key 1, so the key it has
        // gives the lead-in point instead of the entry past its table.
        const uint32_t k = keyCount > 1 ? 1 : 0;
        float p[3];
        KeyPoint(slot, k, 0, p);
        for (int i = 0; i < 3; ++i)
            slot.previous[i] = 2.0f * slot.position[i] - p[i];
    } else {
        ValueTriple(slot, 0, slot.position);
        Copy3(slot.position, slot.previous);
    }
    TakeMovement(slot);
}

void ReleaseAndDecode(AnimChannel& slot, const uint8_t* record, const uint8_t* data, uint32_t keyCount)
{
    // The release hook sees the slot's old type before the record overwrites it, so the scene
    // frees what it made for the earlier channel.
    g_AnimHooks.channelRelease(slot.type, &slot, 0);
    AnimDecodeChannel(slot, record, data, keyCount);
}

// Tries three passes in order: an unbound slot already of this type (create flag 0), then an
// unbound slot that has sat unused for more than 8 advances, then a slot never given a type, which
// needs no release.
void AnimAssignChannel(AnimInstance* instance, const uint8_t* record)
{
    const auto type = static_cast<int16_t>(ReadAt<AnimChannelRecord>(record).type);
    for (AnimChannel& slot : instance->slots) {
        if (!slot.bound && slot.type == type) {
            ReleaseAndDecode(slot, record, instance->data, instance->keyCount);
            g_AnimHooks.channelCreate(slot.type, &slot, 0);
            return;
        }
    }
    for (AnimChannel& slot : instance->slots) {
        // idleFrames only grows in AnimAdvance while a typed slot is unbound, so another type
        // takes such a slot over only after 9 such advances.
        if (!slot.bound && slot.type >= 0 && slot.idleFrames > 8) {
            ReleaseAndDecode(slot, record, instance->data, instance->keyCount);
            g_AnimHooks.channelCreate(slot.type, &slot, 1);
            return;
        }
    }
    for (AnimChannel& slot : instance->slots) {
        if (!slot.bound && slot.type < 0) {
            AnimDecodeChannel(slot, record, instance->data, instance->keyCount);
            g_AnimHooks.channelCreate(slot.type, &slot, 1);
            return;
        }
    }
    // No free slot: the channel is left out.
}

void AnimChannelKeyPosition(AnimChannel& slot, uint32_t k, uint32_t k1, float f)
{
    // previous keeps the last position so TakeMovement sees this step; static channels keep their
    // position and direction.
    Copy3(slot.position, slot.previous);
    if (slot.keys)
        BlendKeyPoints(slot, k, k1, f, 0, slot.position);
    TakeMovement(slot);
}

void AnimUpFromAxis(AnimChannel& slot)
{
    // The direction is crossed with Z, then X, then Y, taking the first axis not nearly parallel;
    // up is direction cross that result. Direction (0,-1,0) gives Z cross d = (1,0,0) and up
    // (0,0,1). If every cross is too short, up keeps its old value.
    static const float kAxes[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    const float* d = slot.direction;
    for (const auto& axis : kAxes) {
        float c[3];
        CrossProduct6F(axis[0], axis[1], axis[2], d[0], d[1], d[2], &c[0], &c[1], &c[2]);
        if (Dot3(c, c) < 0.001f)
            continue;
        CrossProduct6F(d[0], d[1], d[2], c[0], c[1], c[2], &slot.up[0], &slot.up[1], &slot.up[2]);
        Normalise3DefaultZ(&slot.up[0], &slot.up[1], &slot.up[2]);
        return;
    }
}

// Brings the second angle within half a turn below the first and the first
// within half a turn below the second, as the blend expects.
void Unwrap(float& a, float& b)
{
    // With a = 350 and b = 10, a becomes -10, so the blend passes through 0 rather than 180.
    while (a - b > 180.0f)
        a -= 360.0f;
    while (b - a > 180.0f)
        b -= 360.0f;
}

void AnimEvalChannel(AnimChannel& slot, const AnimChannel* partner, uint32_t k, uint32_t k1, float f)
{
    AnimStateEntry sk, skNext, sk1, sk1Next;
    float bk = 0.0f, bk1 = 0.0f;
    if (slot.keys) {
        const AnimKeyEntry a = Key(slot, k), b = Key(slot, k1);
        // Each key blends its segment's state with the next one by its blend parameter, then the
        // two keys blend by f; sk value 4096, skNext 8192 and bk 0.5 give 1.5 for key k.
        sk = AnimState(slot, a.segment);
        skNext = AnimState(slot, a.segment + 1u);
        sk1 = AnimState(slot, b.segment);
        sk1Next = AnimState(slot, b.segment + 1u);
        bk = a.blend / 65536.0f;
        bk1 = b.blend / 65536.0f;
    } else {
        sk = skNext = sk1 = sk1Next = AnimState(slot, 0);
    }
    slot.visible = sk.flags & 1u;
    // Bit 0 of the current key's state flags decides visibility; a hidden channel keeps its old
    // value, direction and roll and is left out of rendering.
    if (!slot.visible)
        return;
    slot.value = ((sk.value * (1.0f - bk) + skNext.value * bk) / 4096.0f) * (1.0f - f) +
                 ((sk1.value * (1.0f - bk1) + sk1Next.value * bk1) / 4096.0f) * f;

    float d[3];
    // The camera eye aims at its target's blended or static position; every other channel uses its
    // own aim curve or static aim triple.
    if (partner && partner->keys) {
        float target[3];
        BlendKeyPoints(*partner, k, k1, f, 0, target);
        Sub3(target, slot.position, d);
    } else if (partner) {
        float target[3];
        ValueTriple(*partner, 0, target);
        Sub3(target, slot.position, d);
    } else if (slot.keys) {
        BlendKeyPoints(slot, k, k1, f, 1, d);
    } else {
        ValueTriple(slot, 3, d);
    }
    if (LongEnough(d))
        Copy3(d, slot.direction);
    Normalise3DefaultZ(&slot.direction[0], &slot.direction[1], &slot.direction[2]);
    AnimUpFromAxis(slot);

    // Roll is in 1/64 degree, so 64 is one degree; the up vector is then turned about the
    // direction by minus the blended roll.
    float a = sk.roll / 64.0f, a2 = skNext.roll / 64.0f;
    float c = sk1.roll / 64.0f, c2 = sk1Next.roll / 64.0f;
    Unwrap(a, a2);
    Unwrap(c, c2);
    slot.roll = (a * (1.0f - bk) + a2 * bk) * (1.0f - f) + (c * (1.0f - bk1) + c2 * bk1) * f;
    float turn[16];
    MatRotateF(turn, -slot.roll, slot.direction[0], slot.direction[1], slot.direction[2]);
    MatXFMF(turn, slot.up[0], slot.up[1], slot.up[2], &slot.up[0], &slot.up[1], &slot.up[2]);
}

// Bubble sort by type: equal types keep their slot order.
void SortAnimChannels(AnimChannel** list, int32_t count)
{
    // Lower types reach the render hook first.
    for (int32_t pass = 0; pass < count - 1; ++pass)
        for (int32_t i = 0; i < count - 1 - pass; ++i)
            if (list[i]->type > list[i + 1]->type)
                std::swap(list[i], list[i + 1]);
}

const AnimChannel* CameraTarget(const AnimInstance* instance)
{
    // The first bound target in slot order; null when there is none, and the eye then aims by its
    // own curve.
    for (const AnimChannel& slot : instance->slots)
        if (slot.bound && slot.type == kChannelCameraTarget)
            return &slot;
    return nullptr;
}

bool Refuse(const char* why, uint32_t channel)
{
    DebugPrintf("animation refused: %s (channel %u)\n", why, channel);
    return false;
}

bool InsideData(uint64_t offset, uint64_t bytes, uint32_t size)
{
    // Comparing offset with size first keeps size - offset from wrapping; offset 100 in a block of
    // 80 bytes fails.
    return offset <= size && bytes <= size - offset;
}

}  // namespace

AnimStateEntry AnimState(const AnimChannel& slot, uint32_t index)
{
    AnimStateEntry state;
    // The index is unchecked: AnimDataValid has made sure entry segment + 1 exists for every key,
    // and entry 0 for static channels.
    std::memcpy(&state, slot.states + index * kAnimStateBytes, sizeof state);
    return state;
}

// mended: the tables are trusted by the player, so an animation whose key
// count is 0 or whose offsets, counts or segment indices run past its data is
// refused here rather than read beyond its end.
bool AnimDataValid(const void* data, uint32_t size)
{
    // The header is 8 skipped bytes, then the channel and key counts; ok() turns false when those
    // reads pass size.
    LeReader header(data, size);
    header.Skip(8);
    const uint32_t channels = header.U32();
    const uint32_t keys = header.U32();
    if (!header.ok())
        return Refuse("shorter than its header", 0);
    // The player computes keyCount - 1 as the last key, which needs at least one key.
    if (keys == 0)
        return Refuse("no keys", 0);
    if (!InsideData(kAnimHeaderBytes, uint64_t{channels} * kAnimChannelRecordBytes, size))
        return Refuse("channel records run past the data", channels);
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t c = 0; c < channels; ++c) {
        const auto record = ReadAt<AnimChannelRecord>(bytes + kAnimHeaderBytes + c * kAnimChannelRecordBytes);
        const uint16_t segments = record.segmentCount;
        const uint32_t states = record.states, values = record.values, keyTable = record.keys;
        if (segments < 2) {
            if (!InsideData(values, kAnimStaticValueBytes, size) ||
                !InsideData(states, kAnimStateBytes, size))
                return Refuse("static channel's tables run past the data", c);
            continue;
        }
        if (!InsideData(values, uint64_t{segments} * kAnimSegmentBytes, size))
            return Refuse("segments run past the data", c);
        if (!InsideData(keyTable, uint64_t{keys} * kAnimKeyBytes, size))
            return Refuse("key table runs past the data", c);
        // AnimEvalChannel reads state entry segment + 1, so a highest segment of 5 needs 7
        // entries, 0 to 6.
        uint32_t highest = 0;
        for (uint32_t k = 0; k < keys; ++k) {
            const uint16_t segment = ReadAt<AnimKeyEntry>(bytes + keyTable + k * kAnimKeyBytes).segment;
            if (segment >= segments)
                return Refuse("key names a segment the channel lacks", c);
            highest = std::max<uint32_t>(highest, segment);
        }
        if (!InsideData(states, (uint64_t{highest} + 2) * kAnimStateBytes, size))
            return Refuse("state table runs past the data", c);
    }
    return true;
}

void AnimInit(AnimInstance* instance)
{
    instance->data = nullptr;
    instance->dataSize = 0;
    instance->key = 0;
    instance->fraction = 0.0f;
    instance->keyCount = 0;
    instance->channelCount = 0;
    for (AnimChannel& slot : instance->slots) {
        slot = AnimChannel{};
        // Type -1 marks a slot never given a channel; the assignment passes and AnimRelease rely
        // on it.
        slot.type = -1;
    }
}

void AnimBind(const void* data, uint32_t size, AnimInstance* instance)
{
    // Null data leaves the instance untouched; a refused block unbinds every slot but keeps its
    // type, so its scene objects remain until reuse or AnimRelease.
    if (!data)
        return;
    if (!AnimDataValid(data, size)) {
        instance->data = nullptr;
        instance->keyCount = 0;
        instance->channelCount = 0;
        for (AnimChannel& slot : instance->slots)
            slot.bound = 0;
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    instance->data = bytes;
    instance->dataSize = size;
    instance->key = 0;
    instance->fraction = 0.0f;
    const auto header = ReadAt<AnimData>(bytes);
    instance->channelCount = header.channelCount;
    instance->keyCount = header.keyCount;
    // Unbinding first lets the assignment passes reuse slots the previous binding held.
    for (AnimChannel& slot : instance->slots)
        slot.bound = 0;
    for (uint32_t c = 0; c < instance->channelCount; ++c)
        AnimAssignChannel(instance, bytes + kAnimHeaderBytes + c * kAnimChannelRecordBytes);
}

void AnimAdvance(AnimInstance* instance, float dt)
{
    // An unbound instance has a key count of 0 and counts as finished.
    if (instance->keyCount == 0 || instance->key >= instance->keyCount - 1)
        return;
    // With dt 1.0 each call moves one key; with dt 0.5 a key every second call.
    instance->fraction += dt;
    if (instance->fraction >= 1.0f) {
        instance->fraction = 0.0f;
        ++instance->key;
    }
    const uint32_t key = instance->key;
    const uint32_t next = std::min(key + 1, instance->keyCount - 1);
    for (AnimChannel& slot : instance->slots) {
        if (slot.bound) {
            const uint32_t i = slot.keys ? Key(slot, key).segment : 0u;
            const AnimStateEntry s = AnimState(slot, i);
            // The cue fires only when the state names the current key and that key was reached on
            // this call: fraction is 0 only right after the step.
            const uint32_t cue = (s.cueKey == key && instance->fraction == 0.0f) ? s.soundCue : 0u;
            g_AnimHooks.eventSound(slot.type, &slot, s.eventId, cue);
            AnimChannelKeyPosition(slot, key, next, instance->fraction);
        } else if (slot.type >= 0) {
            // Feeds the idle count the second assignment pass checks.
            ++slot.idleFrames;
        }
    }
}

void AnimSeek(AnimInstance* instance, uint32_t n, uint32_t rebind)
{
    if (!instance->data)
        return;
    // mended: a jump to key 0 would leave the key one before the first and
    // use it as an index; it restarts the animation instead.
    if (rebind || n == 0) {
        AnimBind(instance->data, instance->dataSize, instance);
        for (uint32_t i = 0; rebind && i < n; ++i)
            AnimAdvance(instance, 1.0f);
        return;
    }
    // keyCount 10 and n 4 put the key at 3, and the advance lands on 4 with that key's sounds; n
    // 20 lands on 9. With rebind, the n advances replay every cue along the way.
    instance->key = std::min(n, instance->keyCount - 1) - 1;
    instance->fraction = 0.0f;
    AnimAdvance(instance, 1.0f);
}

void AnimEvaluate(AnimInstance* instance)
{
    if (!instance->data)
        return;
    const uint32_t key = instance->key;
    const uint32_t next = std::min(key + 1, instance->keyCount - 1);
    const AnimChannel* target = CameraTarget(instance);
    AnimChannel* list[kAnimChannelSlots];
    int32_t count = 0;
    for (AnimChannel& slot : instance->slots) {
        if (!slot.bound)
            continue;
        AnimEvalChannel(slot, slot.type == kChannelCameraEye ? target : nullptr, key, next,
                        instance->fraction);
        if (slot.visible)
            list[count++] = &slot;
    }
    // With nothing visible the render hook is not called.
    if (count == 0)
        return;
    SortAnimChannels(list, count);
    g_AnimHooks.render(instance, list, count);
}

void AnimRelease(AnimInstance* instance)
{
    for (AnimChannel& slot : instance->slots) {
        // Covers every slot that ever had a type, bound or not; resetting to -1 makes a second
        // call do nothing. The data pointer is left as it is.
        if (slot.type >= 0) {
            g_AnimHooks.channelRelease(slot.type, &slot, 0);
            slot.type = -1;
        }
    }
}
