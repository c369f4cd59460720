// Sounds at a point heard from the views: fall-off, Doppler, pan, deafness,
// the listener rules and the looping keep-alive.
#include <gtest/gtest.h>

#include "common/vector_math.h"
#include "data/view_layouts.h"
#include "race/bike_record.h"
#include "race/cameras.h"
#include "sound/pc_sound.h"
#include "sound/positional_sounds.h"
#include "sound/sound_calls.h"
#include "tests/game/sound/sound_layer_fixture.h"

namespace {

// One view with its target at the origin, looking along +z from 100 behind;
// its right (look x up) is -x.
class Positional : public SoundLayerTest {
protected:
    void SetUp() override
    {
        SoundLayerTest::SetUp();
        g_NumViews = 1;
        g_NumPlayers = 1;
        g_NumBikes = 1;
        g_ScreenLayout = kLayoutOneViewWithInset;
        SetView(0, 0.0f);
    }

    static void SetView(int v, float x)
    {
        ViewCamera& c = g_ViewCameras[v];
        c = ViewCamera{};
        Set3(c.eye, x, 0, -100);
        Set3(c.target, x, 0, 0);
        Set3(c.up, 0, 1, 0);
    }

    struct Result {
        bool audible;
        float pitch;
        int32_t volume, pan, extra;
    };

