// The sparkle sprite the return gates and the re-placement effect share: its
// render list (state and texture) and its model, a broad soft square with a
// small bright one in front of it.
#pragma once

#include "render/gbi_command.h"

const GbiCommand* SparkleRenderList();
const GbiCommand* SparkleModel();
