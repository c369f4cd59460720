#include "frontend/panels.h"

namespace {

const PanelDescriptor* g_OpenPanels[kOpenPanelLimit];

}  // namespace

bool IsPanelOpen(const PanelDescriptor* panel)
{
    for (const PanelDescriptor* open : g_OpenPanels)
        if (panel && open == panel)
            return true;
    return false;
}

bool OpenPanel(const PanelDescriptor* panel)
{
    if (!panel || IsPanelOpen(panel))
        return false;
    for (const PanelDescriptor*& slot : g_OpenPanels) {
        if (!slot) {
            slot = panel;
            if (panel->create)
                panel->create();
            return true;
        }
    }
    return false;
}

void ClosePanel(const PanelDescriptor* panel)
{
    for (const PanelDescriptor*& slot : g_OpenPanels) {
        if (panel && slot == panel) {
            slot = nullptr;
            if (panel->destroy)
                panel->destroy();
        }
    }
}
