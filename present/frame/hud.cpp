#include "present/frame/hud.h"

// The HUD comes with the frame renderer.
void InitHudPalettes()
{
}
