#include "frontend/bike_select.h"

#include <algorithm>
#include <cstring>

#include "console/debug_print.h"
#include "console/os/console_address.h"
#include "frontend/bike_select_models.h"
#include "frontend/frontend_thread.h"
#include "frontend/frontend_view.h"
#include "frontend/game_data.h"
#include "frontend/game_modes.h"
#include "frontend/key_redefine_page.h"
#include "frontend/menu_pads.h"
#include "frontend/menu_page.h"
#include "frontend/menu_ring.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_state.h"
#include "frontend/quad_batch.h"
#include "frontend/text_bank.h"
#include "frontend/zoom_caption.h"
#include "present/frame/game_frame.h"
#include "present/text/screen_messages.h"
#include "present/text/text_printer.h"
#include "render/gbi_builders.h"
#include "sound/sound_calls.h"

BikeSelectState g_BikeSelect;

namespace {

constexpr uint32_t kButtonA = 0x8000, kButtonB = 0x4000, kButtonZ = 0x2000, kButtonStart = 0x1000;
constexpr uint32_t kButtonL = 0x20, kButtonR = 0x10;
constexpr uint32_t kCUp = 0x8, kCDown = 0x4, kCLeft = 0x2, kCRight = 0x1;
constexpr uint32_t kDirections = 0xF00 | kMenuStickBits;
constexpr int32_t kFlashTicks = 85;
constexpr int16_t kReadyEdge = 3;  // the ready edge's height
constexpr int32_t kSoundJoin = 14, kSoundLeave = 15, kSoundToggle = 16, kSoundChoose = 25;
constexpr uint16_t kRatingGrey = 0x4211;
constexpr int32_t kGlowWidth = 48;

constexpr uint8_t kRatings[kBikeModels][kBikeRatings] = {
    {6, 4, 4, 4, 4}, {4, 2, 4, 7, 2}, {2, 2, 4, 4, 7}, {4, 4, 4, 4, 6}, {7, 2, 4, 4, 2},
    {2, 7, 4, 2, 4}, {2, 2, 7, 4, 4}, {7, 2, 2, 2, 7}, {2, 7, 7, 4, 2}, {2, 6, 7, 5, 2},
    {6, 6, 7, 9, 5}, {7, 7, 9, 9, 6}, {9, 9, 9, 9, 9},
};

// One panel of a layout row: first point (x, y), second z, the two scales.
struct PanelPlace {
    float x, y, z2, scale, scale2;
};

constexpr PanelPlace kOne = {20, -20, -80, 1.6f, 1.1f};
constexpr PanelPlace kTwoStacked[2] = {{20, -32, -75, 1.15f, 0.9f}, {20, 56, -85, 1.25f, 0.9f}};
constexpr PanelPlace kTwoSide[2] = {{-44, 12, -80, 1.2f, 1.0f}, {84, 12, -80, 1.2f, 1.0f}};
constexpr PanelPlace kThree[3] = {
    {-44, -32, -75, 1.0f, 0.9f}, {84, -32, -75, 1.0f, 0.9f}, {-44, 56, -84, 1.1f, 0.9f}};
constexpr PanelPlace kThreeAltSide[3] = {
    {-44, 12, -80, 1.3f, 1.0f}, {84, -32, -75, 1.0f, 0.9f}, {84, 56, -84, 1.1f, 0.9f}};
constexpr PanelPlace kThreeAltStacked[3] = {
    {20, -32, -75, 1.3f, 1.0f}, {-44, 56, -84, 1.1f, 0.9f}, {84, 56, -84, 1.1f, 0.9f}};
constexpr PanelPlace kFour[4] = {{-44, -32, -75, 1.0f, 0.9f},
                                 {84, -32, -75, 1.0f, 0.9f},
                                 {-44, 56, -84, 1.1f, 0.9f},
                                 {84, 56, -84, 1.1f, 0.9f}};

MenuItem g_Bikes[kBikeChoices];

bool SeriesMode()
{
    return g_GameMode >= 6 && g_GameMode <= 9;
}

// The arena mode and the special-world tournament race the small bikes only.
bool RestrictedMode()
{
    return g_GameMode == 5 || (g_GameMode == 11 && g_TournamentSetting > 2);
}

int32_t MinimumPlayers()
{
    return g_GameData.extraWords[0];
}

int32_t MaximumPlayers()
{
    return g_GameData.extraWords[1];
}

uint32_t PageTag(MenuPage* page)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page));
}

