// The front end's matrices, rebuilt each time the front end takes the screen.
#pragma once

#include <cstdint>

#include "common/gbi_types.h"

extern Mtx g_FrontEndOrtho;
extern Mtx g_FrontEndView;
extern Mtx g_FrontEndPerspective;
extern uint16_t g_FrontEndPerspNorm;

void BuildFrontEndMatrices();

#include "render/gbi_command.h"

inline constexpr int kFrontEndSetupCommands = 27;
extern GbiCommand FrontEndSetupList[kFrontEndSetupCommands];
