// Sprite bank: drawing any frame of an arbitrary bank, at any scale and in
// either mode, must not read outside the bank or write past the list, and a
// frame the checks refuse must draw nothing.
//
// Input: the frame, a scale byte (0 gives 0, else n x 0x1000), a mode byte
// (bit 0: quad mode), then the bank.
#include "console/os/console_address.h"
#include "frontend/quad_batch.h"
#include "present/frame/game_frame.h"
#include "present/text/sprites.h"
#include "race/viewports.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t frame = in.U8();
    const uint8_t scaleByte = in.U8();
    const uint8_t mode = in.U8();
    if (in.RestSize() == 0)
        return 0;
    static GbiCommand* list = nullptr;
    static uint8_t* pool = nullptr;
    if (!list) {
        console::RamInit();
        list = static_cast<GbiCommand*>(console::RamReserve(4096 * sizeof(GbiCommand), 16, "fuzz list"));
        pool = static_cast<uint8_t*>(console::RamReserve(kFramePoolBytes, 16, "fuzz pool"));
        SetViewportScale(320, 240);
    }
    // The bank is the data image window, so its texels have console
    // addresses and any read past it is seen.
    fuzz::Image image(in.Rest(), in.RestSize());
    SpriteBank bank{static_cast<uint8_t*>(console::WindowBase(console::kImageWindow)),
                    static_cast<uint32_t>(in.RestSize())};
    GbiCommand* dl = list;
    g_FramePoolPtr = pool;
    BeginSprites(&dl);
    if (mode & 1)
        SetSpriteQuadMode(&dl, 0);
    const GbiCommand* before = dl;
    const uint32_t scale = scaleByte * 0x1000u;
    DrawSpriteScaled(&dl, &bank, frame, static_cast<int16_t>(frame * 7), -20, scale, scale + 0x800);
    if (!SpriteFrameIsSound(&bank, frame) && dl != before)
        fuzz::Finding();
    if (dl - list > 4096 || g_FramePoolPtr > pool + kFramePoolBytes)
        fuzz::Finding();
    FlushQuadBatch(&dl);
    int32_t x, y, w, h;
    GetSpriteFrameBox(&bank, frame, &x, &y, &w, &h);
    return 0;
}
