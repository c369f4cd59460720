/*
 * Samples a rider skeleton's pose from an animation record and turns it into the fixed-point bone
 * matrices that skinning reads. LoadAnimationBank unpacks the bank into the arena, and
 * BankAnimation resolves an index through the bank's 12-byte entries to a record whose reads are
 * bounded by the bank's end. CheckSkeleton converts the root record to machine order once and
 * checks bone counts and parent order; bone records stay big-endian and are read through
 * ViewOfBone. SampleAnimation finds the key or keys around the time with FindKeySpan, decodes each
 * with DecodeKeyPose, blends them, and builds one matrix per bone, parents first, with
 * BuildBoneMatrices. Rotations and quaternions use 4096 as one, and products are wrapped to 32 and
 * 16 bits.
 */
#include "present/characters/skeletal_animation.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "common/byte_order.h"
#include "common/float_matrix.h"
#include "console/debug_print.h"
#include "data/arena.h"
#include "data/packed_header.h"
#include "data/resource_bank.h"
#include "data/rom_image.h"
#include "present/characters/character_models.h"

// Built by BuildCharacterBaseMatrix each time the bank loads; it is the root matrix the character
// renderer passes to SampleAnimation.
BoneMatrix g_CharacterBaseMatrix;
// Null while no bank is loaded or its load failed; BankAnimation then returns empty records and
// riders stand at rest.
uint8_t* g_AnimationBank = nullptr;
uint32_t g_AnimationBankSize = 0;

namespace {

// A record header: big-endian frame count at byte 16 and key count at byte 18. When the counts
// differ, one duration byte per key follows the header.
constexpr uint32_t kRecordHeaderBytes = 24;
// Each bank entry starts with a little-endian offset of its record from the bank's start.
constexpr uint32_t kBankEntryBytes = 12;
// One in the 4.12 fixed point of matrix rows and quaternion components.
constexpr int32_t kOne = 4096;

// Root record fields (machine order once converted).
constexpr uint32_t kRootChildCount = offsetof(SkeletonRootRecord, childCount);
constexpr uint32_t kRootChannelCount = offsetof(SkeletonRootRecord, channelCount);
constexpr uint32_t kRootKinds = offsetof(SkeletonRootRecord, kinds);
constexpr uint32_t kRootRest = offsetof(SkeletonRootRecord, rest);
constexpr uint32_t kRootSecondRest = offsetof(SkeletonRootRecord, secondRest);
// Bone record fields (big-endian).
constexpr uint32_t kBoneParent = offsetof(BoneRecord, parent);
constexpr uint32_t kBoneChannelCount = offsetof(BoneRecord, channelCount);
constexpr uint32_t kBoneKinds = offsetof(BoneRecord, kinds);
constexpr uint32_t kBoneRest = offsetof(BoneRecord, rest);
// Inside a rest block.
constexpr uint32_t kRestPivot = offsetof(RestBlock, pivot);

// Keeps the low 32 bits as a signed value, so 2^31 becomes -2^31.
int32_t Wrap32(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

int16_t Wrap16(int64_t v)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v)));
}

// Machine-order reads, used only for root record fields that SwapCharacterModel has converted.
int16_t LoadNative16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

int32_t LoadNative32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

int16_t LoadBeS16(const uint8_t* p)
{
    return static_cast<int16_t>(LoadBe16(p));
}

// Rewrites a big-endian value in machine order. On a little-endian machine a second pass would
// swap it back, which the root record's marker prevents.
void SwapInPlace16(uint8_t* p)
{
    uint16_t v = LoadBe16(p);
    std::memcpy(p, &v, 2);
}

void SwapInPlace32(uint8_t* p)
{
    uint32_t v = LoadBe32(p);
    std::memcpy(p, &v, 4);
}