void Play(int32_t sound, float pitch, int32_t volume)
{
    SoundPlay(sound, pitch, volume, 64, 0);
}

void Flash(BikeSelectSlot& slot)
{
    // 0 means "no flash", so a flash at tick 0 is taken as tick 1.
    slot.flashTime = g_FrontEndTick ? g_FrontEndTick : 1;
}

void Ease(float* value, float target, float rate)
{
    *value += (target - *value) * rate;
}

void StepFade(int32_t* fade, bool up, int32_t step)
{
    *fade = std::clamp(*fade + (up ? step : -step), 0, 255);
}

void GlideSlot(BikeSelectSlot& s, int32_t bike)
{
    BikePanelView& v = s.view;
    const BikePanelView& t = s.target;
    const float rate = s.leaving ? 0.15f : 0.08f;
    Ease(&v.z, t.z, rate);
    Ease(&v.x2, t.x2, rate);
    Ease(&v.y2, t.y2, rate);
    Ease(&v.z2, t.z2, rate);
    Ease(&v.scale, t.scale, rate);
    Ease(&v.lift, t.lift, rate);
    if (t.turn > 0.0f) {
        Ease(&v.turn, t.turn, rate);
        Ease(&v.x, t.x, rate);
        Ease(&v.y, t.y, rate);
    } else if (v.turn <= 1.0f) {
        Ease(&v.turn, t.turn, rate);
        if (v.turn < 0.01f) {
            v.turn = 0.0f;
            v.x = t.x;
            v.y = t.y;
        }
    } else {
        v.turn *= 1.05f;
        if (v.turn > 6.0f) {
            v.turn = 0.0f;
            v.x = t.x;
            v.y = t.y;
        }
    }
    StepFade(&s.readyFade, s.ready != 0, 12);
    StepFade(&s.panelFade, s.ready != 0, 12);
    StepFade(&s.closeUpFade, s.zoomed != 0, 16);
    StepFade(&s.bikeFade, s.shownBike == bike, 32);
    if (s.bikeFade == 0)
        s.shownBike = bike;
}

void Leave(int32_t position)
{
    BikeSelectState& b = g_BikeSelect;
    BikeSelectSlot& s = b.slots[position];
    s.leaving = 1;
    s.target.turn = 0.0f;
    s.target.scale = 0.0f;
    --b.joined;
    LayoutBikeSelectSlots(position, 0);
    Play(kSoundLeave, 1.75f, 50000);
}

void BackToPreviousPage()
{
    if (MenuPage* previous = g_MenuScreen.history[0])
        OpenMenuPage(previous, 1);
}

uint32_t HelpText()
{
    const BikeSelectState& b = g_BikeSelect;
    if (g_GameMode == 11 && !b.rosterEdit)
        return 130;
    if (b.rosterEdit)
        return b.joined == 1 ? 136 : 133;
    switch (b.joined) {
    case 0:
        return 134;
    case 1:
        return SeriesMode() ? 132 : MaximumPlayers() < 2 ? 136 : 135;
    case 2:
        return SeriesMode() ? 131 : 137;
    case 3:
        return 137;
    default:
        return 136;
    }
}

void Create(MenuPage* page)
{
    BikeSelectState& b = g_BikeSelect;
    page->title = RestrictedMode() ? 127 : 109;
    for (int32_t i = 0; i < kBikeChoices; ++i)
        g_Bikes[i] = {i, static_cast<uint32_t>(i)};
    page->items = g_Bikes;
    page->count = kBikeChoices;
    if (g_MenuPadOwner < 0) {
        std::memset(b.slots, 0, sizeof(b.slots));
        b.joined = 0;
        for (int32_t k = 0; k < g_HumanCount && k < kMenuPagePlayers; ++k) {
            int32_t position = k;
            if (b.rosterEdit && g_RacerProfiles[k])
                position = g_RacerProfiles[k]->controllerPort & 3;
            JoinBikeSelectSlot(position, 1);
        }
        b.initialCount = b.joined;
        b.severalPlayers = b.joined != 1;
        b.leftPage = -1;
        for (int32_t p = 0; p < kMenuPagePlayers; ++p) {
            b.attractAngle[p] = 250.0f * static_cast<float>(p);
            b.backdropAngle[p] = 0.0f;
        }
    } else {
        g_MenuPadOwner = -1;
    }
    for (int32_t p = 0; p < kMenuPagePlayers; ++p) {
        const ProfileRecord* profile = b.slots[p].profile ? b.slots[p].profile : g_RacerProfiles[p];
        page->cursor[p] = OpeningBike(profile ? profile->bikeChoice : 0);
        b.slots[p].shownBike = page->cursor[p];
    }
    // The loader brings the bike models and their riders' animations; the
    // riders' models are loaded once at start-up.
    ResetBikeSelectModels();
    LoadBikeSelectPictures();
    b.stopLoader = 0;
    b.loadedAll = 0;
}