    static Result At(float x, float y, float z, float vz = 0.0f, float pitch = 1.0f,
                     const ViewCamera* listener = nullptr)
    {
        Result r{false, pitch, 0x10000, 64, 0};
        r.audible = ComputeSound3D(x, y, z, 0, 0, vz, &r.pitch, &r.volume, &r.pan, &r.extra, listener);
        return r;
    }
};

TEST_F(Positional, VolumeFallsToNothingAtTheEdgeOfHearing)
{
    Result half = At(0, 0, 14336);
    EXPECT_TRUE(half.audible);
    EXPECT_EQ(half.volume, 0x8000);
    EXPECT_EQ(half.pan, 64);
    Result edge = At(0, 0, 28671);
    EXPECT_FALSE(edge.audible);
    EXPECT_EQ(edge.volume, 0);
    EXPECT_FALSE(At(0, 0, 50000).audible);
    EXPECT_TRUE(At(0, 0, 28670).audible);
    EXPECT_EQ(PlaySound3D(0, 0, 30000, 0, 0, 0, 8, nullptr), 0u);  // not started
}

TEST_F(Positional, DopplerAndPitchAreClamped)
{
    struct Case {
        float vz, pitch, want;
    };
    const Case cases[] = {
        {-192, 1.0f, 1.5f},  // closing at 192 a tick: the upper clamp
        {-96, 1.0f, 1.25f},  {192, 1.0f, 0.5f},  {400, 1.0f, 0.5f},
        {-1000, 1.0f, 1.5f}, {-192, 1.8f, 2.0f},  // the pitch itself stays within 0.1..2.0
        {192, 0.15f, 0.1f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(At(0, 0, 1000, c.vz, c.pitch).pitch, c.want) << c.vz << " " << c.pitch;
}

TEST_F(Positional, PanFollowsTheDirectionAndTheViewsPlaceOnScreen)
{
    EXPECT_EQ(At(-1000, 0, 0).pan, 127);  // straight to the right: 128, clamped
    EXPECT_EQ(At(1000, 0, 0).pan, 0);
    EXPECT_EQ(At(-1000, 0, 1000).pan, 109);  // 64 + 64 / sqrt(2), truncated
    // Two views side by side: the nearer one hears it, from its side of the screen.
    g_NumViews = 2;
    g_ScreenLayout = kLayoutSideBySideHalves;
    SetView(1, 5000.0f);
    g_ViewCameras[1].blend = 90;
    Result r = At(5000, 0, 1000);
    EXPECT_EQ(r.pan, 64 + 24);
    EXPECT_EQ(r.extra, 30);
}

TEST_F(Positional, OwnBikeFromItsOwnCameraAndDeafness)
{
    BikeRecord& bike = g_Bikes[0];
    bike = BikeRecord{};
    ViewCamera& view = g_ViewCameras[0];
    view.followedBike = &bike;
    bike.camera = &view;
    Set3(bike.position, 0, 0, 0);  // where the view's reference is
    bike.motion[2] = 300.0f;
    g_NumViews = 2;
    g_ScreenLayout = kLayoutStackedHalves;
    float pitch = 1.3f;
    int32_t volume = 0x10000, pan = 64, extra = 0;
    ASSERT_TRUE(ComputeBikeSound3D(&bike, &pitch, &volume, &pan, &extra));
    EXPECT_FLOAT_EQ(pitch, 1.3f);
    EXPECT_EQ(volume, 0x10000);
    EXPECT_EQ(pan, 52);  // only the view's offset

    bike.soundBarrier = 1.0f;
    Result deaf = At(0, 0, 1000);
    EXPECT_TRUE(deaf.audible);  // still started, at no volume
    EXPECT_EQ(deaf.volume, 0);
}

TEST_F(Positional, AListenerThatIsNoViewOnScreenHearsNothing)
{
    ViewCamera stray{};
    Set3(stray.up, 0, 1, 0);
    EXPECT_FALSE(At(0, 0, 10, 0, 1.0f, &stray).audible);
    EXPECT_FALSE(At(0, 0, 10, 0, 1.0f, &g_ViewCameras[2]).audible);  // beyond g_NumViews
    EXPECT_TRUE(At(0, 0, 10, 0, 1.0f, &g_ViewCameras[0]).audible);
}

TEST_F(Positional, NearestListenerUsesTheHearingRange)
{
    g_ViewCameras[0].blend = 60;
    BikeRecord& bike = g_Bikes[0];
    bike = BikeRecord{};
    bike.soundBarrier = 0.5f;
    g_ViewCameras[0].followedBike = &bike;
    struct Case {
        float z;
        bool found;
    };
    for (Case c :
         {Case{5000, true}, Case{20000, true}, Case{28671, true}, Case{28672, false}, Case{1e7f, false}}) {
        int32_t volume = 0x10000, extra = -1;
        EXPECT_EQ(FindNearestListener(0, 0, c.z, &volume, &extra), c.found) << c.z;
        if (c.found) {
            EXPECT_EQ(volume, 0x8000);  // deafness, but no fall-off
            EXPECT_EQ(extra, 20);
        }
    }
}

TEST_F(Positional, LoopsStartChangeRestartAndStop)
{
    Start();
    const float near[3] = {0, 0, 1000}, far[3] = {0, 0, 40000}, still[3] = {0, 0, 0};
    uint32_t id = 0;
    UpdateLoopSound3D(near, still, 17, 1.0f, 0x10000, &id);
    ASSERT_NE(id, 0u);
    Pass();
    uint32_t first = id;
    UpdateLoopSound3D(near, still, 17, 1.0f, 0x10000, &id);
    EXPECT_EQ(id, first);
    EXPECT_EQ(g_SoundQueue[0].op, kSoundOpChange);
    Pass();
    PCSoundStopAll();  // as when its voice is taken
    Pass();
    UpdateLoopSound3D(near, still, 17, 1.0f, 0x10000, &id);
    EXPECT_NE(id, first);
    Pass();
    EXPECT_EQ(SoundIsPlaying(id), id);
    uint32_t second = id;
    UpdateLoopSound3D(far, still, 17, 1.0f, 0x10000, &id);
    EXPECT_EQ(id, 0u);
    Pass();
    EXPECT_EQ(SoundIsPlaying(second), 0u);

    const float closing[3] = {0, 0, -192};
    UpdateLoopSound3DSmoothed(near, closing, 17, 1.0f, 0x10000, &id);
    EXPECT_FLOAT_EQ(g_SoundQueue[0].pitch, 1.125f);  // a quarter of 1.5, three quarters of 1.0
}

}  // namespace
