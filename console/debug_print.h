// The program's two printf-style debug outputs.
//
// Every log text of the game and of the console services goes to DebugPrintf,
// those of the window, input and renderer layer to AppDebugPrintf. A released
// build says nothing: the text is formatted and dropped. With QUARNEL_DEBUG=1
// in the environment both write their texts to standard error instead.
#pragma once

inline constexpr int kDebugTextSize = 256;  // texts are cut to 255 characters

void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AppDebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
