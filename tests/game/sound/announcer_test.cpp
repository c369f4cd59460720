// The announcer ring: what is queued, dropped and panned, and lines playing
// one after another.
#include <gtest/gtest.h>

#include "data/view_layouts.h"
#include "host/sample_library.h"
#include "race/bike_record.h"
#include "sound/announcer.h"
#include "sound/announcer_internal.h"
#include "sound/pc_sound.h"
#include "sound/sound_calls.h"
#include "tests/game/sound/sound_layer_fixture.h"

namespace {

class Announcer : public SoundLayerTest {
protected:
    void SetUp() override
    {
        SoundLayerTest::SetUp();
        g_NumPlayers = 2;
        g_NumBikes = 4;
        g_ScreenLayout = kLayoutStackedHalves;
        SetSpeechVolume(0x10000);
        ResetAnnouncer();
    }

    static int Waiting()
    {
        return (g_Announcer.write - g_Announcer.read + kAnnouncerSlots) % kAnnouncerSlots;
    }
};

TEST_F(Announcer, SevenLinesWaitAndTheEighthIsDropped)
{
    for (int i = 0; i < 8; ++i)
        QueueAnnouncer(106 + i, -1);
    EXPECT_EQ(Waiting(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(g_Announcer.wav[(g_Announcer.read + i) % kAnnouncerSlots], static_cast<uint32_t>(106 + i));
    ResetAnnouncer();
    EXPECT_EQ(Waiting(), 0);
}

TEST_F(Announcer, LinesArePannedTowardsTheirPlayersView)
{
    struct Case {
        int32_t layout, player, pan;
    };
    const Case cases[] = {
        {kLayoutStackedHalves, 1, 82},    {kLayoutStackedHalves, 0, 46},
        {kLayoutStackedHalves, -1, 64},   {kLayoutSideBySideHalves, 1, 100},
        {kLayoutOneViewWithInset, 0, 64}, {99, 1, 64},  // a layout outside the table pans to the centre
    };
    for (const Case& c : cases) {
        ResetAnnouncer();
        g_ScreenLayout = c.layout;
        QueueAnnouncer(110, c.player);
        ASSERT_EQ(Waiting(), 1) << c.layout << " " << c.player;
        EXPECT_EQ(g_Announcer.pan[0], c.pan) << c.layout << " " << c.player;
    }
}

TEST_F(Announcer, LinesNobodyShouldHearAreDropped)
{
    g_Bikes[1].raceState = kRaceStateHuman;
    g_Bikes[1].computerDriven = 1;  // driven by the computer after the finish
    QueueAnnouncer(110, 1);
    QueueAnnouncer(110, 2);    // not a human player
    QueueAnnouncer(110, 400);  // not a player at all
    g_NumPlayers = 100;
    QueueAnnouncer(110, 400);
    g_NumPlayers = 2;
    SetSpeechVolume(0);
    QueueAnnouncer(110, 0);
    EXPECT_EQ(Waiting(), 0);
}

TEST_F(Announcer, EachLineWaitsForTheOneBeforeIt)
{
    Start(testdata::BuildDataSet());  // lines of 240 ms
    QueueAnnouncer(106, -1);
    QueueAnnouncer(kWavCount + 5, -1);  // refused by the sound calls: skipped on the next tick
    QueueAnnouncer(107, 0);
    SetSpeechVolume(0);  // lines already queued still play
    UpdateAnnouncer();
    uint32_t first = g_Announcer.current;
    ASSERT_NE(first, 0u);
    int ticks = 0;
    while (Waiting() > 1 && ticks < 100) {
        Pass();
        UpdateAnnouncer();
        ++ticks;
    }
    // 240 ms is 16 passes of 15 ms: the first line has ended and the refused
    // one took its place without a sound.
    EXPECT_EQ(ticks, 16);
    EXPECT_EQ(g_Announcer.current, 0u);
    EXPECT_EQ(SoundIsPlaying(first), 0u);
    Pass();
    UpdateAnnouncer();
    EXPECT_EQ(Waiting(), 0);
    Pass();
    EXPECT_EQ(g_Voices.id[0], g_Announcer.current);
    EXPECT_EQ(host::SampleSettingsOf(g_Voices.handle[0]).pan, 46);
}

}  // namespace
