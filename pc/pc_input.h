// The PC keyboard and joysticks as the four console pads.
//
// InitPCInput opens the keyboard and up to eight joysticks and sets up the
// mapping tables (defaults, then what the settings key holds); ReadPCInput,
// once per main-loop pass, turns the device states into g_ContPads; the
// key-redefinition screen rebinds buttons through Matchn64button and saves
// them with StoreControllerRegInfo; TermInput releases the devices.
#pragma once

#include "console/os/cont_pad.h"
#include "host/win32_types.h"

#include <cstdint>

int InitPCInput(HWND window, HINSTANCE instance);
void TermInput();
void ReadPCInput(OSContPad* pads, uint32_t inputMode);

void SetDefaultGameKeys();
void SetGlobalSensitivity(int level);

// Results of Matchn64button.
inline constexpr int kMatchAssigned = 1;
inline constexpr int kMatchNothingYet = 2;
inline constexpr int kMatchUnknownMask = 3;
inline constexpr int kMatchCancelled = 4;

int Matchn64button(int controller, uint32_t mask);
int IsReturnKeyUp();
int IsEscapeKeyUp();

// The settings key.
int OpenSettingsKey();
int32_t SetRegValue(const char* name, const void* data, uint32_t size);
int32_t QueryRegValue(const char* name, void* data, uint32_t* size);
void LoadControllerRegInfo();
void LoadSensitivityRegInfo();
void StoreControllerRegInfo();
