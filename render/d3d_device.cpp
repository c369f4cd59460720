/*
 * Defines the device and viewport pointers; both start null.
 */
#include "render/d3d_device.h"

IDirect3DDevice2* g_D3DDevice;
IDirect3DViewport2* g_D3DViewport;