// A rest block: nine 16-bit axis values, read row by row into a 3x3, then three 32-bit pivot words
// at kRestPivot.
void SwapRestBlock(uint8_t* block)
{
    for (uint32_t i = 0; i < 9; ++i)
        SwapInPlace16(block + 2 * i);
    for (uint32_t i = 0; i < 3; ++i)
        SwapInPlace32(block + kRestPivot + 4 * i);
}

// What one bone of the skeleton brings to a key: its channels, axes and
// pivot, whichever byte order its record is held in.
struct BoneView {
    uint32_t channels;
    const uint8_t* kinds;
    int16_t axes[3][3];
    int32_t pivot[3];
};

// Bone 0 is the root record, read in machine order; bone k sits kBoneRecordBytes × k bytes in and
// is read big-endian. DecodeKeyPose takes a column of axes as a rotation axis.
BoneView ViewOfBone(const Skeleton& s, uint32_t bone)
{
    BoneView v{};
    if (bone == 0) {
        const uint8_t* r = s.root;
        v.channels = r[kRootChannelCount];
        v.kinds = r + kRootKinds;
        for (int i = 0; i < 9; ++i)
            v.axes[i / 3][i % 3] = LoadNative16(r + kRootRest + 2 * i);
        for (int i = 0; i < 3; ++i)
            v.pivot[i] = LoadNative32(r + kRootRest + kRestPivot + 4 * i);
        return v;
    }
    const uint8_t* b = s.root + kBoneRecordBytes * bone;
    v.channels = b[kBoneChannelCount];
    v.kinds = b + kBoneKinds;
    for (int i = 0; i < 9; ++i)
        v.axes[i / 3][i % 3] = LoadBeS16(b + kBoneRest + 2 * i);
    for (int i = 0; i < 3; ++i)
        v.pivot[i] = static_cast<int32_t>(LoadBe32(b + kBoneRest + kRestPivot + 4 * i));
    return v;
}

// A stored parent of -1 maps to entry 0, the root; CheckSkeleton keeps every entry below the
// bone's own number.
int32_t ParentEntry(const Skeleton& s, uint32_t bone)
{
    return LoadBeS16(s.root + kBoneRecordBytes * bone + kBoneParent) + 1;
}

// Every quaternion slot gets the identity, not only the skeleton's bones; the bone count is
// children + 1 for the root.
void RestPose(const Skeleton& s, AnimPose* pose)
{
    pose->t[0] = pose->t[1] = pose->t[2] = 0;
    pose->bones = static_cast<uint16_t>(s.children + 1);
    for (BoneQuat& q : pose->q)
        q = {0, 0, 0, kOne};
}

// The axes and directions of the channel kinds: translations 0..2 and
// rotations 3..5, in the order of their blocks.
struct KindBlocks {
    int count;
    int8_t what[3];
};

// A single-axis kind is its own block index. A combined kind gives three blocks in the listed
// order, so RotateZYX yields Z, then Y, then X rotations, multiplied in that order. An unknown
// kind gives one block that DecodeKeyPose skips by its length word.
KindBlocks BlocksOfKind(uint8_t kind)
{
    switch (kind) {
    case kChannelTranslateX:
    case kChannelTranslateY:
    case kChannelTranslateZ:
    case kChannelRotateX:
    case kChannelRotateY:
    case kChannelRotateZ:
        return {1, {static_cast<int8_t>(kind), -1, -1}};
    case kChannelTranslateXYZ:
        return {3, {0, 1, 2}};
    case kChannelTranslateZYX:
        return {3, {2, 1, 0}};
    case kChannelRotateXYZ:
        return {3, {3, 4, 5}};
    case kChannelRotateZYX:
        return {3, {5, 4, 3}};
    default:
        return {1, {-1, -1, -1}};  // a block that is skipped
    }
}

// The cursor is 64-bit, so one driven negative by a negative block length fails here instead of
// wrapping.
bool Fits(const AnimationSource& a, int64_t at, uint32_t bytes)
{
    return at >= 0 && at + bytes <= a.size;
}

}  // namespace

