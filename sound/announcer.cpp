#include "sound/announcer.h"

// The queue comes with the sound layer.
void QueueAnnouncer(int32_t, int32_t)
{
}

void UpdateAnnouncer()
{
}

void ResetAnnouncer()
{
}
