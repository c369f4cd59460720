// The CD device over a folder of track files: what it reports, what it
// plays into the mix, and how it treats files it cannot play.
#include "host/cd_tracks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "host/millisecond_clock.h"
#include "host/multimedia.h"
#include "host/sample_library.h"
#include "tests/host/captured_sound.h"
#include "tools/testdata/music_tracks.h"

namespace {

TEST(CdTracks, TrackNumbersComeFromTheFileName)
{
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {{"track01.flac", 1},
                          {"track17.ogg", 17},
                          {"track99.x", 99},
                          {"track00.wav", 0},
                          {"track1.flac", 0},
                          {"track01", 0},
                          {"track01.", 0},
                          {"Track01.flac", 0},
                          {"tracks01.ogg", 0},
                          {"track0a.ogg", 0},
                          {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(host::TrackNumberOfName(c.name), c.number) << c.name;
}

// A data directory whose music folder holds the given tracks of the data
// set (numbers as in the set), plus any other files.
class Disc : public testing::Test {
protected:
    void Make(std::initializer_list<int> tracks, std::map<std::string, std::string> others = {})
    {
        dir_ = std::filesystem::path(testing::TempDir()) / ("quarnel-disc-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_ / "music");
        for (const auto& [name, bytes] : testdata::MusicTrackFiles()) {
            for (int track : tracks)
                if (host::TrackNumberOfName(name) == track)
                    Write(name, std::string(bytes.begin(), bytes.end()));
        }
        for (const auto& [name, bytes] : others)
            Write(name, bytes);
        setenv("QUARNEL_DATA", dir_.c_str(), 1);
    }
    // The device lives in the host layer, as long as the process: a case
    // that opened it closes it (a closed one only says so).
    void TearDown() override
    {
        MCI_GENERIC_PARMS close{};
        Send(MCI_CLOSE, 0, &close);
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir_ / "music" / name, std::ios::binary) << bytes;
    }

    static MCIERROR Send(UINT command, uintptr_t flags, void* params)
    {
        return mciSendCommandA(device_, command, flags, reinterpret_cast<uintptr_t>(params));
    }
    static MCIERROR Open()
    {
        MCI_OPEN_PARMSA open{};
        open.deviceType = "cdaudio";
        MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<uintptr_t>(&open));
        if (error == 0)
            device_ = open.deviceId;
        return error;
    }
    static MCIERROR Length(DWORD track, uintptr_t* result)
    {
        MCI_STATUS_PARMS status{};
        status.item = MCI_STATUS_LENGTH;
        status.track = track;
        MCIERROR error = Send(MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK | MCI_WAIT, &status);
        *result = status.result;
        return error;
    }
    static MCIERROR Play(DWORD from, DWORD to)
    {
        MCI_PLAY_PARMS play{};
        play.from = MciMakeTmsf(from, 0, 0, 0);
        play.to = MciMakeTmsf(to, 0, 0, 0);
        return Send(MCI_PLAY, MCI_FROM | (to ? MCI_TO : 0), &play);
    }

    std::filesystem::path dir_;
    static inline MCIDEVICEID device_ = 0;
};

TEST_F(Disc, AFolderWithoutTracksIsNoDisc)
{
    Make({}, {{"notes.txt", "no music here"}});
    EXPECT_EQ(auxGetNumDevs(), 0u);
    EXPECT_EQ(Open(), kMciErrorNoCd);
    MCI_GENERIC_PARMS stop{};
    EXPECT_EQ(Send(MCI_STOP, MCI_WAIT, &stop), kMciErrorInvalidDevice);
}

// Tracks 1, 2 and 5, a damaged track 3 and no track 4: five tracks, of
// which the damaged and the missing ones cannot play; the damaged file is
// named once however often it is asked for.
TEST_F(Disc, TheDiscIsTheFolderAndItsUnplayableTracksAreRefused)
{
    Make({1, 2, 5}, {{"track03.mp3", std::string(3000, '\x5A')}});
    testing::internal::CaptureStderr();
    ASSERT_EQ(auxGetNumDevs(), 1u);
    AUXCAPSA caps{};
    ASSERT_EQ(auxGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_TRUE(caps.technology & AUXCAPS_CDAUDIO);
    ASSERT_EQ(Open(), 0u);
    EXPECT_EQ(Open(), kMciErrorDeviceOpen);
    MCI_SET_PARMS set{};
    set.timeFormat = MCI_FORMAT_TMSF;
    EXPECT_EQ(Send(MCI_SET, MCI_SET_TIME_FORMAT, &set), 0u);
    MCI_STATUS_PARMS count{};
    count.item = MCI_STATUS_NUMBER_OF_TRACKS;
    ASSERT_EQ(Send(MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &count), 0u);
    EXPECT_EQ(count.result, 5u);

    uintptr_t length = 0;
    ASSERT_EQ(Length(2, &length), 0u);
    EXPECT_EQ(length, static_cast<uintptr_t>(testdata::kMusicTrackSeconds)
                          << 8);  // minutes 0, seconds, frames 0
    EXPECT_EQ(Length(3, &length), kMciErrorOutOfRange);
    EXPECT_EQ(Length(4, &length), kMciErrorOutOfRange);
    EXPECT_EQ(Length(6, &length), kMciErrorOutOfRange);

    EXPECT_EQ(Play(3, 4), kMciErrorUnreadableTrack);
    EXPECT_EQ(Play(4, 5), kMciErrorUnreadableTrack);
    EXPECT_EQ(Play(6, 0), kMciErrorOutOfRange);
    EXPECT_EQ(Play(2, 2), kMciErrorOutOfRange);
    EXPECT_EQ(Play(5, 6), 0u);  // the start of the track after the last is the end of the disc
    EXPECT_TRUE(host::DiscTracksPlaying());
    MCI_GENERIC_PARMS close{};
    EXPECT_EQ(Send(MCI_CLOSE, 0, &close), 0u);
    EXPECT_FALSE(host::DiscTracksPlaying());
    EXPECT_EQ(Play(1, 2), kMciErrorInvalidDevice);
    ASSERT_EQ(Open(), 0u);  // reads the folder again
    std::string log = testing::internal::GetCapturedStderr();
    size_t at = log.find("track03.mp3");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("track03.mp3", at + 1), std::string::npos) << log;
}

// Played into the sample output's capture: track 2 from its start, heard
// at full, then half volume; stopped, silent; a play of tracks 1 to the end
// runs on from track 1 into track 2.
TEST_F(Disc, APlayedTrackIsMixedIntoTheOutputAtItsVolume)
{
    Make({1, 2});
    const std::string wav = dir_.string() + "/capture.wav";
    setenv("QUARNEL_AUDIO", wav.c_str(), 1);
    host::SetClockMode(host::ClockMode::Fixed);
    ASSERT_EQ(AIL_startup(), 1);
    HDIGDRIVER driver = nullptr;
    const WaveOutFormat format = {1, 1, 22050, 44100, 2, 16};
    ASSERT_EQ(AIL_waveOutOpen(&driver, nullptr, 0, &format), 0);
    ASSERT_EQ(auxGetNumDevs(), 1u);
    ASSERT_EQ(Open(), 0u);
    auto runMs = [](int ms) {
        for (DWORD end = timeGetTime() + static_cast<DWORD>(ms); timeGetTime() < end;)
            host::ClockPass();
    };
    const DWORD start = timeGetTime();
    ASSERT_EQ(Play(2, 0), 0u);
    runMs(1000);
    ASSERT_EQ(auxSetVolume(0, 0x7FFF7FFF), MMSYSERR_NOERROR);
    runMs(1000);
    MCI_GENERIC_PARMS stop{};
    ASSERT_EQ(Send(MCI_STOP, MCI_WAIT, &stop), 0u);
    runMs(500);
    ASSERT_EQ(auxSetVolume(0, 0xFFFFFFFF), MMSYSERR_NOERROR);
    const DWORD runOn = timeGetTime();
    ASSERT_EQ(Play(1, 0), 0u);
    runMs(4000);
    AIL_shutdown();
    unsetenv("QUARNEL_AUDIO");

    CapturedSound a = ReadCapture(wav);
    ASSERT_EQ(a.rate, 22050u);
    const double t0 = runOn - start;
    // Notes 2 and 4 of the tune are the track's own note.
    std::vector<float> full = a.Window(520, 980), half = a.Window(1520, 1980);
    EXPECT_EQ(StrongestTrack(full, a.rate), 2);
    EXPECT_EQ(StrongestTrack(half, a.rate), 2);
    EXPECT_GT(Rms(full), 5000.0);
    EXPECT_NEAR(Rms(half) / Rms(full), 0.5, 0.03);
    EXPECT_EQ(Rms(a.Window(2020, t0)), 0.0);
    EXPECT_EQ(StrongestTrack(a.Window(t0 + 20, t0 + 480), a.rate), 1);
    EXPECT_EQ(StrongestTrack(a.Window(t0 + 3020, t0 + 3480), a.rate), 2);
}

}  // namespace