// Converts the float matrix to 4.12: rotation rows and the translation in elements 12 to 14 are
// each scaled by 4096.
void BuildCharacterBaseMatrix()
{
    float mf[16];
    MatPositionF(mf, 180.0f, 0.0f, 0.0f, 0.0295f, 0.0f, 0.0f, 0.0f);
    BoneMatrix m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m.r[r][c] = static_cast<int16_t>(mf[4 * r + c] * 4096.0f);
        m.t[r] = static_cast<int32_t>(mf[12 + r] * 4096.0f);
    }
    g_CharacterBaseMatrix = m;
}

void LoadAnimationBank()
{
    // Cleared first so that every early return leaves no bank and riders at rest.
    g_AnimationBank = nullptr;
    g_AnimationBankSize = 0;
    BuildCharacterBaseMatrix();
    // Vertices skinned with poses from an earlier bank must not be reused.
    ClearCharacterDLCache();
    const uint32_t file = g_RomFileAddress[kRomFileMotion];
    PackedHeader header{};
    // mended: a missing bank (address 0) or a header past the image is not read.
    if (file == 0 || !ReadPackedHeader(file, &header)) {
        DebugPrintf("LoadAnimationBank: no animation bank\n");
        return;
    }
    // mended: a size from the file that the arena cannot hold leaves the riders
    // at rest instead of stopping the game.
    const uint64_t room = g_BankTop > g_ArenaPtr ? g_BankTop - g_ArenaPtr : 0;
    // Fewer than 12 bytes cannot hold the first entry. The kArenaAlign margin covers the
    // allocator's rounding within the space below g_BankTop.
    if (header.unpackedSize < kBankEntryBytes || uint64_t{header.unpackedSize} + kArenaAlign > room) {
        DebugPrintf("LoadAnimationBank: bank of %u bytes refused\n", header.unpackedSize);
        return;
    }
    auto* bank = static_cast<uint8_t*>(ArenaAlloc(header.unpackedSize));
    if (UnpackByMethod(header.method, file + header.dataOffset, bank, header.unpackedSize,
                       header.packedSize) != UnpackResult::Unpacked) {
        DebugPrintf("LoadAnimationBank: bank not unpacked\n");
        return;
    }
    // Published only after a complete unpack; a failed unpack keeps its arena space but leaves the
    // bank null.
    g_AnimationBank = bank;
    g_AnimationBankSize = header.unpackedSize;
}

// Only the root record's fields are converted. The marker byte makes a second call on the same
// data do nothing, so a model checked twice is not swapped back.
void SwapCharacterModel(uint8_t* data)
{
    if (data[offsetof(SkeletonRootRecord, marker)] == kSkeletonConverted)
        return;
    SwapInPlace16(data + kRootChildCount);
    SwapInPlace16(data + offsetof(SkeletonRootRecord, word6));
    SwapRestBlock(data + kRootRest);
    SwapRestBlock(data + kRootSecondRest);
    data[offsetof(SkeletonRootRecord, marker)] = kSkeletonConverted;
}

bool CheckSkeleton(uint8_t* data, uint32_t size, Skeleton* out)
{
    *out = Skeleton{};
    // Even the root alone needs one full record.
    if (!data || size < kBoneRecordBytes)
        return false;
    // The conversion happens before the checks, so the root of a refused skeleton is converted as
    // well.
    SwapCharacterModel(data);
    uint16_t children;
    std::memcpy(&children, data + kRootChildCount, 2);
    // The record count is computed in 64 bits; with children at the limit, all children + 1
    // records must lie within size.
    if (children > kMaxChildBones || uint64_t{kBoneRecordBytes} * (children + 1u) > size ||
        data[kRootChannelCount] > kRootChannels) {
        DebugPrintf("skeleton: %u bones or root channels out of range\n", children);
        return false;
    }
    for (uint32_t k = 1; k <= children; ++k) {
        const uint8_t* bone = data + kBoneRecordBytes * k;
        const int32_t parent = LoadBeS16(bone + kBoneParent) + 1;
        // A parent always comes before its children.
        if (bone[kBoneChannelCount] > kBoneChannels || parent < 0 || parent >= static_cast<int32_t>(k)) {
            DebugPrintf("skeleton: bone %u has a bad parent or channel count\n", k);
            return false;
        }
    }
    out->root = data;
    out->children = children;
    return true;
}

