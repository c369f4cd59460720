#include "world/scenes/track_anims.h"

// The animated objects come with the scene player.
void TrackAnimsUpdate()
{
}
