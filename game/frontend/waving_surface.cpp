/*
 * Animates and draws a waving cloth grid. WaveInit zeroes the state and gets vertex memory, and
 * WaveSetPicture attaches a texture. WaveStep runs once per update: it shifts each row's sample
 * history and advances the phases. WaveDraw turns that history into the vertices of the current
 * frame parity's half and appends the draw commands. DrawLanguageFlag wraps WaveDraw in a pushed,
 * flattening matrix.
 */
#include "frontend/waving_surface.h"
#include "present/frame/game_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/vector_math.h"
#include "data/handle_heap.h"
#include "render/display_list.h"
#include "render/gbi_builders.h"

namespace {

constexpr float kTwoPi = 6.28318530717959f;
// Two whole grids, one per frame parity, which WaveDraw chooses between.
constexpr uint32_t kVertexBytes = 2 * kWaveVertices * sizeof(Vtx);

// The phase pair each row samples: the rows interleave three waves.
constexpr int kRowPhases[kWaveRows][2] = {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}};
constexpr float kPhaseSteps[3] = {0.07f, 0.08f, 0.09f};
constexpr float kWindStep = 0.1f;

}  // namespace

void WaveInit(WaveState* state, bool fromArena)
{
    std::memset(state, 0, sizeof(WaveState));
    // Speed, amplitude and rate start at 1, so a fresh surface waves at full strength; history and
    // phases start at 0.
    state->speed = state->amplitude = state->rate = 1.0f;
    if (fromArena) {
        state->vertices = static_cast<Vtx*>(console::RamReserve(kVertexBytes, 16, "waving surface"));
    } else {
        state->vertexHandle = HandleAlloc(kVertexBytes);
        state->vertices = static_cast<Vtx*>(HandleToPointer(state->vertexHandle));
    }
}

void WaveSetPicture(WaveState* state, console::Addr loadList, console::Addr texture, uint32_t width,
                    uint32_t height)
{
    state->loadList = loadList;
    state->texture = texture;
    state->width = width;
    state->height = height;
}

void WaveFree(WaveState* state)
{
    if (state->vertexHandle)
        HandleFree(state->vertexHandle);
    if (state->bankHandle)
        HandleFree(state->bankHandle);
    // With both handles cleared, a second WaveFree frees nothing. An arena surface has zero
    // handles, so its memory is left in place. The null vertices pointer makes WaveDraw return
    // early.
    state->vertexHandle = state->bankHandle = 0;
    state->vertices = nullptr;
}

float WaveSample(const WaveState& state, float pA, float pB)
{
    // Two nested sines weighted 1:3 and both shifted by windOffset; because the weights sum to 1,
    // the result stays within -1..1.
    return 0.25f * std::sin(std::sin(pA) + state.windOffset) +
           0.75f * std::sin(std::sin(pB) + state.windOffset);
}

void WaveStep(WaveState* state)
{
    // Moves every row one slot older and drops slot kWaveHistory-1, freeing slot 0 for this
    // update's samples.
    std::memmove(&state->history[1], &state->history[0], sizeof(state->history[0]) * (kWaveHistory - 1));
    for (int r = 0; r < kWaveRows; ++r)
        state->history[0][r] =
            WaveSample(*state, state->phase[kRowPhases[r][0]], state->phase[kRowPhases[r][1]]);
    state->windOffset += state->speed * 0.1f;
    state->windOffset += std::sin(state->windPhase) * state->speed / 8.0f;
    // While winding down, windOffset keeps moving. A phase at or below 0.001 stays put; otherwise
    // 6.25 plus 0.07 reaches 6.32, which is at least 2π, so it drops to 0 and rests.
    if (state->rate < 0.001f) {
        // Winding down: each phase runs on to a whole turn, then rests at 0.
        auto settle = [](float* phase, float step) {
            if (*phase > 0.001f) {
                *phase += step;
                if (*phase >= kTwoPi)
                    *phase = 0.0f;
            }
        };
        settle(&state->windPhase, kWindStep);
        for (int i = 0; i < 3; ++i)
            settle(&state->phase[i], kPhaseSteps[i]);
        return;
    }
    auto advance = [](float* phase, float step) {
        *phase += step;
        // Subtracting rather than zeroing keeps the overshoot, so the wave stays smooth across the
        // wrap.
        if (*phase >= kTwoPi)
            *phase -= kTwoPi;
    };
    advance(&state->windPhase, state->rate * kWindStep);
    for (int i = 0; i < 3; ++i)
        advance(&state->phase[i], state->rate * kPhaseSteps[i]);
}