// The entry's offset needs only 4 bytes inside the bank, computed in 64 bits so a huge index
// cannot wrap. The record's size runs to the bank's end, so later reads are bounded by the bank,
// not by the record.
AnimationSource BankAnimation(uint32_t anim)
{
    if (!g_AnimationBank || uint64_t{kBankEntryBytes} * anim + 4 > g_AnimationBankSize)
        return {};
    const uint32_t offset = LoadLe32(g_AnimationBank + kBankEntryBytes * anim);
    if (offset >= g_AnimationBankSize)
        return {};
    return {g_AnimationBank + offset, g_AnimationBankSize - offset};
}

uint32_t AnimationLength(const AnimationSource& source)
{
    // A record shorter than its header, or an empty source, has length 0.
    return source.data && source.size >= kRecordHeaderBytes ? LoadBe16(source.data + 16) : 0;
}

uint32_t GetAnimationLength(uint32_t anim)
{
    return AnimationLength(BankAnimation(anim));
}

// Sums durations until the running end passes frame, returning that key with *end its end frame.
// For example, durations {4, 4, 8} and frame 5 give key 1 with end 8. Zero-length keys are never
// chosen, and a frame at or past the total returns count.
uint32_t FindKeyByDuration(const uint8_t* durations, uint32_t count, uint32_t frame, uint32_t* end)
{
    *end = 0;
    uint32_t k = 0;
    for (; k < count; ++k) {
        *end += durations[k];
        if (*end > frame)
            break;
    }
    return k;
}

// Time is 8.8 frames, clamped to 0..frames × 256, and the fraction is in 1/65536. Without
// durations, each key is one frame: time 0x0380 of 10 frames gives key 3, next 4, fraction 0x8000.
// The caller must ensure keys is non-zero.
KeySpan FindKeySpan(uint32_t frames, uint32_t keys, const uint8_t* durations, int32_t time)
{
    const int32_t last = static_cast<int32_t>(frames * 256);
    time = time < 0 ? 0 : (time > last ? last : time);
    const uint32_t frame = static_cast<uint32_t>(time) >> 8;
    if (!durations) {
        // mended: the end of the animation (time F × 256) named key F, one past
        // the samples; it is key 0, where the last frame blends to.
        const uint32_t k = frame >= frames ? 0 : frame;
        if ((time & 0xFF) == 0)
            return {k, k, 0};
        const uint32_t next = frame + 1 >= frames ? 0 : frame + 1;
        return {k, next, (time & 0xFF) << 8};
    }
    uint32_t end = 0;
    const uint32_t k = FindKeyByDuration(durations, keys, frame, &end);
    // mended: past the sum of the durations no key was found and the keys after
    // the last were read, with a start from the wrong bytes (and a division by
    // zero); the last key is held instead.
    if (k == keys)
        return {keys - 1, keys - 1, 0};
    // The chosen key always has a non-zero duration, so stop exceeds start and the division below
    // is never by zero. For durations {4, 4, 8} and time 1408, start is 1024, stop 2048 and the
    // fraction 24576.
    const int64_t start = int64_t{end - durations[k]} * 256;
    const int64_t stop = int64_t{end} * 256;
    // mended: the last key blended towards key K, past the samples; it blends
    // towards key 0 as uniform keys do.
    const uint32_t next = k + 1 >= keys ? 0 : k + 1;
    if (time == start)
        return {k, k, 0};
    // mended: the product was 32-bit and overflowed for keys of 128 frames or more.
    return {k, next, static_cast<int32_t>((time - start) * 65536 / (stop - start))};
}

