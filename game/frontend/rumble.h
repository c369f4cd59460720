// The controller-pak layer as this platform keeps it: the rumble table the
// race fills, the pak status queries (no pak is ever found) and the pak
// character set of note names.
#pragma once

#include <cstdint>

struct BikeRecord;

struct RumbleState {
    int32_t strength;  // 0 = off; falls by one each pak poll
    int32_t period;
    int32_t threshold;  // three quarters of the strength it was set with
};
inline constexpr int kRumblePorts = 4;
extern RumbleState g_Rumble[kRumblePorts];

// Asks for rumble on the controller of a human player's bike when the level
// is above the port's current strength; nothing for computer-driven bikes.
void RumbleSet(BikeRecord* bike, int32_t level, int32_t period);
// The pak poll, run by the front-end thread on each controller-data message
// the game manager hands it: for each port whose pak is ready, decides
// whether its motor runs (never while halted), lets the strength fall by one
// and starts or stops the motor to match. No pak is ever ready here.
void ControllerPoll(int32_t halted);
// The controller whose pak holds the save, -1 for none: always -1 here.
int32_t GetSavePakStatus();
// One pak character as ASCII; unknown codes give '~'.
char PakCharToAscii(uint8_t code);
// The 16 pak characters of a note name as a 16-bit text with its zero (17
// units); a name with an unknown character before its end reads "OTHER GAME.".
void PakNoteNameToText(const uint8_t* name, uint16_t* text);
