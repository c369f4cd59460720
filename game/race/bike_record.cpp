/*
 * Holds every race bike record, with zero-initialised counts of bikes and human players in use.
 */
#include "race/bike_record.h"

BikeRecord g_Bikes[kMaxBikes];
int32_t g_NumBikes = 0;
int32_t g_NumPlayers = 0;