BoneQuat AxisAngleQuat(int32_t angle, int16_t ax, int16_t ay, int16_t az)
{
    // 4096 angle units make a full turn, since h is half the turn. For example, 1024 gives h = π/4
    // and, for a unit axis, components of axis × 2896 >> 12 with w 2896.
    const float h = static_cast<float>(angle) * 3.14159265f / 4096.0f;
    const int32_t s = static_cast<int32_t>(std::sin(h) * 4096.0f);
    const int32_t c = static_cast<int32_t>(std::cos(h) * 4096.0f);
    return {Wrap16(ax * s >> 12), Wrap16(ay * s >> 12), Wrap16(az * s >> 12), Wrap16(c)};
}

// Hamilton product a × b in 4.12. Each sum is formed in 64 bits, then wrapped to 32, shifted and
// wrapped to 16.
BoneQuat QuatMultiply(const BoneQuat& a, const BoneQuat& b)
{
    const int64_t aw = a.w, ax = a.x, ay = a.y, az = a.z;
    return {Wrap16(Wrap32(aw * b.x + ax * b.w + ay * b.z - az * b.y) >> 12),
            Wrap16(Wrap32(aw * b.y + ay * b.w + az * b.x - ax * b.z) >> 12),
            Wrap16(Wrap32(aw * b.z + az * b.w + ax * b.y - ay * b.x) >> 12),
            Wrap16(Wrap32(aw * b.w - ax * b.x - ay * b.y - az * b.z) >> 12)};
}

// Reads key `key` for every channel block of every bone in order from keyData. Each block begins
// with a signed big-endian length that steps to the next block. Translation blocks hold one i16
// per key, scaled by 64, and every one of them, whichever bone it belongs to, writes the pose's
// single translation. Returns false, with the pose partly written, when a read would leave the
// bank.
bool DecodeKeyPose(const Skeleton& skeleton, const AnimationSource& anim, uint32_t keyData, uint32_t key,
                   AnimPose* pose)
{
    RestPose(skeleton, pose);
    int64_t cursor = keyData;
    for (uint32_t bone = 0; bone <= skeleton.children; ++bone) {
        const BoneView v = ViewOfBone(skeleton, bone);
        BoneQuat q{0, 0, 0, kOne};
        for (uint32_t c = 0; c < v.channels; ++c) {
            const KindBlocks blocks = BlocksOfKind(v.kinds[c]);
            for (int j = 0; j < blocks.count; ++j) {
                if (!Fits(anim, cursor, 2))
                    return false;
                const uint8_t* block = anim.data + cursor;
                const int what = blocks.what[j];
                if (what >= 0 && what < 3) {
                    if (!Fits(anim, cursor + 2 + 2 * int64_t{key}, 2))
                        return false;
                    pose->t[what] = LoadBeS16(block + 2 + 2 * key) * 64;
                } else if (what >= 3) {
                    if (!Fits(anim, cursor + 6 + int64_t{key}, 1))
                        return false;
                    const int32_t base = LoadBeS16(block + 2), scale = LoadBeS16(block + 4);
                    // One byte per key, scaled and offset: byte 128, scale 512 and base 0 give
                    // (65536 >> 8) >> 4 = 16 units.
                    const int32_t angle = ((block[6 + key] * scale >> 8) + base) >> 4;
                    const int axis = what - 3;
                    // Multiplying on the right composes a bone's rotations in channel order.
                    q = QuatMultiply(q,
                                     AxisAngleQuat(angle, v.axes[0][axis], v.axes[1][axis], v.axes[2][axis]));
                }
                // A zero length would leave the cursor on the same block.
                cursor += LoadBeS16(block);
            }
        }
        pose->q[bone] = q;
    }
    return true;
}