void Update(MenuPage* page, MenuPadState* pads, uint32_t focus)
{
    BikeSelectState& b = g_BikeSelect;
    for (int32_t p = 0; p < kMenuPagePlayers; ++p) {
        if (b.slots[p].zoomed)
            b.attractAngle[p] *= 0.9f;
        else
            b.attractAngle[p] += 1.0f;
        if (g_MenuState != kMenuAttractAnyKey)
            b.backdropAngle[p] -= 0.3333f;
        if (g_MenuScreen.level >= 1.0f) {
            if (b.attractAngle[p] >= 180.0f)
                b.attractAngle[p] -= 360.0f;
            if (b.backdropAngle[p] < -180.0f)
                b.backdropAngle[p] += 360.0f;
        }
        if (b.slots[p].profile)
            b.slots[p].profile->bikeChoice = page->cursor[p];
    }
    // The loader runs once, the first time the page is updated after its
    // creation, unless the page is already leaving.
    if (!b.loadedAll && !b.stopLoader)
        b.loadedAll = RunBikeSelectLoader(page->cursor);
    const uint8_t* ratings = BikeModelRatings(page->cursor[0] % kBikeModels);
    for (int32_t i = 0; i < kBikeRatings; ++i)
        b.ratings[i] = static_cast<float>(ratings[i]) / 9.0f;
    BuildStatBarPalette(b.ratingPalette, b.ratings);
    for (int32_t i = 0; i < kBikeRatings; ++i)
        BuildStatGlowPalette(b.glowPalette[i], b.ratingPalette + i * kRatingColours, g_FrontEndTick,
                             b.slots[0].readyFade);

    if (!focus || g_MenuScreen.current == &TournamentRosterPage) {
        for (BikeSelectSlot& s : b.slots)
            if (s.ready) {
                StepFade(&s.readyFade, true, 12);
                StepFade(&s.panelFade, false, 12);
            }
        return;
    }
    const bool calm = g_MenuState == kMenuIdle || g_MenuState == kMenuFadingIn;
    for (int32_t p = 0; p < kMenuPagePlayers; ++p) {
        BikeSelectSlot& s = b.slots[p];
        if (!s.profile) {
            const bool joinAllowed = !SeriesMode() || p == 1;
            if (!b.rosterEdit && calm && (pads[p].pressed & (kButtonA | kButtonStart)) &&
                b.joined < MaximumPlayers() && joinAllowed) {
                JoinBikeSelectSlot(p, 0);
                Play(kSoundJoin, 1.75f, 50000);
            }
            continue;
        }
        GlideSlot(s, page->cursor[p]);
        if (s.leaving && s.view.scale < 0.01f && s.view.turn < 0.01f)
            s = BikeSelectSlot{};
    }
    if (b.joined == 0) {
        const bool back = ((pads[0].pressed | pads[1].pressed | pads[2].pressed | pads[3].pressed) &
                           (kButtonB | kButtonZ)) != 0;
        if (back && g_MenuState == kMenuIdle && b.loadedAll) {
            BackToPreviousPage();
            return;
        }
        OpenZoomCaption(kRepeatingCaption, 0, 255, 255, 255, 64, 0, 96);
    }
    PostScreenMessage(HelpText(), PageTag(page));
}

