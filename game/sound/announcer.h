// The announcer queue.
#pragma once

#include <cstdint>

// Queues an announcer line for a player.
void QueueAnnouncer(int32_t wav, int32_t player);
// Plays the oldest queued line once the previous one has ended; every render
// tick.
void UpdateAnnouncer();
