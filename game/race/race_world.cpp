#include "race/race_world.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/le_reader.h"
#include "console/debug_print.h"
#include "console/os/cont_pad.h"
#include "console/os/os_services.h"
#include "data/rom_transfer.h"
#include "present/lighting/object_lights.h"
#include "race/bike_record.h"
#include "render/display_list_check.h"

console::Addr g_BikeModelCache[kBikeModelSlots];
uint32_t g_SlotTable[kSlotTableWords];
uint32_t g_SlotTableWord = 0;
uint8_t g_ConnectedControllers = 0x01;

namespace {

constexpr uint32_t kEventSerial = 5;
constexpr uint8_t kContNoResponse = 0x08;
constexpr int8_t kLightDirection = 73;
constexpr int kRiderCharacterWord = 12;

OSMesgQueue g_contInitQueue;
OSMesg g_contInitSlot[1];

// The unpacked size a model file announces (its first word).
uint32_t ModelFileSize(const RomFileRef& ref)
{
    uint8_t bytes[4] = {};
    RomCopy(ref.romAddress, bytes, sizeof bytes);
    LeReader r(bytes, sizeof bytes);
    return r.U32();
}

// True when a record of words, `bytes` long, at address lies inside the
// block.
bool InsideBlock(const RelocatableBlock* block, uint32_t blockSize, uint32_t address, uint32_t bytes)
{
    console::Addr base = console::ToConsole(block);
    // mended: a record off a word boundary had every field read misaligned
    // (an address error on the console); it is refused like one outside.
    return address >= base && (address - base) % 4 == 0 && uint64_t{address - base} + bytes <= blockSize;
}

// mended: the lists a model hands to the draw ran unchecked, so a damaged
// file sent the interpreter through whatever memory its words named; they
// are checked once here, and a model with a list outside it is refused,
// naming its file.
bool ListsKeepToBlock(const RelocatableBlock* block, const RomFileRef& ref, const BikeModelRoot* model)
{
    const DataListBlock data{console::ToConsole(block), ModelFileSize(ref), ref.segment};
    uint32_t lists[10];
    std::memcpy(lists, model->displayLists, sizeof model->displayLists);
    std::memcpy(lists + 7, model->shieldShapes, sizeof model->shieldShapes);
    for (uint32_t list : lists) {
        if (list != 0 && !CheckDataList(data, list)) {
            std::fprintf(
                stderr,
                "quarnel: data file \"%s\" is damaged (a display list reaches outside it); not loaded\n",
                RomFileNameAt(ref.romAddress));
            return false;
        }
    }
    return true;
}

// mended: a model's reference points were taken as they stood, and a
// damaged one put NaN into the bike's placement, its steering and its engine
// sound; its numbers must be finite and within this reach of its origin.
constexpr float kModelReach = 65536.0f;

bool NumbersInRange(const BikeModelRoot* model, const RomFileRef& ref)
{
    const float* groups[] = {model->frontReference, model->rearReference, model->lampPoints[0],
                             model->lampPoints[1],  &model->pivotX,       &model->pivotZ};
    const int counts[] = {3, 3, 3, 3, 1, 1};
    for (int g = 0; g < 6; ++g) {
        for (int i = 0; i < counts[g]; ++i) {
            if (!(std::fabs(groups[g][i]) <= kModelReach)) {
                std::fprintf(
                    stderr,
                    "quarnel: data file \"%s\" is damaged (a reference point out of range); not loaded\n",
                    RomFileNameAt(ref.romAddress));
                return false;
            }
        }
    }
    return true;
}

// The root of a freshly loaded model, or null (logged) when the file is
// missing, its root record does not lie inside it or its lists leave it.
BikeModelRoot* CheckedRoot(const RelocatableBlock* block, const RomFileRef& ref, uint32_t rootBytes)
{
    if (!block) {
        DebugPrintf("model file missing\n");
        return nullptr;
    }
    // mended: a root offset from the file is not trusted to lie in the block.
    if (!InsideBlock(block, ModelFileSize(ref), block->root, rootBytes)) {
        DebugPrintf("model root outside its file\n");
        return nullptr;
    }
    auto* root = console::ToHostAs<BikeModelRoot>(block->root);
    if (rootBytes >= sizeof(BikeModelRoot) &&
        (!ListsKeepToBlock(block, ref, root) || !NumbersInRange(root, ref)))
        return nullptr;
    return root;
}

// A rider model's animated textures: its 16-colour palette (word 10, 0 =
// none) and four frames of 32 x 16 four-bit texels (word 11), one per frame
// band of the draw.
constexpr int kRiderPaletteWord = 10, kRiderFramesWord = 11;
constexpr uint32_t kRiderPaletteBytes = 16 * 2, kRiderFramesBytes = 4 * 0x100;

// The draw reads the palette and the highest frame band at the words' own
// addresses; a file whose words point elsewhere keeps its parts but loses
// the textures (word 10 cleared), rather than showing whatever lies there.
void DropTexturesOutside(const RelocatableBlock* block, uint32_t blockSize, BikeModelRoot* root)
{
    auto* bytes = reinterpret_cast<uint8_t*>(root);
    uint32_t palette, frames;
    std::memcpy(&palette, bytes + 4 * kRiderPaletteWord, 4);
    std::memcpy(&frames, bytes + 4 * kRiderFramesWord, 4);
    if (palette == 0)
        return;
    if (!InsideBlock(block, blockSize, palette, kRiderPaletteBytes) ||
        !InsideBlock(block, blockSize, frames, kRiderFramesBytes)) {
        DebugPrintf("rider model textures outside its file\n");
        std::memset(bytes + 4 * kRiderPaletteWord, 0, 4);
    }
}

bool ValidBikeSlot(int32_t slot)
{
    if (slot >= 0 && slot < kBikeModelSlots)
        return true;
    DebugPrintf("no bike model slot %d\n", slot);
    return false;
}

}  // namespace

