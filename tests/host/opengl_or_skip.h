// Tests of the OpenGL device skip, saying why, where no OpenGL context can
// be made. Mesa's software renderer is asked for (unless the environment
// names another) so the pictures do not depend on a GPU.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/gl_device.h"

#define QUARNEL_OPENGL_OR_SKIP()                                                                             \
    do {                                                                                                     \
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);                                                             \
        std::string why = "the OpenGL driver is not offered";                                                \
        if (!host::OpenGlOffered() || !host::MakeGlContext(why))                                             \
            GTEST_SKIP() << "no OpenGL context can be made here (" << why << ")";                            \
    } while (0)
