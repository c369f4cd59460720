// The process entry on Linux: it gives the game the command line it would
// have had (the arguments joined by spaces), binds the program's resources
// to the module and runs WinMain in the data directory.
//
// QUARNEL_DATA names the directory the game runs in, where it finds its data
// files and the first-run marker; the files the game writes go to the user's
// data folder (host/user_data_dir.h). Host settings that name files
// (QUARNEL_SCREENSHOT, QUARNEL_INPUT, QUARNEL_CONFIG, QUARNEL_USER_DATA, and
// QUARNEL_AUDIO when it names a capture file) stay relative to the directory
// the program was started in.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "frontend/game_data.h"
#include "frontend/game_modes.h"
#include "host/audio_capture.h"
#include "host/env_setting.h"
#include "host/win32_user.h"
#include "pc/resources.h"
#include "pc/test_human.h"
#include "pc/win_main.h"

namespace {

std::string JoinArguments(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

void MakePathSettingAbsolute(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(value, error);
    if (!error)
        setenv(name, path.c_str(), 1);
}

// mended: a data directory that was missing or not a directory was reported
// as replaced by the current one while files were still looked up in it; the
// program now stops, naming it.
bool EnterDataDirectory()
{
    const char* data = std::getenv("QUARNEL_DATA");
    if (!data || !*data)
        return true;
    std::error_code error;
    std::filesystem::path directory = std::filesystem::absolute(data, error);
    if (!error && !std::filesystem::exists(directory, error)) {
        std::fprintf(stderr, "quarnel: the data directory \"%s\" (QUARNEL_DATA) does not exist\n", data);
        return false;
    }
    if (error || !std::filesystem::is_directory(directory, error) || chdir(directory.c_str()) != 0) {
        std::fprintf(stderr, "quarnel: the data directory \"%s\" (QUARNEL_DATA) is not a directory\n", data);
        return false;
    }
    setenv("QUARNEL_DATA", directory.c_str(), 1);
    return true;
}

constexpr int kTestTracks = 13;  // the tracks a race can be set up on

// The test race of headless runs (QUARNEL_TEST_RACE, laps 1 to 7), or the
// test time trial (QUARNEL_TEST_TRIAL, laps 1 to 7), or the test challenge
// (QUARNEL_TEST_CHALLENGE, laps 1 to 7), or the test cup (QUARNEL_TEST_CUP,
// laps 1 to 7 a round).
bool ReadTestLaps(const char* name, int32_t mode)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return true;
    long laps = 0;
    if (!host::SettingNumber(text, 1, 7, &laps)) {
        std::fprintf(stderr, "quarnel: %s \"%s\" is not a lap count from 1 to 7\n", name, text);
        return false;
    }
    g_TestRaceLaps = static_cast<int32_t>(laps);
    g_TestRaceMode = mode;
    return true;
}

bool IsSet(const char* name)
{
    const char* text = std::getenv(name);
    return text && *text;
}

// QUARNEL_TEST_TRACK shapes the race of the race, time trial or challenge
// hook, QUARNEL_TEST_HUMAN also the cup's rounds; alone, or the track with
// the cup (whose tracks are its own), they would do nothing.
bool TestRaceHookFor(const char* name, bool withCup)
{
    if (!IsSet(name) || IsSet("QUARNEL_TEST_RACE") || IsSet("QUARNEL_TEST_TRIAL") ||
        IsSet("QUARNEL_TEST_CHALLENGE") || (withCup && IsSet("QUARNEL_TEST_CUP")))
        return true;
    std::fprintf(stderr, "quarnel: %s works only with QUARNEL_TEST_RACE, QUARNEL_TEST_TRIAL%s\n", name,
                 withCup ? ", QUARNEL_TEST_CHALLENGE or QUARNEL_TEST_CUP" : " or QUARNEL_TEST_CHALLENGE");
    return false;
}

// The track of the test race (QUARNEL_TEST_TRACK, 1 to 13; the first when
// not set).
bool ReadTestTrack()
{
    const char* text = std::getenv("QUARNEL_TEST_TRACK");
    if (!text || !*text)
        return true;
    long track = 0;
    if (!host::SettingNumber(text, 1, kTestTracks, &track)) {
        std::fprintf(stderr, "quarnel: QUARNEL_TEST_TRACK \"%s\" is not a track from 1 to %d\n", text,
                     kTestTracks);
        return false;
    }
    if (!TestRaceHookFor("QUARNEL_TEST_TRACK", false))
        return false;
    g_TestRaceTrack = static_cast<int32_t>(track - 1);
    return true;
}

// The race hooks each start their own race: two at once would leave one
// silently unused, so they are refused.
bool ReadTestRace()
{
    const char* hooks[] = {"QUARNEL_TEST_RACE", "QUARNEL_TEST_TRIAL", "QUARNEL_TEST_CHALLENGE",
                           "QUARNEL_TEST_CUP"};
    const char* first = nullptr;
    for (const char* hook : hooks) {
        if (!IsSet(hook))
            continue;
        if (first) {
            std::fprintf(stderr, "quarnel: %s and %s are both set; a run takes one race hook\n", first, hook);
            return false;
        }
        first = hook;
    }
    return ReadTestLaps("QUARNEL_TEST_RACE", 0) && ReadTestLaps("QUARNEL_TEST_TRIAL", kGameModeTimeTrial) &&
           ReadTestLaps("QUARNEL_TEST_CHALLENGE", kGameModeChallenge) &&
           ReadTestLaps("QUARNEL_TEST_CUP", kGameModeCupFirst) && ReadTestTrack();
}

// The model of a person riding the test race or the test cup
// (QUARNEL_TEST_HUMAN=R,H,D,B).
bool ReadTestHuman()
{
    const char* text = std::getenv("QUARNEL_TEST_HUMAN");
    if (!text || !*text)
        return true;
    TestHumanSettings settings;
    if (!ParseTestHumanSettings(text, &settings)) {
        std::fprintf(
            stderr,
            "quarnel: QUARNEL_TEST_HUMAN \"%s\" is not R,H,D,B: a reaction of 0 to 1000 ms, a shortest "
            "press of 0 to 1000 ms, a look-ahead of 500 to 10000 and a dead band of 0 to 45 degrees\n",
            text);
        return false;
    }
    if (!TestRaceHookFor("QUARNEL_TEST_HUMAN", true))
        return false;
    EnableTestHuman(settings);
    return true;
}

// The multi-player page in place of the first main menu (QUARNEL_TEST_MULTI).
bool ReadTestMulti()
{
    const char* text = std::getenv("QUARNEL_TEST_MULTI");
    if (!text || !*text)
        return true;
    if (std::strcmp(text, "1") != 0) {
        std::fprintf(stderr, "quarnel: QUARNEL_TEST_MULTI \"%s\" is not 1\n", text);
        return false;
    }
    g_TestMultiPage = 1;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    for (const char* setting : {"QUARNEL_SCREENSHOT", "QUARNEL_INPUT", "QUARNEL_CONFIG", "QUARNEL_USER_DATA"})
        MakePathSettingAbsolute(setting);
    if (host::AudioCapturePath())
        MakePathSettingAbsolute("QUARNEL_AUDIO");
    if (!EnterDataDirectory() || !ReadTestRace() || !ReadTestHuman() || !ReadTestMulti())
        return 1;
    host::SetModuleResources(&ProgramResources());
    std::string commandLine = JoinArguments(argc, argv);
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.c_str(), SW_SHOWDEFAULT);
}
