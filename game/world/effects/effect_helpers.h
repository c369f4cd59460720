// Small helpers the special-object effects share while writing their draw
// lists.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/vector_math.h"
#include "console/os/console_address.h"
#include "render/gbi_command.h"

namespace fx {

// v made unit length; a zero or broken vector becomes the fallback.
inline void UnitOr(float v[3], float fx, float fy, float fz)
{
    const float length = std::sqrt(Dot3(v, v));
    if (!(length > 0.0f) || !std::isfinite(length)) {
        Set3(v, fx, fy, fz);
        return;
    }
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
}

inline uint32_t Addr(const void* p)
{
    return console::ToConsole(p);
}

inline void Put(GbiCommand** dl, GbiCommand command)
{
    *(*dl)++ = command;
}

}  // namespace fx
