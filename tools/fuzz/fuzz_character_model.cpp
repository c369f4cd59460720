// Rider character models: any model file either loads into its slot with
// every offset, count and index checked, or leaves the slot empty; a loaded
// model is posed by the test bank and drawn without reading outside the model
// or writing past the frame, and a second draw from the cache costs two
// commands.
//
// Input: an animation (u8; bit 0 also picks the cache), a time (i16, 8.8
// frames), then the model file (packed header and data).
#include <vector>

#include "console/console_memory_setup.h"
#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/rom_image.h"
#include "present/characters/character_models.h"
#include "present/frame/game_frame.h"
#include "tools/fuzz/fuzz_input.h"
#include "tools/testdata/character_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t anim = in.U8();
    const auto time = static_cast<int16_t>(in.U16());
    static FrameTask* task = nullptr;
    static std::vector<uint8_t> bank;
    static console::Addr highStart = 0;
    if (!task) {
        ConsoleMemorySetup(0x80000);
        InitArenas();
        highStart = g_HighArena;
        task = static_cast<FrameTask*>(console::RamReserve(sizeof(FrameTask), 16, "fuzz frame"));
        AllocMatrixPool();
        bank = testdata::BuildAnimationBank();
        BuildCharacterBaseMatrix();
    }
    g_HighArena = highStart;
    fuzz::Image image(in.Rest(), in.RestSize());
    const int file = CharacterModelFile(0);
    g_RomFileAddress[file] = in.RestSize() ? image.Address() : 0;
    g_RomFileSize[file] = static_cast<uint32_t>(in.RestSize());
    LoadCharacterModel(0);
    const CharacterModelSlot& model = g_CharacterModels[0];
    if (!model.base)
        return 0;
    if (!fuzz::Inside(model.base, model.size, highStart, g_HighArena))
        fuzz::Finding();
    g_AnimationBank = bank.data();
    g_AnimationBankSize = static_cast<uint32_t>(bank.size());
    BeginGameFrame(task);
    ClearCharacterDLCache();
    const int32_t cache = anim & 1 ? 0 : -1;
    RenderCharacter(0, anim % (testdata::kTestRiderAnimations + 1), time, cache);
    const GbiCommand* before = g_DisplayListPtr;
    const uint8_t* pool = g_FramePoolPtr;
    RenderCharacter(0, anim >> 4, -time, 0);
    if (cache == 0 && (g_DisplayListPtr - before != 2 || g_FramePoolPtr != pool))
        fuzz::Finding();
    if (g_DisplayListPtr > task->list + kFrameListCommands || g_FramePoolPtr > task->pool + kFramePoolBytes)
        fuzz::Finding();
    return 0;
}
