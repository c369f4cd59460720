/*
 * The rumble table is filled by RumbleSet for human-driven bikes and drained by ControllerPoll,
 * which lowers each ready port's strength by one per poll and starts or stops that port's motor to
 * match. A request replaces a port's rumble only when it is stronger than what is left. The file
 * also turns pak character codes into ASCII and note names into 16-bit text.
 */
#include "frontend/rumble.h"

#include "common/random64.h"
#include "console/os/os_services.h"
#include "frontend/game_data.h"
#include "frontend/menu_state.h"
#include "race/bike_record.h"

RumbleState g_Rumble[kRumblePorts];

namespace {

constexpr int kNoteNameLength = 16;
constexpr char kPunctuation[] = "!\"#'*+,-./:=?@";  // codes 52..65
constexpr int kMotorStopTries = 3;

OSPfs g_motorPaks[kRumblePorts];

}  // namespace

void RumbleSet(BikeRecord* bike, int32_t level, int32_t period)
{
    if (!bike || bike->playerIndex < 0 || bike->playerIndex >= g_NumPlayers || bike->computerDriven ||
        bike->raceState == kRaceStateComputer)
        return;
    const ProfileRecord* profile = g_RacerProfiles[bike->playerIndex];
    if (!profile)
        return;
    const int32_t port = profile->controllerPort;
    if (port < 0 || port >= kRumblePorts || level <= g_Rumble[port].strength)
        return;
    // Threshold is three quarters of the level, rounded down: level 8 gives threshold 6.
    g_Rumble[port] = {level, period, level * 3 / 4};
}

void ControllerPoll(int32_t halted)
{
    for (int port = 0; port < kRumblePorts; ++port) {
        if (g_PakReady[port] != kPakStateReady)
            continue;
        RumbleState& rumble = g_Rumble[port];
        bool on = false;
        if (rumble.strength > 0) {
            // With no period and level 8, threshold 6: strengths 8, 7 and 6 always run, 5 runs on
            // 1 in 1 polls, 4 on 1 in 2, 3 on 1 in 3, so the buzz thins as it fades.
            if (rumble.period >= 1)
                on = Random64() % static_cast<uint32_t>(rumble.period) == 0;
            else if (rumble.strength < rumble.threshold)
                on = Random64() % static_cast<uint32_t>(rumble.threshold - rumble.strength) == 0;
            else
                on = true;
            --rumble.strength;
        }
        on = on && !halted;
        if (on) {
            OSMotorStart(&g_motorPaks[port]);
            continue;
        }
        // Stopping is retried up to three times until OSMotorStop returns 0.
        for (int tries = 0; tries < kMotorStopTries && OSMotorStop(&g_motorPaks[port]) != 0; ++tries) {
        }
    }
}

int32_t GetSavePakStatus()
{
    return -1;
}

char PakCharToAscii(uint8_t code)
{
    if (code == 0)
        return 0;
    if (code == 15)
        return ' ';
    if (code >= 16 && code <= 25)
        return static_cast<char>('0' + code - 16);
    if (code >= 26 && code <= 51)
        return static_cast<char>('A' + code - 26);
    if (code >= 52 && code <= 65)
        return kPunctuation[code - 52];
    return '~';
}

void PakNoteNameToText(const uint8_t* name, uint16_t* text)
{
    bool unknown = false;
    int n = 0;
    for (; n < kNoteNameLength && name[n]; ++n) {
        const char c = PakCharToAscii(name[n]);
        unknown = unknown || c == '~';
        text[n] = static_cast<uint8_t>(c);
    }
    // Zeros fill through index 16, so text must hold 17 units.
    for (int i = n; i <= kNoteNameLength; ++i)
        text[i] = 0;
    if (!unknown)
        return;
    // A single unknown character replaces the whole name.
    const char other[] = "OTHER GAME.";
    for (int i = 0; i <= kNoteNameLength; ++i)
        text[i] = i < static_cast<int>(sizeof(other)) - 1 ? static_cast<uint8_t>(other[i]) : 0;
}