uint32_t Buttons(MenuPadState* pads, int32_t player)
{
    BikeSelectState& b = g_BikeSelect;
    if (player < 0 || player >= kMenuPagePlayers)
        return 0;
    BikeSelectSlot& s = b.slots[player];
    const MenuPadState& pad = pads[g_ActiveMenuPad & 3];
    if (s.leaving && pad.held)
        return 1;
    if (s.ready && (pad.held & ~(kButtonZ | kButtonB)))
        return 1;
    if (!s.zoomed) {
        if (pad.held & kCLeft)
            b.manualTurn += 0.25f;
        if (pad.held & kCRight)
            b.manualTurn -= 0.25f;
    }
    if (pad.held & kDirections)
        Flash(s);
    if (g_MenuState != kMenuIdle)
        return 0;
    if (pad.pressed & kButtonR) {
        b.leftPage = player;
        g_MenuPadOwner = static_cast<int32_t>(g_ActiveMenuPad & 3);
        Play(kSoundChoose, 1.0f, 0x10000);
        OpenKeyRedefinition(s.profile);
        return 1;
    }
    if (pad.pressed & kButtonL) {
        GameData& g = g_GameData;
        if (b.joined == 2) {
            g.splitSideBySide ^= 1;
        } else if (b.joined == 3) {
            if (!g.threePlayerAlt) {
                g.threePlayerAlt = 1;
                g.splitSideBySide = 1;
            } else if (g.splitSideBySide) {
                g.splitSideBySide = 0;
            } else {
                g.threePlayerAlt = 0;
            }
        }
        LayoutBikeSelectSlots(player, 0);
        Play(kSoundToggle, 1.0f, 0x10000);
        return 1;
    }
    if (pad.pressed & kCUp) {
        s.zoomed = 1;
        LayoutBikeSelectSlots(player, 0);
        Play(kSoundToggle, 1.0f, 0x10000);
        return 1;
    }
    if (pad.pressed & kCDown) {
        s.zoomed = 0;
        Flash(s);
        LayoutBikeSelectSlots(player, 0);
        Play(kSoundToggle, 1.0f, 0x10000);
        return 1;
    }
    return 0;
}

void Confirm(int32_t player)
{
    BikeSelectState& b = g_BikeSelect;
    if (player < 0 || player >= kMenuPagePlayers || !b.slots[player].profile)
        return;
    BikeSelectSlot& s = b.slots[player];
    if (!s.ready)
        Play(kSoundChoose, 1.0f, 0x10000);
    s.ready = 1;
    int32_t ready = 0;
    int32_t flags[kMenuPagePlayers] = {};
    for (int32_t p = 0; p < kMenuPagePlayers; ++p) {
        const BikeSelectSlot& o = b.slots[p];
        if (o.profile && !o.leaving && o.ready) {
            ++ready;
            flags[p] = 1;
        }
    }
    if (ready == b.joined && b.joined >= MinimumPlayers()) {
        b.stopLoader = 1;
        if (b.rosterEdit) {
            OpenMenuPage(&TournamentRosterPage, 1);
            return;
        }
        DebugPrintf("bikes chosen: %d players\n", b.joined);
        AssignHumanProfiles(flags[0], flags[1], flags[2], flags[3]);
        OpenRaceStartScreen(0);
        return;
    }
    s.zoomed = 0;
    Flash(s);
}

void Back(int32_t player)
{
    BikeSelectState& b = g_BikeSelect;
    if (player >= 0 && player < kMenuPagePlayers && b.slots[player].ready) {
        b.slots[player].ready = 0;
        Flash(b.slots[player]);
        Play(kSoundChoose, 1.0f, 0x10000);
        return;
    }
    b.stopLoader = 1;
    if (b.rosterEdit) {
        OpenMenuPage(&TournamentRosterPage, 1);
        return;
    }
    if (g_GameMode == 11) {
        OpenMenuPage(&TournamentBracketPage, 1);
        return;
    }
    const bool mayLeave = player >= 0 && player < kMenuPagePlayers && b.slots[player].profile &&
                          !b.slots[player].leaving && b.joined > std::max(b.initialCount, 1) &&
                          !(SeriesMode() && player == 0);
    if (mayLeave) {
        b.stopLoader = 0;
        Leave(player);
        return;
    }
    BackToPreviousPage();
}

// The player's bike turns as his hub would: the C buttons' turn is added
// once; a step to another bike spins the model edge-on, where it becomes the
// new bike, and back.
uint32_t Animate(MenuPage* page, MenuRingMotion* motion, int32_t player)
{
    if (!motion || player < 0 || player >= kMenuPagePlayers)
        return 0;
    motion->flipY += g_BikeSelect.manualTurn;
    g_BikeSelect.manualTurn = 0.0f;
    MenuScreenState& s = g_MenuScreen;
    RunMenuRingMotion(motion, static_cast<uint32_t>(page->cursor[player]), &s.pointerItem[player],
                      s.turnDirection[player]);
    return 1;
}

