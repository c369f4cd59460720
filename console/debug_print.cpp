#include "console/debug_print.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/env_setting.h"

namespace {

bool DeveloperOutput()
{
    return host::SwitchSetting("QUARNEL_DEBUG");
}

void Emit(const char* text)
{
    size_t length = std::strlen(text);
    std::fputs(text, stderr);
    // Many texts carry no line end of their own; one per text keeps the
    // developer's log readable.
    if (length == 0 || text[length - 1] != '\n')
        std::fputc('\n', stderr);
}

}  // namespace

void DebugPrintf(const char* format, ...)
{
    // mended: the text used to be formatted with no bound into this buffer;
    // a bounded formatter cuts it to 255 characters instead of overrunning.
    char text[kDebugTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (DeveloperOutput())
        Emit(text);
}

void AppDebugPrintf(const char* format, ...)
{
    if (!DeveloperOutput())
        return;
    char text[kDebugTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Emit(text);
}
