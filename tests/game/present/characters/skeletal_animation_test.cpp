/*
 * Checks the fixed-point skeletal animation code: how a time in 1/256 frames picks a key pair and
 * blend fraction, how poses blend, and how quaternions, bone matrices and vertex transforms round.
 * A fixture takes the skeleton from the test rider model and installs the test animation bank,
 * then decodes key poses and samples whole animations into bone matrices. The last test writes one
 * big-endian field at a time into fresh copies of the model and expects CheckSkeleton to refuse
 * each copy.
 */
#include "present/characters/skeletal_animation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tools/testdata/character_model.h"
#include "tools/testdata/packed_file.h"

namespace {

// One key lookup: the total frames, the key count, optional per-key durations in frames (empty
// means one frame per key, passed as nullptr), the time in 1/256 frames and the expected key, next
// key and fraction out of 0x10000.
struct SpanCase {
    const char* what;
    uint32_t frames, keys;
    std::vector<uint8_t> durations;
    int32_t time;
    KeySpan want;
};

TEST(SkeletalAnimation, TimesFindTheirKeysAndFractions)
{
    // With durations {2, 1, 3}, key 0 covers frames 0 and 1, key 1 frame 2 and key 2 frames 3 to
    // 5; at time 4 × 256 key 2 is 1 of its 3 frames in, giving 0x10000 / 3 = 0x5555.
    const SpanCase cases[] = {
        {"below 0 samples frame 0", 4, 4, {}, -300, {0, 0, 0}},
        {"on a key", 4, 4, {}, 2 * 256, {2, 2, 0}},
        {"mid-frame", 4, 4, {}, 256 + 64, {1, 2, 0x4000}},
        {"the last frame blends to key 0", 4, 4, {}, 3 * 256 + 128, {3, 0, 0x8000}},
        {"the end is key 0, not one past", 4, 4, {}, 4 * 256, {0, 0, 0}},
        {"past the end is the end", 4, 4, {}, 9999, {0, 0, 0}},
        {"durations: a key's start", 6, 3, {2, 1, 3}, 3 * 256, {2, 2, 0}},
        {"durations: inside a key", 6, 3, {2, 1, 3}, 256, {0, 1, 0x8000}},
        {"durations: the last key blends to key 0", 6, 3, {2, 1, 3}, 4 * 256, {2, 0, 0x5555}},
        {"durations past their sum hold the last key", 8, 3, {2, 1, 3}, 7 * 256, {2, 2, 0}},
        {"a long key does not overflow", 200, 2, {200, 1}, 199 * 256, {0, 1, int32_t(199LL * 65536 / 200)}},
    };
    for (const SpanCase& c : cases) {
        const KeySpan s =
            FindKeySpan(c.frames, c.keys, c.durations.empty() ? nullptr : c.durations.data(), c.time);
        EXPECT_EQ(s.key, c.want.key) << c.what;
        EXPECT_EQ(s.next, c.want.next) << c.what;
        EXPECT_EQ(s.fraction, c.want.fraction) << c.what;
    }
}

// b.q[0] is a.q[0] negated, yet the halfway blend returns a's values, so b is flipped before
// blending; q[2] blends to plain component means, (4096 + 3000) / 2 = 3548 and 2000 / 2 = 1000,
// with no renormalising.
TEST(SkeletalAnimation, QuaternionsOfOppositeSignBlendTheShortWay)
{
    AnimPose a{}, b{}, out{};
    a.bones = b.bones = 3;
    a.q[0] = {1000, 0, 0, 3900};
    b.q[0] = {-1000, 0, 0, -3900};  // the same turn
    a.q[1] = b.q[1] = {0, 0, 0, 4096};
    a.q[2] = {0, 0, 0, 4096};
    b.q[2] = {0, 2000, 0, 3000};
    a.t[1] = -100;
    b.t[1] = 100;
    BlendPoses(a, b, 0x8000, &out);
    EXPECT_EQ(out.q[0].x, 1000);
    EXPECT_EQ(out.q[0].w, 3900);
    EXPECT_EQ(out.q[1].w, 4096);
    EXPECT_EQ(out.q[2].y, 1000);
    EXPECT_EQ(out.q[2].w, 3548);
    EXPECT_EQ(out.t[1], 0);
}

TEST(SkeletalAnimation, FixedPointStepsShiftArithmetically)
{
    // A quarter turn about x takes y to z.
    const BoneQuat q = AxisAngleQuat(1024, 4096, 0, 0);
    EXPECT_EQ(q.x, 2896);
    EXPECT_EQ(q.w, 2896);
    BoneMatrix m = QuatToBoneMatrix(q);
    // The expected 4094 equals twice 2896 × 2896 >> 12, one short of 4096 per product.
    EXPECT_EQ(m.r[2][1], 4094);
    EXPECT_EQ(m.r[1][2], -4094);
    EXPECT_EQ(m.r[0][0], 4096);

    // Negative sums and translations round towards minus infinity.
    BoneMatrix n = InitBoneMatrix(-17, 0, 33);
    n.r[0][0] = -4096;
    const int16_t in[3] = {5, -3, -1};
    int16_t out[3];
    TransformBoneVertex(n, in, out);
    // The translations fit sixteenths here: -17 floors to -2 where truncating would give -1, and
    // 33 gives 2.
    EXPECT_EQ(out[0], -5 - 2);
    EXPECT_EQ(out[1], -3);
    EXPECT_EQ(out[2], -1 + 2);

    // The offset goes through the rotation: with r[0][0] at -4096, +16 in x lowers t[0] by 16.
    TranslateBoneMatrix(&n, 16, 0, -16);
    EXPECT_EQ(n.t[0], -17 - 16);
    EXPECT_EQ(n.t[2], 33 - 16);
    // The second matrix acts inside the first, so its -32 in x passes through n's -4096 and adds
    // 32 to n's translation.
    const BoneMatrix p = MulBoneMatrix(n, InitBoneMatrix(-32, 0, 0));
    EXPECT_EQ(p.r[0][0], -4096);
    EXPECT_EQ(p.t[0], -33 + 32);
}

// The skeleton's offset in the test model is a 24-bit little-endian value at bytes 24 to 26.
class RiderSkeleton : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test rider's skeleton, taken from its model.
        model_ = testdata::BuildCharacterModel(0);
        const uint32_t at = model_[24] | model_[25] << 8 | model_[26] << 16;
        ASSERT_TRUE(CheckSkeleton(model_.data() + at, static_cast<uint32_t>(model_.size()) - at, &skeleton_));
        bank_ = testdata::BuildAnimationBank();
        g_AnimationBank = bank_.data();
        g_AnimationBankSize = static_cast<uint32_t>(bank_.size());
    }
    void TearDown() override { g_AnimationBank = nullptr; }

    std::vector<uint8_t> model_, bank_;
    Skeleton skeleton_;
};