void LoadBikeModel(int32_t slot, BikeRecord* bike)
{
    if (!ValidBikeSlot(slot))
        return;
    const RomFileRef& ref = g_BikeModelRefs[slot];
    BikeModelRoot* root = CheckedRoot(LoadRelocated(&ref), ref, sizeof(BikeModelRoot));
    if (!root)
        return;
    bike->model = root;
    bike->modelKind = 0;
    bike->chassisMode = 0;
    // These two bikes have a single level of detail.
    if (slot == 9 || slot == 12) {
        for (int i = 0; i < 3; ++i)
            root->displayLists[3 + i] = root->displayLists[i];
        root->displayLists[6] = root->displayLists[0];
    }
}

void LoadRiderModel(int32_t slot, BikeRecord* bike, console::Addr* characterRoot)
{
    if (slot < 0 || slot >= kRiderModelSlots || g_RiderModelRefs[slot].romAddress == 0) {
        DebugPrintf("no rider model file for slot %d\n", slot);
        return;
    }
    const RomFileRef& ref = g_RiderModelRefs[slot];
    RelocatableBlock* block = LoadRelocated(&ref);
    constexpr uint32_t kRootBytes = 4 * (kRiderCharacterWord + 1);
    BikeModelRoot* root = CheckedRoot(block, ref, kRootBytes);
    if (!root)
        return;
    uint32_t character;
    std::memcpy(&character, reinterpret_cast<const uint8_t*>(root) + 4 * kRiderCharacterWord, 4);
    if (!InsideBlock(block, ModelFileSize(ref), character, sizeof(BikeModelRoot))) {
        DebugPrintf("rider character record outside its file\n");
        return;
    }
    const auto* record = console::ToHostAs<BikeModelRoot>(character);
    if (!ListsKeepToBlock(block, ref, record) || !NumbersInRange(record, ref))
        return;
    DropTexturesOutside(block, ModelFileSize(ref), root);
    *characterRoot = block->root;
    bike->model = console::ToHostAs<BikeModelRoot>(character);
    bike->modelKind = 1;
    bike->chassisMode = 1;
}

void PreloadBikeModels()
{
    for (int slot = 0; slot < kBikeModelSlots; ++slot) {
        const RomFileRef& ref = g_BikeModelRefs[slot];
        BikeModelRoot* root = CheckedRoot(LoadRelocatedHigh(&ref), ref, sizeof(BikeModelRoot));
        g_BikeModelCache[slot] = console::ToConsole(root);
    }
}

BikeModelRoot* GetBikeModel(int32_t slot)
{
    if (slot < 0 || slot >= kBikeModelSlots)
        return nullptr;
    return console::ToHostAs<BikeModelRoot>(g_BikeModelCache[slot]);
}

BikeModelRoot* GetNullBikeModel()
{
    return nullptr;
}

RelocatableBlock* LoadBikeModelRoot(int32_t slot)
{
    if (!ValidBikeSlot(slot))
        return nullptr;
    const RomFileRef& ref = g_BikeModelRefs[slot];
    RelocatableBlock* block = LoadRelocated(&ref);
    return CheckedRoot(block, ref, sizeof(BikeModelRoot)) ? block : nullptr;
}

BikeModelRoot* LoadBikeModelOnly(int32_t slot, BikeRecord* bike)
{
    RelocatableBlock* block = LoadBikeModelRoot(slot);
    if (!block)
        return nullptr;
    auto* root = console::ToHostAs<BikeModelRoot>(block->root);
    bike->model = root;
    return root;
}

void ClearSlotTable()
{
    std::memset(g_SlotTable, 0, sizeof g_SlotTable);
    g_SlotTableWord = 0;
}

int32_t FindFirstController()
{
    OSCreateMesgQueue(&g_contInitQueue, g_contInitSlot, 1);
    OSSetEventMesg(kEventSerial, &g_contInitQueue, nullptr);
    uint8_t pattern = g_ConnectedControllers;
    OSContStatus status[kNumContPads] = {};
    OSContInit(&g_contInitQueue, &pattern, status);
    for (int i = 0; i < kNumContPads; ++i) {
        if ((pattern & (1u << i)) && !(status[i].errno_ & kContNoResponse))
            return i;
        OSContPad& pad = g_ContPads[i];
        pad.button = 0;
        pad.stickX = 0;
        pad.stickY = 0;
        pad.error = 0;
    }
    return -1;
}

void InitLights7(Lights7* lights)
{
    *lights = Lights7{};
    for (ConsoleLight& light : lights->light) {
        for (int8_t& d : light.direction)
            d = kLightDirection;
    }
}

void InitObjectLights(ObjectLights* lights)
{
    InitLights7(&lights->parity[0]);
    InitLights7(&lights->parity[1]);
    lights->flag = 1;
    lights->word = 0;
    lights->lightCount[0] = lights->lightCount[1] = 7;
}

void InitVector3Down(float v[3])
{
    v[0] = 0.0f;
    v[1] = -0.7f;
    v[2] = 0.0f;
}
