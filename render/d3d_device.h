// The Direct3D device and viewport the renderer draws with. The scene render
// installs both from the window object before each frame's lists; while
// g_D3DDevice is null nothing is drawn and no render state changes.
#pragma once

#include "host/d3d.h"

extern IDirect3DDevice2* g_D3DDevice;
// The current viewport; G_SETSCISSOR sets its rectangle.
extern IDirect3DViewport2* g_D3DViewport;
