#include "world/scenes/track_anims.h"

TrackAnimObject* g_TrackAnimList = nullptr;

// stand-in: the animated objects come with the scene player.
void TrackAnimsUpdate()
{
}

void TrackAnimsCreate(int32_t)
{
}
