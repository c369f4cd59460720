// Display lists that come with data, run: a bike or rider model, a
// display-list bank, or the entries of a resource bank, is loaded as the game
// loads it, and every list the load accepts runs through the interpreter on a
// headless device, the draw's own segments (reflection, texture and
// texture-end lists) pointing at an empty list. A list that reads memory it
// does not own is a finding of the sanitizer, or of the process.
//
// Input: the kind (u8, modulo 4: a bike model file, a rider model file, a
// display-list bank as unpacked, a resource bank as unpacked, put in the
// common bank's slot, its first entries fetched as display-list resources),
// then the file.
#include <cstdlib>
#include <cstring>

#include "console/os/console_address.h"
#include "data/arena.h"
#include "data/resource_bank.h"
#include "data/rom_image.h"
#include "frontend/display_list_banks.h"
#include "pc/main_globals.h"
#include "race/bike_record.h"
#include "race/race_world.h"
#include "render/d3d_device.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"
#include "tools/fuzz/fuzz_bank.h"
#include "tools/fuzz/fuzz_input.h"
#include "tools/testdata/device_rig.h"

namespace {

constexpr uint32_t kBankSegment = kDisplayListBankSegment;
constexpr int kWrapperCommands = 6;
constexpr uint32_t kBankEntriesRun = 64;
// The game ends a run of lists after about a million commands; an input
// whose lists all run that long is not run further once it has taken this
// many, so that every input ends in time.
constexpr uint32_t kInputCommands = 1u << 21;
uint32_t s_inputStart;  // the command count when the input began

struct Stage {
    rig::Device rig;
    GbiCommand* wrapper = nullptr;
    GbiCommand* empty = nullptr;
};

Stage& TheStage()
{
    static Stage stage;
    static const bool ready = [] {
        console::RamInit();
        g_DisplayWidth = 64;
        g_DisplayHeight = 48;
        InitFogRamp();
        if (stage.rig.Open({64, 48, true, rig::ViewportSpace::Clip}))
            std::abort();
        g_D3DDevice = stage.rig.device;
        g_D3DViewport = stage.rig.viewport;
        stage.wrapper = static_cast<GbiCommand*>(
            console::RamReserve(sizeof(GbiCommand) * kWrapperCommands, 16, "data-lists fuzz"));
        stage.empty =
            static_cast<GbiCommand*>(console::RamReserve(sizeof(GbiCommand), 16, "data-lists fuzz"));
        *stage.empty = dl::End();
        return true;
    }();
    (void)ready;
    return stage;
}

// Runs the list at `list` as a draw calls it, segment 6 at `six`.
void Run(uint32_t list, console::Addr six)
{
    if (g_DisplayListStats.commands - s_inputStart > kInputCommands)
        return;
    Stage& stage = TheStage();
    const console::Addr empty = console::ToConsole(stage.empty);
    GbiCommand* at = stage.wrapper;
    *at++ = dl::Segment(4, empty);
    *at++ = dl::Segment(kBankSegment, six);
    *at++ = dl::Segment(7, empty);
    *at++ = dl::Call(list);
    *at++ = dl::End();
    stage.rig.device->BeginScene();
    RunDisplayList(stage.wrapper);
    stage.rig.device->EndScene();
}

void RunModel(const BikeModelRoot* model)
{
    if (!model)
        return;
    for (uint32_t list : model->displayLists) {
        if (list != 0)
            Run(list, console::ToConsole(TheStage().empty));
    }
}

// Every list of each entry the bank hands out as a display-list resource.
void RunBankEntries(const uint8_t* data, size_t size)
{
    fuzz::BankSpan span;
    if (!fuzz::InstallCommonBank(data, size, &span))
        return;
    const console::Addr empty = console::ToConsole(TheStage().empty);
    for (uint32_t index = 0; index < kBankEntriesRun; ++index) {
        const ResourceId id = MakeResourceId(kCommonBankSlot, index);
        // A copy that does not fit stops the program by design.
        if (uint64_t{GetResourceSize(id)} + 15 > g_BankTop - g_ArenaPtr)
            continue;
        const auto* table = static_cast<const uint8_t*>(GetDisplayListResource(id));
        for (uint32_t at = 0; table && at + 4 <= GetResourceSize(id); at += 4) {
            uint32_t list;
            std::memcpy(&list, table + at, 4);
            if (list == 0)
                break;
            Run(list, empty);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int kind = in.U8() % 4;
    TheStage();
    s_inputStart = g_DisplayListStats.commands;
    if (kind == 3) {
        RunBankEntries(in.Rest(), in.RestSize());
        return 0;
    }
    InitArenas();
    if (kind == 2) {
        if (in.RestSize() < 4 || in.RestSize() > g_BankTop - g_ArenaPtr)
            return 0;
        const auto bytes = static_cast<uint32_t>(in.RestSize());
        auto* bank = static_cast<uint8_t*>(ArenaAlloc(bytes));
        std::memcpy(bank, in.Rest(), bytes);
        if (!RelocateDisplayListBank(bank, bytes, 0))
            return 0;
        for (uint32_t e = 0;; ++e) {
            uint32_t list;
            std::memcpy(&list, bank + 4 * e, 4);
            if (list == 0)
                break;
            Run(list, console::ToConsole(bank));
        }
        return 0;
    }
    // A model larger than the arena is refused by the loaders' callers
    // before they load it; that refusal is not what is fuzzed here.
    uint32_t announced = 0;
    std::memcpy(&announced, in.Rest(), std::min<size_t>(in.RestSize(), 4));
    if (uint64_t{announced} + 15 > g_BankTop - g_ArenaPtr)
        return 0;
    fuzz::Image image(in.Rest(), in.RestSize());
    const RomFileRef ref = {in.RestSize() ? image.Address() : 0, static_cast<uint32_t>(in.RestSize()), 0, 5};
    BikeRecord bike{};
    if (kind == 0) {
        g_BikeModelRefs[0] = ref;
        LoadBikeModel(0, &bike);
    } else {
        g_RiderModelRefs[0] = ref;
        console::Addr character = 0;
        LoadRiderModel(0, &bike, &character);
    }
    RunModel(bike.model);
    return 0;
}