// Interpolates linearly by fraction/65536 without renormalizing. For example, x from 0 to 2000 at
// fraction 16384 gives 500. The bone count comes from a, capped at kMaxPoseBones.
void BlendPoses(const AnimPose& a, const AnimPose& b, int32_t fraction, AnimPose* out)
{
    const int64_t f = fraction;
    for (int i = 0; i < 3; ++i)
        out->t[i] = Wrap32(a.t[i] + ((int64_t{b.t[i]} - a.t[i]) * f >> 16));
    out->bones = a.bones;
    for (uint32_t k = 0; k < a.bones && k < kMaxPoseBones; ++k) {
        const BoneQuat& p = a.q[k];
        BoneQuat r = b.q[k];
        // Keeps two identity turns an exact identity, so BuildBoneMatrices can copy the parent's
        // matrix for that bone.
        if (p.w == kOne && r.w == kOne) {
            out->q[k] = {0, 0, 0, kOne};
            continue;
        }
        // Quaternions of opposite sign are the same turn: blend the short way.
        const bool flip = (p.w < 0) != (r.w < 0);
        const int64_t s = flip ? -1 : 1;
        auto mix = [&](int16_t from, int16_t to) { return Wrap16(from + ((s * to - from) * f >> 16)); };
        out->q[k] = {mix(p.x, r.x), mix(p.y, r.y), mix(p.z, r.z), mix(p.w, r.w)};
    }
}

BoneMatrix InitBoneMatrix(int32_t x, int32_t y, int32_t z)
{
    BoneMatrix m{};
    m.r[0][0] = m.r[1][1] = m.r[2][2] = kOne;
    m.t[0] = x;
    m.t[1] = y;
    m.t[2] = z;
    return m;
}

// Moves the origin by R·v: v is rotated by the 4.12 rows and added in t's own units.
void TranslateBoneMatrix(BoneMatrix* m, int32_t x, int32_t y, int32_t z)
{
    for (int r = 0; r < 3; ++r)
        m->t[r] = Wrap32(m->t[r] + (int64_t{m->r[r][0]} * x >> 12) + (int64_t{m->r[r][1]} * y >> 12) +
                         (int64_t{m->r[r][2]} * z >> 12));
}

// Computes a·b: the rotation product, and the translation a.t + a.r·b.t.
BoneMatrix MulBoneMatrix(const BoneMatrix& a, const BoneMatrix& b)
{
    BoneMatrix m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            int64_t sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += int64_t{a.r[r][k]} * b.r[k][c];
            m.r[r][c] = Wrap16(Wrap32(sum) >> 12);
        }
        int64_t t = a.t[r];
        for (int k = 0; k < 3; ++k)
            t += int64_t{a.r[r][k]} * b.t[k] >> 12;
        m.t[r] = Wrap32(t);
    }
    return m;
}

// Unit quaternion to 4.12 rotation with zero translation; the identity (0, 0, 0, 4096) gives 4096
// on the diagonal.
BoneMatrix QuatToBoneMatrix(const BoneQuat& q)
{
    auto p = [](int32_t a, int32_t b) { return a * b >> 12; };
    const int32_t x = q.x, y = q.y, z = q.z, w = q.w;
    BoneMatrix m{};
    m.r[0][0] = Wrap16(kOne - 2 * (p(y, y) + p(z, z)));
    m.r[1][1] = Wrap16(kOne - 2 * (p(x, x) + p(z, z)));
    m.r[2][2] = Wrap16(kOne - 2 * (p(x, x) + p(y, y)));
    m.r[0][1] = Wrap16(2 * (p(x, y) - p(w, z)));
    m.r[1][0] = Wrap16(2 * (p(x, y) + p(w, z)));
    m.r[0][2] = Wrap16(2 * (p(z, x) + p(w, y)));
    m.r[2][0] = Wrap16(2 * (p(z, x) - p(w, y)));
    m.r[1][2] = Wrap16(2 * (p(y, z) - p(w, x)));
    m.r[2][1] = Wrap16(2 * (p(y, z) + p(w, x)));
    return m;
}

