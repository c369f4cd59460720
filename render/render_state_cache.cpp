// The render-state cache: every state change of the interpreter goes through
// here so that a value the device already holds costs no device call.
//
// The cache is primed from the device on the first set while a device exists
// and is never invalidated: after a device change it still holds the values
// sent to the old device.
#include "console/debug_print.h"
#include "render/d3d_device.h"
#include "render/display_list_internal.h"

namespace {

constexpr uint32_t kCachedStates = 50;

uint32_t s_states[kCachedStates];
bool s_primed;

void Prime()
{
    for (uint32_t state = 1; state <= 48; ++state) {
        DWORD value = 0;
        g_D3DDevice->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value);
        s_states[state] = value;
    }
    s_primed = true;
}

}  // namespace

void SetRenderStateChecked(uint32_t state, uint32_t value)
{
    if (state >= kCachedStates) {
        DebugPrintf(" ILLEGAL RENDER STATE !!!!!!!!!!!!\n");
        return;
    }
    if (!s_primed) {
        if (!g_D3DDevice)
            return;
        Prime();
    }
    if (value == s_states[state] || !g_D3DDevice)
        return;
    g_D3DDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
    s_states[state] = value;
    ++g_DisplayListStats.renderStateChanges;
}

void GetRenderStateChecked(uint32_t state, uint32_t* value)
{
    if (state >= kCachedStates) {
        DebugPrintf(" ILLEGAL RENDER STATE !!!!!!!!!!!!\n");
        return;
    }
    *value = s_states[state];
}

void ForgetRenderStateCache()
{
    for (uint32_t& value : s_states)
        value = 0;
    s_primed = false;
}
