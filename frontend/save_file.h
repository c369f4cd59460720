// The save file "newfile.dat" in the working directory and its requests.
//
// Front-end screens never touch the file: they leave a request (the buffer
// to write or to read into), and the frame render performs it on its next
// pass, the write first, then the load. A request is one-shot: the next file
// step clears it whether the file could be opened or not.
#pragma once

#include <cstdint>

inline constexpr uint32_t kSaveImageSize = 32768;

// The block being written or the file being read.
extern uint8_t g_SaveImage[kSaveImageSize];
// Bytes the next write stores, or the length of the file last read.
extern uint32_t g_SaveSize;

// The buffer (of kSaveImageSize bytes) the next SaveFileLoad reads into;
// null when no load is pending.
extern uint8_t* g_PendingSaveLoad;
// The buffer whose first g_SaveSize bytes the next SaveFileWrite stores; null
// when no save is pending.
extern const uint8_t* g_PendingSave;

// Reads a loaded file (the save block's reader); its result is not examined.
using SaveBlockParser = uint32_t (*)(const uint8_t* data, uint32_t length);
// The parser the load request named; null passes the bytes to nobody.
extern SaveBlockParser g_SaveLoadParser;

// Performs a pending save; once per frame, before SaveFileLoad.
void SaveFileWrite();
// Performs a pending load; once per frame, after SaveFileWrite.
void SaveFileLoad();
