// Skeletal animation of the rider characters.
//
// One animation bank ("bulk/data/motion.bin") serves every character. An
// animation is a run of keys; each key holds, per bone of the skeleton and per
// channel kind of that bone, a translation or an angle sample. Posing a model
// decodes the two keys around the time into poses (a quaternion per bone and
// one translation), blends them with a 16.16 fraction and chains fixed-point
// bone matrices from the root down, which the skinning of the character
// models applies to their vertices.
//
// All arithmetic is integer fixed point: 4096 = 1.0 for rotations and bone
// matrices, bone translations in 1/16 model units, animation time 8.8
// frames. Sums are 32-bit as the data were made for; they are formed in 64
// bits and wrapped, so hostile values give wrong numbers, never undefined
// behaviour.
//
// Skeletons and animation records come from data files: every count and
// offset is checked before it is used (CheckSkeleton once per model, the
// record's blocks at each read), and a record that does not fit its skeleton
// poses the model at rest.
#pragma once

#include <cstdint>

inline constexpr int kMaxChildBones = 33;  // bone matrices: the root and 33
inline constexpr int kBoneMatrixCount = 34;
inline constexpr int kMaxPoseBones = 36;
inline constexpr int kRootChannels = 7;
inline constexpr int kBoneChannels = 4;
inline constexpr uint8_t kSkeletonConverted = 0x88;

// A bone's rest block: axes (row-major, 4096 = 1.0; columns the bone's X, Y
// and Z axes) and pivot (16 = one model unit).
struct RestBlock {
    uint8_t axes[18];   // +0  i16 [3][3]
    uint8_t pad[2];     // +18
    uint8_t pivot[12];  // +20 i32 [3]
};
static_assert(sizeof(RestBlock) == 32);

// The first record of a skeleton; big-endian in the file, converted to
// machine order in place once (SwapCharacterModel), which the marker records.
struct SkeletonRootRecord {
    uint8_t marker;         // +0  kSkeletonConverted once converted
    uint8_t unused1[3];     // +1
    uint8_t childCount[2];  // +4  u16: the bone records after this one
    uint8_t word6[2];       // +6  u16, converted, not otherwise read
    uint8_t channelCount;   // +8  at most kRootChannels
    uint8_t kinds[7];       // +9  AnimChannelKind
    RestBlock rest;         // +16
    RestBlock secondRest;   // +48 converted, not otherwise read
};
static_assert(sizeof(SkeletonRootRecord) == 80);

// A child bone's record, always big-endian.
struct BoneRecord {
    uint8_t parent[2];     // +0  i16: -1 the root, else p for record p + 1
    uint8_t unused2;       // +2
    uint8_t channelCount;  // +3  at most kBoneChannels
    uint8_t kinds[4];      // +4  AnimChannelKind
    RestBlock rest;        // +8
    RestBlock secondRest;  // +40 not read
    uint8_t unused72[6];   // +72
    uint8_t pad[2];        // +78
};
static_assert(sizeof(BoneRecord) == 80);
inline constexpr uint32_t kBoneRecordBytes = sizeof(BoneRecord);

// What one channel of a bone animates; each kind takes the blocks of a key
// in this order. Kinds 6 and 11 to 255 take one block that is skipped.
enum AnimChannelKind : uint8_t {
    kChannelTranslateX = 0,
    kChannelTranslateY = 1,
    kChannelTranslateZ = 2,
    kChannelRotateX = 3,
    kChannelRotateY = 4,
    kChannelRotateZ = 5,
    kChannelTranslateXYZ = 7,
    kChannelTranslateZYX = 8,
    kChannelRotateXYZ = 9,
    kChannelRotateZYX = 10,
};
// Animation references below this are numbers in the bank.
inline constexpr uint32_t kFirstDirectAnimation = 4097;

// A bone matrix, laid out like a rest block: rotation 4096 = 1.0, translation
// in 1/16 model units.
struct BoneMatrix {
    int16_t r[3][3];  // +0
    int16_t pad;      // +18
    int32_t t[3];     // +20
};
static_assert(sizeof(BoneMatrix) == 32);

