/*
 * Formats debug text into a local 256-byte buffer, cutting longer text short, and emits nothing.
 */
#include "platform/debug_print.h"

#include <cstdarg>
#include <cstdio>

void DebugPrintf(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
}
