/*
 * Static storage starts every record, code included, at zero.
 */
#include "data/game_message.h"

GameMessage g_GameMessages[kGameMessageRecords];