TEST_F(RiderSkeleton, KeysDecodeIntoPosesAndMatrices)
{
    // Six children plus the root give the seven bones decoded below.
    EXPECT_EQ(skeleton_.children, 6u);
    EXPECT_EQ(GetAnimationLength(1), 16u);
    EXPECT_EQ(GetAnimationLength(6), 24u);
    // An index past the bank yields length 0, not an error.
    EXPECT_EQ(GetAnimationLength(500), 0u);

    const AnimationSource jump = BankAnimation(2);
    AnimPose pose;
    // Decoding fails unless the skeleton's channels match the record.
    ASSERT_TRUE(DecodeKeyPose(skeleton_, jump, 24, 4, &pose));
    EXPECT_EQ(pose.bones, 7);
    EXPECT_EQ(pose.q[0].w, 4096);  // the root has no rotation channel
    EXPECT_NE(pose.q[5].w, 4096);  // the legs are tucked
    EXPECT_EQ(pose.t[1], 40 * 64);

    BoneMatrix bones[kBoneMatrixCount];
    SampleAnimation(skeleton_, BankAnimation(0), 0, nullptr, bones);
    // A limb at rest keeps its parent's matrix; the root is always built.
    EXPECT_EQ(0, std::memcmp(&bones[5], &bones[0], sizeof(BoneMatrix)));
    EXPECT_EQ(bones[0].r[0][0], 4096);

    // A record cut short poses the skeleton at rest.
    AnimationSource cut = BankAnimation(1);
    // A record too short for its keys leaves every bone at the identity, checked through r[1][1].
    cut.size = 40;
    SampleAnimation(skeleton_, cut, 256, nullptr, bones);
    for (int k = 0; k <= 6; ++k)
        EXPECT_EQ(bones[k].r[1][1], 4096) << k;
}

// Each case writes a 16-bit big-endian value at an offset from the skeleton's start; the field
// each one breaks is named in the case.
TEST_F(RiderSkeleton, BadSkeletonsAreRefused)
{
    const uint32_t at = model_[24] | model_[25] << 8 | model_[26] << 16;
    struct Case {
        const char* what;
        uint32_t offset;
        uint16_t value;  // big-endian at the offset
    };
    const Case cases[] = {
        {"34 child bones", 4, 34},
        {"8 root channels", 8, 0x0800},
        {"5 bone channels", 80 + 2, 5},
        {"a parent after its child", 80, 3},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps exactly one field wrong.
        std::vector<uint8_t> copy = testdata::BuildCharacterModel(0);
        copy[at + c.offset] = static_cast<uint8_t>(c.value >> 8);
        copy[at + c.offset + 1] = static_cast<uint8_t>(c.value);
        Skeleton s;
        EXPECT_FALSE(CheckSkeleton(copy.data() + at, static_cast<uint32_t>(copy.size()) - at, &s)) << c.what;
    }
    Skeleton s;
    // The unmodified skeleton is refused once the length given stops short of its bone records.
    EXPECT_FALSE(CheckSkeleton(model_.data() + at, 80 * 6, &s)) << "bones past the data";
}

}  // namespace
