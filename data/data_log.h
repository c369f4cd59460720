// The debug output of the data code. Like the game's debug print it formats
// its message and emits nothing.
#pragma once

void DataLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