// The root is rootMatrix, or the identity, moved by the pose translation. Each bone is
// parent·T(pivot)·R(q)·T(-pivot), a turn about its pivot. out needs children + 1 entries, and
// parents come first because CheckSkeleton keeps each parent below its child.
void BuildBoneMatrices(const AnimPose& pose, const Skeleton& skeleton, const BoneMatrix* rootMatrix,
                       BoneMatrix* out)
{
    auto turnAbout = [](const BoneMatrix& parent, const BoneQuat& q, const int32_t pivot[3]) {
        BoneMatrix w = parent;
        TranslateBoneMatrix(&w, pivot[0], pivot[1], pivot[2]);
        BoneMatrix r = QuatToBoneMatrix(q);
        // The pivot is negated in 64 bits so the most negative value does not overflow.
        TranslateBoneMatrix(&r, Wrap32(-int64_t{pivot[0]}), Wrap32(-int64_t{pivot[1]}),
                            Wrap32(-int64_t{pivot[2]}));
        return MulBoneMatrix(w, r);
    };
    BoneMatrix w;
    if (rootMatrix) {
        w = *rootMatrix;
        TranslateBoneMatrix(&w, pose.t[0], pose.t[1], pose.t[2]);
    } else {
        w = InitBoneMatrix(pose.t[0], pose.t[1], pose.t[2]);
    }
    out[0] = turnAbout(w, pose.q[0], ViewOfBone(skeleton, 0).pivot);
    for (uint32_t k = 1; k <= skeleton.children; ++k) {
        const BoneMatrix& parent = out[ParentEntry(skeleton, k)];
        // A bone whose w is exactly one is taken as unturned and shares its parent's matrix.
        out[k] = pose.q[k].w == kOne ? parent : turnAbout(parent, pose.q[k], ViewOfBone(skeleton, k).pivot);
    }
}

void TransformBoneVertex(const BoneMatrix& m, const int16_t in[3], int16_t out[3])
{
    for (int r = 0; r < 3; ++r) {
        const int64_t sum =
            int64_t{m.r[r][0]} * in[0] + int64_t{m.r[r][1]} * in[1] + int64_t{m.r[r][2]} * in[2];
        // The translation carries 4 more fraction bits than positions. With the identity and t =
        // (160, 0, 0), input (10, 0, 0) becomes (20, 0, 0).
        out[r] = Wrap16((Wrap32(sum) >> 12) + (m.t[r] >> 4));
    }
}

void SampleAnimation(const Skeleton& skeleton, const AnimationSource& anim, int32_t time,
                     const BoneMatrix* rootMatrix, BoneMatrix* out)
{
    AnimPose a, b, blend;
    RestPose(skeleton, &a);
    // An empty source has 0 frames and 0 keys and stays at rest.
    const uint32_t frames = AnimationLength(anim);
    const uint32_t keys = anim.size >= kRecordHeaderBytes ? LoadBe16(anim.data + 18) : 0;
    // Differing key and frame counts mean a duration table follows the header.
    const bool table = keys != frames;
    // mended: a record without keys, or too short for its duration table, is
    // not sampled; the model stands at rest.
    if (keys != 0 && (!table || uint64_t{kRecordHeaderBytes} + keys <= anim.size)) {
        const uint8_t* durations = table ? anim.data + kRecordHeaderBytes : nullptr;
        const uint32_t keyData = kRecordHeaderBytes + (table ? keys : 0);
        const KeySpan span = FindKeySpan(frames, keys, durations, time);
        // The second key is decoded only when the time falls between keys.
        const bool blended = span.fraction != 0;
        if (!DecodeKeyPose(skeleton, anim, keyData, span.key, &a) ||
            (blended && !DecodeKeyPose(skeleton, anim, keyData, span.next, &b))) {
            DebugPrintf("SampleAnimation: the record does not fit its skeleton\n");
            // A partly decoded pose is replaced by rest, so the model never shows a half-read key.
            RestPose(skeleton, &a);
        } else if (blended) {
            BlendPoses(a, b, span.fraction, &blend);
            a = blend;
        }
    }
    BuildBoneMatrices(a, skeleton, rootMatrix, out);
}
