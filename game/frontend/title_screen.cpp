#include "frontend/title_screen.h"

#include <algorithm>

#include "common/byte_order.h"
#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "data/handle_heap.h"
#include "data/packed_directory.h"
#include "frontend/cut_scene.h"
#include "frontend/frontend_thread.h"
#include "frontend/game_data.h"
#include "frontend/game_modes.h"
#include "frontend/menu_pads.h"
#include "frontend/panels.h"
#include "frontend/save_block.h"
#include "frontend/save_file.h"
#include "frontend/series_tables.h"
#include "frontend/text_bank.h"
#include "present/frame/game_frame.h"
#include "present/text/text_printer.h"
#include "race/game_manager.h"
#include "render/gbi_builders.h"
#include "sound/music.h"

TitleState g_Title;

namespace {

constexpr int32_t kMaxDefaultRecord = 5400;
constexpr uint32_t kGhostTimeOffset = 12;  // word 3 of a ghost record

// Loaded as a 256-entry palette; the title uses its first 32.
CONSOLE_STATIC uint16_t g_TitlePalette[256];

void AdvanceStep(void*, int32_t)
{
    ++g_Title.step;
}

// The default record times from the built-in ghosts; a course whose ghost
// is missing or too short to hold a time keeps its default.
void SetDefaultRecords()
{
    for (int32_t track = 0; track < 12; ++track) {
        for (int32_t course = 0; course < 3; ++course) {
            const uint32_t entry = static_cast<uint32_t>(TrackTextId(track, course));
            if (PackedEntrySize(entry) < kGhostTimeOffset + 4)
                continue;
            const uint16_t handle = PackedEntryLoad(entry);
            if (!handle)
                continue;
            const auto* ghost = static_cast<const uint8_t*>(HandleToPointer(handle));
            const int32_t time = DefaultRecordTime(static_cast<int32_t>(LoadBe32(ghost + kGhostTimeOffset)));
            TrackRecords& records = g_GameData.trackRecords[track];
            records.lapRecords[course].time = static_cast<uint32_t>(time);
            records.lapRecords[course + 3].time = static_cast<uint32_t>(time);
            HandleFree(handle);
        }
    }
}

void TitleCreate()
{
    g_Title = {0, 255, g_RetraceCount, 0};
    for (uint32_t i = 0; i < 16; ++i) {
        g_TitlePalette[i] = static_cast<uint16_t>(0xFF00 + 2 * i);
        g_TitlePalette[16 + i] = static_cast<uint16_t>(0xFF00 + 3 * i);
    }
}

void TitleDestroy()
{
    // reading: the option takes the save's loaded copy of it, which the
    // save's reader never fills (it reads past the byte), so every start
    // leaves the title with the narrow screen.
    g_HiResOption = 0;
}

void TitleUpdate()
{
    if (!PanelHasFocus()) {
        if (g_Title.startHeld)
            g_Title.alpha = std::max(g_Title.alpha - 8, 0);
        return;
    }
    switch (g_Title.step) {
    case 0:
        if (IsPanelOpen(&FadePanel)) {
            for (uint8_t held : g_StartHeldAtBoot)
                if (held)
                    g_Title.startHeld = 1;
            return;
        }
        ResetFrontEndScene();
        g_Title.step = 1;
        return;
    case 1:
        g_Title.step = 2;
        return;
    case 2:
        if (!g_Title.startHeld) {
            g_Title.alpha += 4;
            if (g_Title.alpha >= 255) {
                g_Title.alpha = 255;
                g_Title.step = 3;
            }
        } else {
            g_Title.alpha -= 8;
            if (g_Title.alpha <= 0) {
                g_Title.alpha = 0;
                g_Title.startHeld = 0;
                g_Title.startTime = g_RetraceCount;
            }
        }
        return;
    case 3:
        SetDefaultRecords();
        g_Title.step = 4;
        return;
    case 4:
        // The pak layer reports no pak on this platform.
        g_Title.step = 5;
        return;
    case 5:
        RequestSaveLoad(&g_Title, AdvanceStep, 1, ReadSaveBlock);
        g_Title.step = 6;
        return;
    case 6:
        g_Title.step = 7;
        return;
    case 7:
        if (g_RetraceCount > g_Title.startTime + kTitleWait) {
            SetMusicVolume(g_VolumeLevels.music);
            g_BackToMenu = 1;
            // The test hook of headless runs races at once, without the
            // opening.
            if (g_TestRaceLaps > 0)
                SetupTestRace();
            else
                StartCutScene(0);
            // Started once: the title stays beneath the opening until the
            // fade to the menus closes it.
            g_Title.step = 8;
        }
        return;
    default:
        return;
    }
}

void TitleDraw()
{
    GbiCommand** dl = &g_DisplayListPtr;
    BeginText(dl);
    AppendGbi(dl::SetTlut256(console::ToConsole(g_TitlePalette)));
    if (g_Title.startHeld) {
        const uint32_t a = static_cast<uint32_t>(g_Title.alpha);
        SetTextQuadMode(dl, 0);
        // mended: the quads are shaded by the primitive colour in force,
        // which the screen fade leaves black, so the message was drawn black
        // from the first frame to its end; it is printed under white, its
        // fade carried by its grey colours as before.
        AppendGbi(dl, dl::SetPrimColor(0xFFFFFFFFu));
        PrintText(dl, "mzcgrs", 0, 16, a * 0x010101u | 0xFF000000u, (a / 2) * 0x010101u | 0xFF000000u, 0, 108,
                  320, 240, GetText(73));
    } else {
        const uint32_t grey = static_cast<uint32_t>(g_Title.alpha * 3 / 4);
        PrintText(dl, "mzphcrs", 0, 5, 0xFFFFFFFEu, 9, grey * 0x010101u | 0xFF000000u, 0, 34, 320, 240,
                  GetText(107));
    }
    EndText(dl);
}

}  // namespace

const PanelDescriptor TitlePanel = {
    .create = TitleCreate,
    .destroy = TitleDestroy,
    .update = TitleUpdate,
    .draw = TitleDraw,
    .period = 1,
};

int32_t DefaultRecordTime(int32_t ghostTicks)
{
    // mended: a damaged ghost's time overflowed the product, and a negative
    // one became a huge unsigned record; the time is taken as a 64-bit value
    // and kept between 0 and the limit.
    const int64_t time = int64_t{ghostTicks} * 3 / 2;
    return static_cast<int32_t>(std::clamp<int64_t>(time, 0, kMaxDefaultRecord));
}
