#include "frontend/rumble.h"

#include "frontend/game_data.h"
#include "race/race.h"

RumbleState g_Rumble[kRumblePorts];

namespace {

constexpr int kNoteNameLength = 16;
constexpr char kPunctuation[] = "!\"#'*+,-./:=?@";  // codes 52..65

}  // namespace

void RumbleSet(BikeRecord* bike, int32_t level, int32_t period)
{
    if (!bike || bike->playerIndex < 0 || bike->playerIndex >= g_NumPlayers || bike->finished ||
        bike->raceState == kRaceStateComputer)
        return;
    const ProfileRecord* profile = g_RacerProfiles[bike->playerIndex];
    if (!profile)
        return;
    const int32_t port = profile->controllerPort;
    if (port < 0 || port >= kRumblePorts || level <= g_Rumble[port].strength)
        return;
    g_Rumble[port] = {level, period, level * 3 / 4};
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
    for (int i = n; i <= kNoteNameLength; ++i)
        text[i] = 0;
    if (!unknown)
        return;
    const char other[] = "OTHER GAME.";
    for (int i = 0; i <= kNoteNameLength; ++i)
        text[i] = i < static_cast<int>(sizeof(other)) - 1 ? static_cast<uint8_t>(other[i]) : 0;
}
