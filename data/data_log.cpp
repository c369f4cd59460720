/*
 * Formats into a 256-byte stack buffer, and vsnprintf cuts longer messages short.
 */
#include "data/data_log.h"

#include <cstdarg>
#include <cstdio>

void DataLog(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
}