struct BoneQuat {
    int16_t x, y, z, w;
};

struct AnimPose {
    int32_t t[3];
    uint16_t bones;  // root and children
    BoneQuat q[kMaxPoseBones];
};

// A skeleton checked by CheckSkeleton: the root record (converted to machine
// order) and `children` big-endian bone records after it.
struct Skeleton {
    uint8_t* root = nullptr;
    uint32_t children = 0;
};

// An animation record and the bytes it may use.
struct AnimationSource {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// The rider pose matrix every character is posed from (built by the bank
// loader: 180 degrees about x, scale 0.0295).
extern BoneMatrix g_CharacterBaseMatrix;
extern uint8_t* g_AnimationBank;
extern uint32_t g_AnimationBankSize;

// Unpacks the bank from the data image into the main arena, builds the base
// matrix and clears the character cache. A missing or damaged bank leaves no
// bank (every rider stands at rest), with a debug message.
void LoadAnimationBank();
void BuildCharacterBaseMatrix();

// Converts the root record at `data` to machine order and marks it, unless
// the marker says it already is (the caller has checked that it fits).
void SwapCharacterModel(uint8_t* data);
// Converts the root record of the skeleton at `data` (size bytes) to machine
// order when it is not yet marked, then checks the bone count, channel
// counts, parents and sizes. False (with a debug message) when anything lies
// outside the data or the fixed tables.
bool CheckSkeleton(uint8_t* data, uint32_t size, Skeleton* out);

// The record of bank animation `anim`; an empty source when there is no bank
// or the entry does not lie inside it.
AnimationSource BankAnimation(uint32_t anim);
// F of a record in frames; 0 for one too short to hold its header.
uint32_t AnimationLength(const AnimationSource& source);
// F of a bank animation (0 when absent).
uint32_t GetAnimationLength(uint32_t anim);

// Fills `out` (kBoneMatrixCount entries) with the pose at `time` (8.8
// frames). rootMatrix null: the root starts from the identity.
void SampleAnimation(const Skeleton& skeleton, const AnimationSource& anim, int32_t time,
                     const BoneMatrix* rootMatrix, BoneMatrix* out);

// The steps, exposed for the tests.
struct KeySpan {
    uint32_t key, next;  // keys to decode (next == key: one key, unblended)
    int32_t fraction;    // 16.16 towards `next`
};
// The first of `count` keys whose running sum of durations exceeds `frame`
// (count when none does); *end receives that sum.
uint32_t FindKeyByDuration(const uint8_t* durations, uint32_t count, uint32_t frame, uint32_t* end);
// Which keys a time falls between; durations null for uniform keys.
KeySpan FindKeySpan(uint32_t frames, uint32_t keys, const uint8_t* durations, int32_t time);
bool DecodeKeyPose(const Skeleton& skeleton, const AnimationSource& anim, uint32_t keyData, uint32_t key,
                   AnimPose* pose);
void BlendPoses(const AnimPose& a, const AnimPose& b, int32_t fraction, AnimPose* out);
void BuildBoneMatrices(const AnimPose& pose, const Skeleton& skeleton, const BoneMatrix* rootMatrix,
                       BoneMatrix* out);
BoneQuat AxisAngleQuat(int32_t angle, int16_t ax, int16_t ay, int16_t az);
BoneQuat QuatMultiply(const BoneQuat& a, const BoneQuat& b);
BoneMatrix QuatToBoneMatrix(const BoneQuat& q);
BoneMatrix MulBoneMatrix(const BoneMatrix& a, const BoneMatrix& b);
void TranslateBoneMatrix(BoneMatrix* m, int32_t x, int32_t y, int32_t z);
BoneMatrix InitBoneMatrix(int32_t x, int32_t y, int32_t z);
// A point through a bone matrix, each row kept as i16.
void TransformBoneVertex(const BoneMatrix& m, const int16_t in[3], int16_t out[3]);