// A panel's place on the design screen: the layout's first point is taken
// from the screen's centre, its scale sizes a 110 x 70 panel.
struct PanelRect {
    int16_t x, y, w, h;
};

// The panel scale of a single player: the close-up's frame spans the screen
// at it.
constexpr float kOnePlayerScale = 1.6f;

PanelRect PanelOf(const BikeSelectSlot& s)
{
    const float w = 110.0f * s.view.scale;
    const float h = 70.0f * s.view.scale;
    return {static_cast<int16_t>(160.0f + s.view.x - w / 2), static_cast<int16_t>(120.0f + s.view.y - h / 2),
            static_cast<int16_t>(w), static_cast<int16_t>(h)};
}

void DrawBikeSelectBackdrop(GbiCommand** dl, BikeSelectSlot& s, const PanelRect& r)
{
    int32_t term = 128;
    if (s.flashTime) {
        const int32_t elapsed = static_cast<int32_t>(g_FrontEndTick - s.flashTime);
        const int32_t bright = std::max(255 - 3 * elapsed, 0);
        term = bright * bright * bright / 65536 / 2 + 128;
        if (elapsed > kFlashTicks)
            s.flashTime = 0;
    }
    const auto level = static_cast<uint32_t>(std::clamp(term, 0, 255));
    const uint32_t top = 0xC0000000u | (level / 2) << 16 | (level / 4) << 8 | level / 3;
    const uint32_t bottom = 0xC0000000u | (level / 5) << 16 | (level / 8) << 8 | level / 6;
    SetQuadBatchState(dl, 0, 0, 0, 0, 0, 0);
    BatchQuad(dl, r.x, r.y, r.w, r.h, 0, 0, 0, top, top, bottom, bottom);
    if (s.readyFade > 12) {
        // A lower panel reaches down over the help line at the screen's foot:
        // its ready edge stands above the line's letters, not through them.
        const auto y = static_cast<int16_t>(std::min<int32_t>(r.y + r.h, kScreenMessageTop) - kReadyEdge);
        const uint32_t edge = static_cast<uint32_t>(s.readyFade) << 24 | 0x40FF60u;
        BatchQuad(dl, r.x, y, r.w, kReadyEdge, 0, 0, 0, edge, edge, edge, edge);
    }
    FlushQuadBatch(dl);
}

// The quad colour (alpha, blue, green, red bytes) of a palette colour.
uint32_t QuadColour(uint16_t c)
{
    auto channel = [c](int shift) { return static_cast<uint32_t>((c >> shift & 31) * 255 / 31); };
    return 0xFF000000u | channel(1) << 16 | channel(6) << 8 | channel(11);
}

// The five ratings of position 0's bike as bars of 32 cells, from the glow
// ramps.
void DrawRatingBars(GbiCommand** dl, const PanelRect& r)
{
    const auto x = static_cast<int16_t>(r.x + 8);
    const int32_t width = std::max(r.w / 2, 10);
    SetQuadBatchState(dl, 0, 0, 0, 0, 0, 0);
    for (int32_t i = 0; i < kBikeRatings; ++i) {
        const auto y = static_cast<int16_t>(r.y + r.h - 44 + i * 7);
        for (int32_t k = 0; k < kRatingColours; ++k) {
            const auto left = static_cast<int16_t>(x + width * k / kRatingColours);
            const auto right = static_cast<int16_t>(x + width * (k + 1) / kRatingColours);
            // Each cell shows the middle of its share of the glow ramp.
            constexpr int32_t kShare = kGlowEntries / kRatingColours;
            const uint32_t c = QuadColour(g_BikeSelect.glowPalette[i][k * kShare + kShare / 2]);
            if (right > left)
                BatchQuad(dl, left, y, static_cast<int16_t>(right - left), 4, 0, 0, 0, c, c, c, c);
        }
    }
    FlushQuadBatch(dl);
}

