// The announcer: numbered voice lines (sound ids 106 to 139) queued by the
// race and the weapons, played one after another so that they never talk
// over each other, each panned towards the view of the player it concerns.
#pragma once

#include <cstdint>

// Empties the queue and forgets the line being spoken; at race set-up.
void ResetAnnouncer();
// Queues a line about a human player (negative: about nobody in
// particular). Dropped with speech off, for a computer-driven player, or
// when seven lines already wait.
void QueueAnnouncer(int32_t wav, int32_t player);
// Once per logic tick: starts the oldest waiting line once the one before
// it has ended.
void UpdateAnnouncer();
