// The program's resources: the icon, the window menu, the accelerator table
// and the dialog templates, bound to the module at start (host/win32_user.h).
#pragma once

#include "host/win32_user.h"

const host::ModuleResources& ProgramResources();
