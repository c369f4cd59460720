#include "sound/announcer.h"

// stand-in: the queue comes with the sound layer.
void QueueAnnouncer(int32_t, int32_t)
{
}

void UpdateAnnouncer()
{
}
