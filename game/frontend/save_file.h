// The save file "newfile.dat" in the user's data folder (host/user_data_dir.h)
// and its requests.
//
// Front-end screens never touch the file: they leave a request (the buffer
// to write or to read into), and the frame render performs it on its next
// pass, the write first, then the load. A request is one-shot: the next file
// step clears it whether the file could be opened or not. A save request
// builds its image when it is made, so later changes do not reach that save.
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
// 1 when the last save reached the disk whole, 0 when it could not be
// written (the file then keeps what it held before).
extern uint32_t g_LastSaveWritten;
// After a save that could not be written: 1 when an earlier save file stands
// where the new one was to go (left as it was), 0 when none does.
extern uint32_t g_EarlierSaveKept;

// Reads a loaded file (the save block's reader). It returns 0 when it
// refused the file (nothing changed), else kSaveParsed with the marks below
// for what was odd about a file it still read; each is named on stderr.
using SaveBlockParser = uint32_t (*)(const uint8_t* data, uint32_t length);
inline constexpr uint32_t kSaveParsed = 1;
inline constexpr uint32_t kSaveParsedCut = 2;    // shorter than a whole block
inline constexpr uint32_t kSaveParsedNewer = 4;  // marked with a later version
// Builds the image to save into the buffer; sets g_SaveSize.
using SaveImageBuilder = uint32_t (*)(uint8_t* buffer);
// The reply a pak request names; nothing calls it on this platform.
using PakReplyCallback = void (*)(void* owner, int32_t result);
// The parser the load request named; null passes the bytes to nobody.
extern SaveBlockParser g_SaveLoadParser;

// Asks the next frame to read the file into g_SaveImage and hand it to parser.
void RequestSaveLoad(void* owner, PakReplyCallback reply, int32_t mode, SaveBlockParser parser);
// Builds the image now with builder and asks the next frame to write it;
// returns 1 (the request is always taken here).
int32_t RequestSave(void* owner, PakReplyCallback reply, int32_t mode, uint32_t size,
                    SaveImageBuilder builder);

// Performs a pending save; once per frame, before SaveFileLoad. Returns false
// when a pending save could not be written.
bool SaveFileWrite();
// Performs a pending load; once per frame, after SaveFileWrite.
void SaveFileLoad();
