// Golden frame of a rider character in two poses: the test rider skinned by
// two animations of the test bank, lit, and drawn by the display-list
// interpreter and rasteriser.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/float_matrix.h"
#include "console/os/console_address.h"
#include "present/characters/character_models.h"
#include "present/frame/game_frame.h"
#include "present/lighting/object_lights.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tests/golden/golden_frame.h"
#include "tests/render/gbi_rig.h"
#include "tools/testdata/character_model.h"

namespace {

// Lets a matrix or light block be passed by reference; the returned 32-bit address is what the
// display-list commands carry.
template <typename T> uint32_t InRam(const T& value)
{
    return gbi::InRam(&value);
}

// Each test gets a 320 × 240 rig, a frame task in console RAM, the test rider parsed into
// character slot 0 and the test animation bank; TearDown clears the bank pointer and the slot so
// no later test sees them.
class RiderGoldenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig_ = std::make_unique<gbi::Rig>(320, 240);
        task_ = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "golden frame"));
        AllocMatrixPool();
        const std::vector<uint8_t> model = testdata::BuildCharacterModel(0);
        // The model vector is local to SetUp, so its bytes are copied into console RAM, which
        // stays reserved after SetUp returns.
        auto* base =
            static_cast<uint8_t*>(console::RamReserve(static_cast<uint32_t>(model.size()), 16, "rider"));
        std::memcpy(base, model.data(), model.size());
        ASSERT_TRUE(ParseCharacterModel(base, static_cast<uint32_t>(model.size()), &g_CharacterModels[0]));
        // Kept as a member because g_AnimationBank points into it for the whole test.
        bank_ = testdata::BuildAnimationBank();
        g_AnimationBank = bank_.data();
        g_AnimationBankSize = static_cast<uint32_t>(bank_.size());
        BuildCharacterBaseMatrix();
        ClearCharacterDLCache();
    }
    void TearDown() override
    {
        g_AnimationBank = nullptr;
        g_CharacterModels[0] = CharacterModelSlot{};
    }

    // The camera, a light from above and in front, and the opaque mode.
    void Scene()
    {
        const int16_t viewport[8] = {640, 480, 511, 0, 640, 480, 511, 0};
        AppendGbi(dl::MoveMem(kMoveMemViewport, gbi::InRam(viewport, 8)));
        // Coordinates are in quarter pixels, so this covers the whole 320 × 240 rig.
        AppendGbi(dl::SetScissor(0, 0, 320 * 4, 240 * 4));
        Mtx perspective, look, projection;
        MatPerspective(&perspective, nullptr, 40.0f, 4.0f / 3.0f, 10.0f, 3000.0f, 1.0f);
        MatLookAt(&look, 0, 70, 300, 0, 55, 0, 0, 1, 0);
        // The view is multiplied with the perspective into one matrix, which is loaded as the
        // projection.
        MatCatL(&look, &perspective, &projection);
        AppendGbi(dl::Matrix(InRam(projection), kMtxProjection | kMtxLoad));
        Lights7 lights{};
        // Ambient 100 and the light 200 in each of the three channels, with both colour copies set
        // alike.
        for (int c = 0; c < 3; ++c) {
            lights.ambient.colour[c] = lights.ambient.colourCopy[c] = 100;
            lights.light[0].colour[c] = lights.light[0].colourCopy[c] = 200;
        }
        lights.light[0].direction[0] = 40;
        lights.light[0].direction[1] = 90;
        lights.light[0].direction[2] = 80;
        const uint32_t block = InRam(lights);
        AppendGbi(dl::ClearGeometryMode(0x001F3205));
        AppendGbi(
            dl::SetGeometryMode(kGeomZBuffer | kGeomShade | kGeomSmooth | kGeomCullBack | kGeomLighting));
        AppendGbi(dl::NumLights(1));
        AppendGbi(dl::MoveMem(MoveMemLight(1), block + 8));
        AppendGbi(dl::MoveMem(MoveMemLight(2), block));
        AppendGbi(dl::RenderMode(0xC8103078));
    }

    // A rider on its bike at x, turned by `turn` degrees about the vertical,
    // placed as the bike draw places it.
    void Rider(float x, float turn, uint32_t anim, int32_t time)
    {
        Mtx bike, seat;
        // The bike matrix is loaded; the seat matrix is then sent without kMtxLoad, so the rider
        // is drawn through both.
        MatPosition(&bike, 0, turn, 0, 1, x, 0, 0);
        MatPosition(&seat, 180, 180, 0, 0.2f, 0, -16, 0);
        AppendGbi(dl::Matrix(InRam(bike), kMtxLoad));
        AppendGbi(dl::Matrix(InRam(seat), 0));
        RenderCharacter(0, anim, time, -1);
    }

    golden::Picture Draw()
    {
        // The list is closed before the rig interprets it.
        AppendGbi(dl::End());
        rig_->Run(task_->list);
        // No list may stop early, or the picture would be missing geometry.
        EXPECT_EQ(g_DisplayListStats.stoppedLists, 0u);
        return golden::FromRgb565(320, 240, rig_->Pixels());
    }

    std::unique_ptr<gbi::Rig> rig_;
    FrameTask* task_ = nullptr;
    std::vector<uint8_t> bank_;
};

TEST_F(RiderGoldenTest, ARiderRidingAndJumping)
{
    // Sky colour everywhere and the farthest depth, so the first geometry drawn at each pixel
    // passes the depth test.
    rig_->Fill(gbi::Rgb565(150, 190, 230));
    rig_->FillDepth(1.0f);
    BeginGameFrame(task_);
    Scene();
    Rider(-75, 90, 1, 0);
    // The same model at two poses: animation 1 at its start, and animation 2 halfway into frame 5
    // (5 × 256 + 128).
    Rider(75, 90, 2, 5 * 256 + 128);
    golden::ExpectMatchesReference(Draw(), "rider_two_poses");
}

}  // namespace