// A panel shows its backdrop, the turning bike and its rider over their
// reflection, the bike and rider names (with the bike's logo for a single
// player), the ratings and, while zoomed, the close-up's frame. It is drawn
// in the design screen's 2D frame, over the rings of bikes.
void DrawPanel(int32_t p)
{
    BikeSelectState& b = g_BikeSelect;
    BikeSelectSlot& s = b.slots[p];
    if (!s.profile || s.view.scale < 0.05f)
        return;
    GbiCommand** dl = &g_DisplayListPtr;
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndOrtho), kMtxProjection | kMtxLoad));
    AppendGbi(dl, dl::Matrix(console::ToConsole(&g_FrontEndView), kMtxLoad));
    const auto alpha = static_cast<int32_t>(std::clamp(g_MenuScreen.level * 255.0f, 0.0f, 255.0f));
    const PanelRect r = PanelOf(s);
    // Plain colours, whatever the ring's cards left bound.
    AppendGbi(dl, dl::NoTexture(true));
    DrawBikeSelectBackdrop(dl, s, r);
    if (p == 0 || b.joined == 1)
        DrawRatingBars(dl, r);
    AppendGbi(dl, dl::NoTexture(false));
    const int32_t fade = s.bikeFade * alpha / 255;
    DrawBikeSelectModel(p, fade);
    BeginText(dl);
    SetTextQuadMode(dl, 0);
    if (fade > 12) {
        const uint16_t* bike = GetText(static_cast<uintptr_t>(s.shownBike + 9));
        char name[sizeof(s.profile->name)] = {};
        std::memcpy(name, s.profile->name, sizeof(name) - 1);
        // mended: a single player's caption names the bike and the rider on
        // one line and stands in for the panel's two lines, which name the
        // same two at the panel's head, where both drawn ran over each other.
        if (b.joined == 1)
            PrintText(dl, "/mzcgrlaslaa", 0, 16, 0xFFFFFF, 0x60C0FF, r.x, r.y + 4, r.w, 20, fade, "", bike,
                      fade, " - ", name);
        else
            PrintText(dl, "/mzpcglra\nls", 0, 13, 0, 0xFFFFFF, 0x60C0FF, fade, r.x, r.y + 4, r.w, 32, name,
                      fade, bike);
    }
    if (s.readyFade > 12)
        PrintText(dl, "/mzclrs", 0, 16, 0x60FF80, s.readyFade * alpha / 255, r.x, r.y + r.h - 22, r.w, 20,
                  GetText(8));
    EndText(dl);
    if (fade > 12 && b.joined == 1)
        DrawBikeLogo(s.shownBike, s.view.x, s.view.y, fade);
    if (s.closeUpFade > 12)
        DrawBikeCloseUpFrame(static_cast<float>(r.x + r.w / 2), static_cast<float>(r.y + r.h / 2),
                             s.view.scale / kOnePlayerScale, s.closeUpFade * alpha / 255);
}

// The menu screen draws a ring for each position that has joined, in order.
int32_t LastRingPosition()
{
    int32_t last = -1;
    for (int32_t p = 0; p < kMenuPagePlayers; ++p)
        if (g_BikeSelect.slots[p].profile)
            last = p;
    return last;
}

// The ring of bikes: each card a little narrower than its share of the
// ring, with room above and below it. The hub, which the panel covers, is
// laid out in five sectors, one per rating.
void LayoutBikeRing(MenuRingLayout* layout)
{
    layout->texScaleOuter *= 0.95f;
    layout->texScaleInner *= 0.95f;
    layout->texelsAbove = 64.0f;
    layout->texelsBelow = 50.0f;
    layout->hubSegments = kBikeRatings;
    layout->hubRounding = 1;
}

// Rings are sized from the panel scale so that four fit the screen: the
// card frames the panel above and below. They lie behind the panel's bike.
constexpr float kRingSize = 0.8f;
constexpr float kRingBehind = 90.0f;
// The ring's centre on the design screen; the panels are placed from the
// screen's middle.
constexpr float kPanelFromRingX = 160.0f - 140.0f, kPanelFromRingY = 120.0f - 122.0f;

// A player's ring follows his panel: it glides and grows with it, and with
// the page's fade-in (only the ring of the player who went to another page,
// when one did).
void PlaceBikeRing(MenuRingSettings* settings, int32_t player)
{
    const BikeSelectState& b = g_BikeSelect;
    const BikePanelView& v = b.slots[player & 3].view;
    float eased = 1.0f;
    if (b.leftPage < 0 || b.leftPage == player) {
        const float t = std::clamp(g_MenuScreen.level, 0.0f, 1.0f);
        eased = t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    }
    settings->ringOffset[0] = v.x + kPanelFromRingX;
    settings->ringOffset[1] = v.y + kPanelFromRingY;
    settings->ringOffset[2] = v.z + kRingBehind;
    // The ring is the panel's backdrop: it turns slowly with the backdrop
    // angle.
    settings->ringRotation[2] = b.backdropAngle[player & 3];
    settings->ringScale *= v.scale * kRingSize * eased;
    settings->hubOffset[0] = v.x2 + kPanelFromRingX;
    settings->hubOffset[1] = v.y2 + kPanelFromRingY + v.lift;
    settings->hubOffset[2] = v.z2 + kRingBehind;
    settings->hubScale *= v.scale2 * kRingSize * eased;
    // The panel stands where the hub would: no rim of its own.
    settings->noHubRim = 1;
}

}  // namespace

