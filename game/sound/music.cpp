/*
 * Steps the music's fade machine once per call and turns its fade level, volume and duck factor
 * into a CD volume request. RequestMusic only records the tune and, unless the machine is idle or
 * stopped, starts a fade-out. Step then stops the CD at silence and goes through Stopped to Idle,
 * and Idle starts the recorded tune. The CD volume is worked out again only when a change is
 * flagged or the duck factor has moved.
 */
#include "sound/music.h"

#include <algorithm>

#include "console/debug_print.h"
#include "sound/cd_audio.h"
#include "sound/music_internal.h"

int32_t g_MusicVolumeScale = 256;
MusicMachine g_Music = {
    .state = kMusicIdle,
    .requestedTune = -1,
    .volume = 0x10000,
    .level = 0,
    .fadeOutStep = 0x10000,
    .fadeInStep = 0x10000,
    .changed = 0,
    .appliedScale = 256,
};

namespace {

constexpr int32_t kFull = 0x10000;
constexpr int32_t kCdVolumeMax = 32767;

int32_t FadeStep(int32_t steps)
{
    // For example, 16 steps gives 4096 per pass, so the level goes from 0 to full in 16 passes; 0
    // is raised to 1, one pass.
    return kFull / std::clamp(steps, 1, kFull);
}

void Step()
{
    MusicMachine& m = g_Music;
    switch (m.state) {
    case kMusicIdle:
        if (m.requestedTune < 0)
            break;
        DebugPrintf(" Requested to start CD music #%d\n", static_cast<int>(m.requestedTune));
        // The requested tune stays set: only RequestMusic enters the fade-out
        // that would otherwise start it again.
        CdTrackRequest = m.requestedTune + 1;
        g_MusicVolumeScale = m.appliedScale = 256;
        m.level = 0;
        m.state = kMusicFadingIn;
        m.changed = 1;
        break;
    case kMusicFadingIn:
        m.level += m.fadeInStep;
        if (m.level >= kFull) {
            m.level = kFull;
            m.state = kMusicPlaying;
        }
        m.changed = 1;
        break;
    case kMusicFadingOut:
        m.level -= m.fadeOutStep;
        if (m.level < 1) {
            CdTrackRequest = -1;
            m.state = kMusicStopped;
            m.level = 0;
        }
        m.changed = 1;
        break;
    case kMusicStopped:
        m.state = kMusicIdle;
        break;
    default:
        break;
    }
}

}  // namespace

void RequestMusic(int32_t tune)
{
    g_Music.requestedTune = tune;
    if (g_Music.state != kMusicIdle && g_Music.state != kMusicStopped)
        g_Music.state = kMusicFadingOut;
}

void StopMusic()
{
    RequestMusic(-1);
}

void SetMusicVolume(int32_t level)
{
    g_Music.volume = level;
    g_Music.changed = 1;
}

void SetMusicFadeRates(int32_t fadeOutSteps, int32_t fadeInSteps)
{
    g_Music.fadeOutStep = FadeStep(fadeOutSteps);
    g_Music.fadeInStep = FadeStep(fadeInSteps);
}

void RunMusicStateMachine()
{
    Step();
    MusicMachine& m = g_Music;
    // For example, full volume, level and scale give 0.75 * 32767 = 24575.
    if (!m.changed && g_MusicVolumeScale == m.appliedScale)
        return;
    // Three quarters of the CD's range at full volume, level and scale.
    double v = static_cast<double>(m.volume) * 0.75 * m.level * g_MusicVolumeScale * kCdVolumeMax / 65536.0 /
               65536.0 / 256.0;
    g_CdVolumeRequest = static_cast<int32_t>(std::clamp(v, 0.0, static_cast<double>(kCdVolumeMax)));
    m.appliedScale = g_MusicVolumeScale;
    m.changed = 0;
}

void UpdateMusic()
{
    RunMusicStateMachine();
}
