/*
 * Holds one static record per code and, at boot, writes the codes other threads send; the manager
 * writes its own.
 */
#include "race/game_message.h"

GameMessage g_GameMessages[kGameMessageRecords];

void WriteBootMessageCodes()
{
    static constexpr int32_t kBootCodes[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                             12, 13, 14, 15, 16, 17, 18, 24, 25, 26};
    for (int32_t code : kBootCodes)
        g_GameMessages[code].type = code;
}
