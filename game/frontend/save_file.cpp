#include "frontend/save_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/debug_print.h"
#include "frontend/save_block.h"
#include "host/replace_file.h"
#include "host/user_data_dir.h"

uint8_t g_SaveImage[kSaveImageSize];
uint32_t g_SaveSize;
uint8_t* g_PendingSaveLoad;
const uint8_t* g_PendingSave;
uint32_t g_LastSaveWritten = 1;
uint32_t g_EarlierSaveKept;
SaveBlockParser g_SaveLoadParser;

namespace {

const char kSaveFileName[] = "newfile.dat";
// The debug lines of a save whose file cannot be opened; the system's text
// for the error follows.
void DebugSaveError(int error)
{
    DebugPrintf("FILE SAVE OPEN ERROR!\n");
    DebugPrintf("%s\n", std::strerror(error));
}

void ReportSaveError(const std::string& path)
{
    const int error = errno;
    DebugSaveError(error);
    std::fprintf(stderr, "quarnel: the game could not be saved to %s: %s\n", path.c_str(),
                 std::strerror(error));
}

// mended: a save the checks refused was only noted in the debug output, so
// the player's progress seemed lost without a word; the file is named and
// left as it is, and the game goes on with the data it has.
void ReportRefusedSave(const std::string& path)
{
    std::fprintf(stderr,
                 "quarnel: the save file %s is damaged or not a save of this game; the game starts from "
                 "its default data\n",
                 path.c_str());
}

// mended: a save cut short, or one marked with a later version, was read
// without a word (a cut one is damaged all the same); each is named, and
// what it holds is still taken.
void ReportOddSave(const std::string& path, uint32_t parsed)
{
    if (parsed & kSaveParsedCut)
        std::fprintf(stderr,
                     "quarnel: the save file %s is damaged (cut short at %u bytes); what it holds is "
                     "loaded and the rest reads as empty\n",
                     path.c_str(), g_SaveSize);
    if (parsed & kSaveParsedNewer)
        std::fprintf(stderr,
                     "quarnel: the save file %s was written by a later version of the game; it is read "
                     "as this version's save\n",
                     path.c_str());
}

// Writes the whole image to a side file, flushes it, then puts it in place.
// mended: the side file had a fixed name, followed a link planted under that
// name, and nothing reached the disk before the rename, so a power cut could
// leave an empty save in place of the old one.
bool WriteWhole(const uint8_t* data, uint32_t length)
{
    // The folder names itself on stderr when it cannot be made.
    if (!host::MakeUserDataDirectory()) {
        DebugSaveError(errno);
        return false;
    }
    const std::string path = host::UserDataPath(kSaveFileName);
    if (!host::ReplaceFileWhole(path, data, length)) {
        ReportSaveError(path);
        return false;
    }
    return true;
}

// Whether the player still has a save to come back to once a write failed:
// a file in the save's place that the next start takes, not one it calls
// damaged or not a save of this game (empty, too long, another game's), nor
// another kind of file, nor nothing where the folder could not be made.
uint32_t EarlierSaveStands()
{
    const std::string path = host::UserDataPath(kSaveFileName);
    if (!host::RegularFileAt(path))
        return 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    uint8_t head[4] = {};
    const size_t got = std::fread(head, 1, sizeof(head), file);
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fclose(file);
    if (length < 0 || static_cast<unsigned long>(length) > kSaveImageSize)
        return 0;
    return IsSaveBlock(head, static_cast<uint32_t>(got)) ? 1 : 0;
}

}  // namespace

void RequestSaveLoad(void*, PakReplyCallback, int32_t, SaveBlockParser parser)
{
    g_SaveLoadParser = parser;
    g_PendingSaveLoad = g_SaveImage;
}

int32_t RequestSave(void*, PakReplyCallback, int32_t, uint32_t, SaveImageBuilder builder)
{
    if (builder)
        builder(g_SaveImage);
    g_PendingSave = g_SaveImage;
    return 1;
}

bool SaveFileWrite()
{
    if (!g_PendingSave)
        return true;
    const uint8_t* data = g_PendingSave;
    g_PendingSave = nullptr;
    // mended: the size was not checked against the buffer it is read from.
    if (g_SaveSize > kSaveImageSize) {
        DebugPrintf("FILE SAVE SIZE ERROR!\n");
        g_LastSaveWritten = 0;
        g_EarlierSaveKept = EarlierSaveStands();
        return false;
    }
    // mended: the file was truncated by its opening and the write's result
    // ignored, so a failed or interrupted save destroyed the old one and still
    // counted as saved; the old file is now replaced only by a whole new one.
    g_LastSaveWritten = WriteWhole(data, g_SaveSize) ? 1 : 0;
    if (g_LastSaveWritten == 0) {
        g_EarlierSaveKept = EarlierSaveStands();
        return false;
    }
    DebugPrintf("saved data..\n");
    return true;
}

void SaveFileLoad()
{
    if (!g_PendingSaveLoad)
        return;
    uint8_t* buffer = g_PendingSaveLoad;
    g_PendingSaveLoad = nullptr;
    const std::string path = host::UserDataPath(kSaveFileName);
    // mended: a run stopped between writing its new save and the rename left
    // the side file there for ever (the old save survived, as it should).
    host::RemoveLeftoverSideFiles(path);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        DebugPrintf("FILE LOAD OPEN ERROR!\n");
        DebugPrintf("%s\n", std::strerror(errno));
        return;
    }
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // mended: a file longer than the buffer was read past its end, and a
    // failed length query read as a huge size; such a file is refused.
    if (length < 0 || static_cast<unsigned long>(length) > kSaveImageSize) {
        DebugPrintf("FILE LOAD SIZE ERROR! (%ld bytes)\n", length);
        std::fclose(file);
        ReportRefusedSave(path);
        return;
    }
    g_SaveSize = static_cast<uint32_t>(std::fread(buffer, 1, static_cast<size_t>(length), file));
    std::fclose(file);
    DebugPrintf("loaded data from cpak..\n");
    if (!g_SaveLoadParser)
        return;
    const uint32_t parsed = g_SaveLoadParser(buffer, g_SaveSize);
    if (!parsed)
        ReportRefusedSave(path);
    else
        ReportOddSave(path, parsed);
}
