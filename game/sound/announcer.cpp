#include "sound/announcer.h"

#include "race/bike_record.h"
#include "sound/announcer_internal.h"
#include "sound/listeners.h"
#include "sound/sound_calls.h"
#include "sound/view_pan.h"

AnnouncerQueue g_Announcer;

namespace {

int32_t Next(int32_t index)
{
    return (index + 1) % kAnnouncerSlots;
}

}  // namespace

void ResetAnnouncer()
{
    g_Announcer.read = g_Announcer.write = 0;
    g_Announcer.current = 0;
}

void QueueAnnouncer(int32_t wav, int32_t player)
{
    if (g_SpeechVolume < 1 || player >= g_NumPlayers)
        return;
    // mended: a player number beyond the bike table was read unchecked.
    if (player >= kMaxBikes)
        return;
    if (player >= 0 && BikeIsComputerDriven(&g_Bikes[player]))
        return;
    int32_t pan = player >= 0 ? 64 + ViewPanOffsetOf(player) * 3 / 2 : 64;
    AnnouncerQueue& q = g_Announcer;
    // mended: a full ring drops the new line and leaves the waiting ones as they were.
    if (Next(q.write) == q.read)
        return;
    q.wav[q.write] = static_cast<uint32_t>(wav);
    q.pan[q.write] = pan;
    q.write = Next(q.write);
}

void UpdateAnnouncer()
{
    AnnouncerQueue& q = g_Announcer;
    if (q.read == q.write)
        return;
    if (q.current != 0 && SoundIsPlaying(q.current))
        return;
    q.current = SoundPlay(static_cast<int32_t>(q.wav[q.read]), 1.0f, 0x10000, q.pan[q.read], 0);
    q.read = Next(q.read);
}