void BuildStatBarPalette(uint16_t* palette, const float ratings[kBikeRatings])
{
    // Each bar's gradient, from its start to its end (red, green, blue).
    static constexpr uint8_t kBarColours[kBikeRatings][2][3] = {
        {{40, 200, 255}, {30, 90, 255}},   {{60, 255, 160}, {20, 140, 90}},
        {{255, 220, 60}, {230, 110, 20}},  {{255, 120, 200}, {170, 40, 140}},
        {{200, 200, 255}, {110, 90, 230}},
    };
    for (int32_t i = 0; i < kBikeRatings; ++i) {
        const auto filled = static_cast<int32_t>(std::clamp(ratings[i], 0.0f, 1.0f) * 31.0f + 0.25f);
        for (int32_t k = 0; k < kRatingColours; ++k) {
            uint16_t c = kRatingGrey;
            if (k < filled) {
                c = 1;
                for (int ch = 0; ch < 3; ++ch) {
                    const int32_t from = kBarColours[i][0][ch], to = kBarColours[i][1][ch];
                    const int32_t v = from + (to - from) * k / (kRatingColours - 1);
                    c = static_cast<uint16_t>(c | (v >> 3) << (11 - 5 * ch));
                }
            }
            palette[i * kRatingColours + k] = c;
        }
    }
}

void BuildStatGlowPalette(uint16_t* ramp, const uint16_t* bar, uint32_t tick, int32_t readyFade)
{
    const int32_t start = static_cast<int32_t>(tick % 96 * 4) - 64;
    const int32_t fade = std::clamp(readyFade, 0, 255);
    for (int32_t j = 0; j < kGlowEntries; ++j) {
        const uint16_t c = bar[j * kRatingColours / kGlowEntries];
        const int32_t into = j - start;
        const int32_t lift = into >= 0 && into < kGlowWidth ? 2 * std::min(into, kGlowWidth - 1 - into) : 0;
        uint16_t out = 1;
        for (const int shift : {11, 6, 1}) {
            const int32_t grey = (kRatingGrey >> shift & 31) * 255 / 31;
            int32_t v = std::min((c >> shift & 31) * 255 / 31 + lift, 255);
            v += (grey - v) * fade / 255;
            out = static_cast<uint16_t>(out | (v >> 3) << shift);
        }
        ramp[j] = out;
    }
}

const uint8_t* BikeModelRatings(int32_t model)
{
    return kRatings[model >= 0 && model < kBikeModels ? model : 0];
}

int32_t BikeLocked(int32_t bike)
{
    if (bike < 0 || bike >= kBikeChoices)
        return 1;
    const bool big = bike >= 10 && bike < kBikeModels;
    if (RestrictedMode() && big)
        return 1;
    if (bike >= kBikeModels && !g_BikeWonFlags[bike - kBikeModels])
        return 1;
    if (big && !g_CupLevel[bike - 10])
        return 1;
    return 0;
}

int32_t OpeningBike(int32_t bike)
{
    if (!BikeLocked(bike))
        return bike;
    // A choice outside the 26 bikes has no standard version to fall back on.
    if (bike < 0 || bike >= kBikeChoices)
        return 0;
    const int32_t standard = bike % kBikeModels;
    return BikeLocked(standard) ? 0 : standard;
}