void WaveDraw(WaveState* state, GbiCommand** out, uint32_t alpha, uint32_t colour)
{
    if (state->vertices == nullptr)
        return;
    // The low bit of g_FrameParity picks half 0 or half 1.
    Vtx* half = state->vertices + (g_FrameParity & 1) * kWaveVertices;
    const uint32_t red = colour >> 24, green = (colour >> 16) & 0xFF, blue = (colour >> 8) & 0xFF;
    // mended: a picture of no size maps to texel 0 instead of wrapping below it.
    const int32_t w = state->width > 0 ? static_cast<int32_t>(state->width) - 1 : 0;
    const int32_t h = state->height > 0 ? static_cast<int32_t>(state->height) - 1 : 0;
    for (int r = 0; r < kWaveRows; ++r) {
        for (int c = 0; c < kWaveColumns; ++c) {
            // Column c reads slot c*63/7 = 9c, so column 0 shows the newest sample and column 7
            // shows slot 63, the oldest. Because d scales with c, column 0 never moves.
            const float s = state->history[c * (kWaveHistory - 1) / (kWaveColumns - 1)][r];
            const float d = static_cast<float>(c) * s * state->amplitude / 8.0f;
            const uint32_t k =
                static_cast<uint32_t>(std::clamp(static_cast<int>(192.0f - 128.0f * d), 0, 255));
            Vtx& v = half[r * kWaveColumns + c];
            // Columns span 0..320 and rows span 0..240, each nudged by d.
            v.x = static_cast<int16_t>(c * 320 / 7 + static_cast<int>(4.0f * d));
            v.y = static_cast<int16_t>(static_cast<int>(r * 240 / 4 + 8.0f * d));
            v.z = static_cast<int16_t>(static_cast<int>(32.0f * d));
            v.flag = 0;
            // Texture coordinates are in 1/32 texel units, so for a width of 64, column 7 gets
            // 63*32.
            v.s = static_cast<int16_t>(c * w * 32 / 7);
            v.t = static_cast<int16_t>(r * h * 32 / 4);
            v.rgba[0] = static_cast<uint8_t>(k * red / 255);
            v.rgba[1] = static_cast<uint8_t>(k * green / 255);
            v.rgba[2] = static_cast<uint8_t>(k * blue / 255);
            v.rgba[3] = 255;
        }
    }
    AppendGbi(out, dl::RenderPreset(alpha >= 255 ? kPresetOpaque : kPresetConstantAlpha, alpha));
    if (state->loadList)
        AppendGbi(out, dl::Call(state->loadList));
    AppendGbi(out, dl::NoTexture(state->loadList == 0));
    for (int r = 0; r < kWaveRows - 1; ++r) {
        // Loads rows r and r+1 as indices 0–7 and 8–15. Each Tri2 then fills the quad between
        // columns c and c+1 with two triangles.
        AppendGbi(out, dl::Vertices(console::ToConsole(half + r * kWaveColumns), 2 * kWaveColumns, 0));
        for (uint32_t c = 0; c < kWaveColumns - 1; ++c)
            AppendGbi(out, dl::Tri2(c, c + 9, c + 1, c, c + 8, c + 9));
    }
    // Turns texturing back on and resets the render preset after the cloth.
    AppendGbi(out, dl::NoTexture(false));
    AppendGbi(out, dl::PipeSync());
    AppendGbi(out, dl::RenderPreset(kPresetAutoReset, 0));
}

void DrawLanguageFlag(WaveState* state, uint32_t colour)
{
    Mtx* slot = TakeMatrixSlot();
    // Without a free matrix slot, the flag is skipped this frame.
    if (slot == nullptr)
        return;
    Mtx translate, scale;
    // Centres the 320 by 240 grid on the origin, scales it by 0.4 and 0.45, and flattens z to 0.
    MakeTranslate(&translate, -160.0f, -120.0f, 0.0f);
    MakeScale(&scale, 0.4f, 0.45f, 0.0f);
    MatMul(&translate, &scale, slot);
    AppendGbi(dl::Matrix(console::ToConsole(slot), kMtxPush));
    WaveDraw(state, &g_DisplayListPtr, 255, colour);
    AppendGbi(dl::PopMatrix());
}
