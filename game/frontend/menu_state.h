// Front-end words that the race presentation reads: the menu screen's state,
// the brightness of on-screen messages and the controller paks.
#pragma once

#include <cstdint>

struct PanelDescriptor;

// The menu screen's state; on-screen messages are refused while it is 3 to 6.
extern int32_t g_MenuState;
// 0 to 255: the brightness every on-screen message is drawn at.
extern uint32_t g_MessageLevel;
// The menu screen panel, once the menu screen exists (null before).
extern const PanelDescriptor* g_MenuScreenPanel;
// Per controller port: the pak's state; 5 = the pak is ready (nothing sets it on this
// platform).
inline constexpr uint32_t kPakStateReady = 5;
extern uint32_t g_PakReady[4];

// The first controller whose pak is ready, or -1.
int32_t FindReadyPak();