BikePanelView BikePanelLayout(int32_t players, int32_t k, int32_t sideBySide, int32_t threeAlt)
{
    const PanelPlace* row = nullptr;
    switch (players) {
    case 1:
        row = &kOne;
        break;
    case 2:
        row = sideBySide ? kTwoSide : kTwoStacked;
        break;
    case 3:
        row = !threeAlt ? kThree : sideBySide ? kThreeAltSide : kThreeAltStacked;
        break;
    default:
        row = kFour;
        break;
    }
    const int32_t count = std::clamp(players, 1, kMenuPagePlayers);
    const PanelPlace& p = row[std::clamp(k, 0, count - 1)];
    BikePanelView v{p.x, p.y, -50.0f, 0.0f, p.x, p.y, p.z2, p.scale, p.scale2, 0.0f};
    if (players == 1) {
        v.turn = 1.5f;
        v.x2 = 20.0f;
        v.y2 = 4.0f;
    }
    return v;
}

void LayoutBikeSelectSlots(int32_t position, uint32_t initial)
{
    BikeSelectState& b = g_BikeSelect;
    const GameData& g = g_GameData;
    int32_t k = 0;
    for (int32_t p = 0; p < kMenuPagePlayers; ++p) {
        BikeSelectSlot& s = b.slots[p];
        if (!s.profile || s.leaving)
            continue;
        s.target = BikePanelLayout(b.joined, k++, g.splitSideBySide, g.threePlayerAlt);
        if (MinimumPlayers() > 1) {
            s.target.turn = 0.0f;
            if (b.joined == 1)
                s.target.scale = (s.target.scale + s.target.scale2) / 2.0f;
        }
        if (s.zoomed) {
            s.target.z2 = -180.0f;
            s.target.scale = s.target.scale2;
            s.target.lift = -12.0f;
        }
        if (initial) {
            s.view = s.target;
        } else if (p == position) {
            s.view = BikePanelView{};
            s.view.scale = 0.01f;
            s.view.scale2 = 0.01f;
        }
    }
}

void JoinBikeSelectSlot(int32_t position, uint32_t initial)
{
    BikeSelectState& b = g_BikeSelect;
    if (position < 0 || position >= kMenuPagePlayers)
        return;
    BikeSelectSlot& s = b.slots[position];
    int32_t source = position;
    if (b.rosterEdit)
        source = b.joined;
    s = BikeSelectSlot{};
    s.profile = g_RacerProfiles[source & (kRacerSlots - 1)];
    s.shownBike = s.profile ? s.profile->bikeChoice : 0;
    ++b.joined;
    if (b.joined > 1)
        b.severalPlayers = 1;
    EndZoomCaption();
    LayoutBikeSelectSlots(position, initial);
}

uint32_t BikeSelectHandler(MenuPadState* pads, MenuPage* page, uint32_t message, uintptr_t arg,
                           int32_t player)
{
    BikeSelectState& b = g_BikeSelect;
    switch (message) {
    case kPageCreate:
        Create(page);
        return 0;
    case kPageDestroy:
        b.stopLoader = 1;
        // The "press START" caption belongs to this page; it must not keep
        // flying over the next one.
        EndZoomCaption();
        ReleaseBikeSelectModels();
        return 0;
    case kPageUpdate:
        Update(page, pads, static_cast<uint32_t>(arg));
        return 0;
    case kPageDraw:
        // Without a ring (no bike pictures) the panels are drawn here.
        if (player < 0 && !page->ring.list)
            for (int32_t p = 0; p < kMenuPagePlayers; ++p)
                DrawPanel(p);
        return 0;
    case kPageRingEnd:
        // After the last ring, so that no ring covers a panel.
        if (player >= 0 && player == LastRingPosition())
            for (int32_t p = 0; p < kMenuPagePlayers; ++p)
                DrawPanel(p);
        return 0;
    case kPageLayout:
        if (arg)
            LayoutBikeRing(reinterpret_cast<MenuRingLayout*>(arg));
        return 0;
    case kPageRingSettings:
        if (arg && player >= 0 && player < kMenuPagePlayers)
            PlaceBikeRing(reinterpret_cast<MenuRingSettings*>(arg), player);
        return 0;
    case kPageInput:
        return Buttons(pads, player);
    case kPageConfirm:
        Confirm(player);
        return 0;
    case kPageBack:
        Back(player);
        return 0;
    case kPageAnimate:
        return Animate(page, reinterpret_cast<MenuRingMotion*>(arg), player);
    case kPageIdle:
        return b.severalPlayers ? static_cast<uint32_t>(-1) : 1;
    case kPagePerPlayer:
        return player < 0 ? 1 : b.slots[player & 3].profile != nullptr;
    case kPageItemDisabled:
        return static_cast<uint32_t>(BikeLocked(static_cast<int32_t>(arg)));
    default:
        return 0;
    }
}
