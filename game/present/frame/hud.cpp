#include "present/frame/hud.h"

// stand-in: the HUD comes with the frame renderer.
void InitHudPalettes()
{
}
