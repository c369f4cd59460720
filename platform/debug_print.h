// The game's printf-style debug output. It formats its text and emits
// nothing: the released program has no debug channel.
#pragma once

void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
