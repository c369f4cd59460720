/*
 * Carries out the front end's pending save and load requests against a single file in the working
 * directory. SaveFileWrite stores at most kSaveImageSize bytes of g_PendingSave. SaveFileLoad
 * reads the file into g_PendingSaveLoad, records the byte count in g_SaveSize and hands the bytes
 * to g_SaveLoadParser. Each function clears its own request pointer after it runs, and also when
 * the open fails.
 */
#include "frontend/save_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/debug_print.h"

uint8_t g_SaveImage[kSaveImageSize];
uint32_t g_SaveSize;
uint8_t* g_PendingSaveLoad;
const uint8_t* g_PendingSave;
SaveBlockParser g_SaveLoadParser;

namespace {

const char kSaveFileName[] = "newfile.dat";

}  // namespace

void SaveFileWrite()
{
    if (!g_PendingSave)
        return;
    std::FILE* file = std::fopen(kSaveFileName, "wb");
    if (!file) {
        DebugPrintf("FILE SAVE OPEN ERROR!\n");
        DebugPrintf("%s\n", std::strerror(errno));
        g_PendingSave = nullptr;
        return;
    }
    // mended: the size was not checked against the buffer it is read from.
    const uint32_t length = std::min(g_SaveSize, kSaveImageSize);
    std::fwrite(g_PendingSave, 1, length, file);
    DebugPrintf("saved data..\n");
    g_PendingSave = nullptr;
    std::fclose(file);
}

void SaveFileLoad()
{
    if (!g_PendingSaveLoad)
        return;
    std::FILE* file = std::fopen(kSaveFileName, "rb");
    if (!file) {
        DebugPrintf("FILE LOAD OPEN ERROR!\n");
        DebugPrintf("%s\n", std::strerror(errno));
        g_PendingSaveLoad = nullptr;
        return;
    }
    // Seeking to the end and back measures the file. If ftell fails it returns -1, which the
    // length > 0 test turns into a read of zero bytes.
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // mended: a file longer than the buffer was read past its end.
    const size_t wanted = length > 0 ? std::min<size_t>(static_cast<size_t>(length), kSaveImageSize) : 0;
    // g_SaveSize holds what fread actually returned, so a short read passes only the bytes
    // obtained to the parser.
    g_SaveSize = static_cast<uint32_t>(std::fread(g_PendingSaveLoad, 1, wanted, file));
    DebugPrintf("loaded data from cpak..\n");
    if (g_SaveLoadParser)
        g_SaveLoadParser(g_PendingSaveLoad, g_SaveSize);
    // The request is cleared only after the parser has run. An empty file still calls the parser,
    // with length 0.
    g_PendingSaveLoad = nullptr;
    std::fclose(file);
}
