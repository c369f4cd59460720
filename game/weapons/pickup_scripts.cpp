/*
 * Tables of pickup scripts. Each script is a run of entries ended by R or E, or by J followed by a
 * number. g_PickupScripts gathers 75 of them by index: kAll at 0, the 50 kSingle rows at 1 to 50,
 * and k51 to k74 at 51 to 74. The cheat script stands outside that table.
 */
#include "weapons/pickups.h"

namespace {

constexpr uint16_t R = kScriptRepeat;
constexpr uint16_t E = kScriptEnd;
constexpr uint16_t J = kScriptJump;

// kAll holds 20 entries before its R.
constexpr uint16_t kAll[] = {3, 6, 11, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, R};
// One entry and its ending, for the single-weapon scripts.
constexpr uint16_t kSingle[][2] = {
    {0, R},  {1, R},  {2, R},  {3, R},  {4, R},  {5, R},  {6, R},  {7, R},  {8, R},  {9, R},
    {10, R}, {11, R}, {12, R}, {13, R}, {15, R}, {18, R}, {20, R}, {23, R}, {24, R}, {25, R},
    {22, R}, {0, E},  {1, E},  {2, E},  {3, E},  {4, E},  {5, E},  {6, E},  {7, E},  {8, E},
    {9, E},  {10, E}, {11, E}, {12, E}, {13, E}, {15, E}, {18, E}, {20, E}, {23, E}, {24, E},
    {25, E}, {22, E}, {14, R}, {19, R}, {21, R}, {27, R}, {28, R}, {30, R}, {26, R}, {29, R},
};
// Each kNN name matches its index in g_PickupScripts.
constexpr uint16_t k51[] = {0, 12, 4, R};
constexpr uint16_t k52[] = {4, 14, R};
constexpr uint16_t k53[] = {14, 19, R};
constexpr uint16_t k54[] = {5, 13, 1, R};
constexpr uint16_t k55[] = {0, 1, 2, 3, R};
constexpr uint16_t k56[] = {27, 13, 22, R};
constexpr uint16_t k57[] = {6, 9, R};
constexpr uint16_t k58[] = {7, 8, 9, R};
constexpr uint16_t k59[] = {3, 6, 10, R};
constexpr uint16_t k60[] = {30, 13, R};
constexpr uint16_t k61[] = {3, 20, R};
constexpr uint16_t k62[] = {4, 5, 6, R};
constexpr uint16_t k63[] = {20, 29, R};
constexpr uint16_t k64[] = {27, 13, 20, 6, R};
constexpr uint16_t k65[] = {29, 25, R};
constexpr uint16_t k66[] = {18, 24, R};
constexpr uint16_t k67[] = {19, 8, R};
constexpr uint16_t k68[] = {27, 12, R};
// The 70 after J is the table index of k70, so this holds only while the table's order is kept.
constexpr uint16_t k69[] = {23, J, 70};
constexpr uint16_t k70[] = {17, R};
constexpr uint16_t k71[] = {20, 22, R};
constexpr uint16_t k72[] = {28, E};
constexpr uint16_t k73[] = {21, E};
constexpr uint16_t k74[] = {25, 24, R};

}  // namespace

// Separate from g_PickupScripts, so it has no table index.
const uint16_t g_CheatPickupScript[] = {9, 4, 10, 5, 11, 6, R};

// Order fixes the indices. Moving an entry renumbers every entry after it, including the J target
// in k69. kPickupScripts must be at least 75 to hold these initialisers.
const uint16_t* const g_PickupScripts[kPickupScripts] = {
    kAll,        kSingle[0],  kSingle[1],  kSingle[2],  kSingle[3],  kSingle[4],  kSingle[5],  kSingle[6],
    kSingle[7],  kSingle[8],  kSingle[9],  kSingle[10], kSingle[11], kSingle[12], kSingle[13], kSingle[14],
    kSingle[15], kSingle[16], kSingle[17], kSingle[18], kSingle[19], kSingle[20], kSingle[21], kSingle[22],
    kSingle[23], kSingle[24], kSingle[25], kSingle[26], kSingle[27], kSingle[28], kSingle[29], kSingle[30],
    kSingle[31], kSingle[32], kSingle[33], kSingle[34], kSingle[35], kSingle[36], kSingle[37], kSingle[38],
    kSingle[39], kSingle[40], kSingle[41], kSingle[42], kSingle[43], kSingle[44], kSingle[45], kSingle[46],
    kSingle[47], kSingle[48], kSingle[49], k51,         k52,         k53,         k54,         k55,
    k56,         k57,         k58,         k59,         k60,         k61,         k62,         k63,
    k64,         k65,         k66,         k67,         k68,         k69,         k70,         k71,
    k72,         k73,         k74,
};
