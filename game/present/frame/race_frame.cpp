#include "present/frame/race_frame.h"

// stand-in: the views, objects and HUD come with the race frame renderer; until then a
// race frame holds only the frame's own commands.
void RenderGameFrame()
{
}
