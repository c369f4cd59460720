#include "render/frame_depth_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/ddraw.h"
#include "render/display_list_internal.h"

int32_t g_FrameDepthImageWanted = 0;

namespace {

constexpr uint32_t kFullDepth = 0x3FFFF;

// How a frame pixel's sample comes from the depth surface: the display
// pixel under the console pixel's centre, its depth turned back into the
// projected z/w with the viewport of the frame's views.
struct Mapping {
    int32_t width = 0;  // the frame's
    int32_t height = 0;
    DWORD surfaceWidth = 0;
    DWORD surfaceHeight = 0;
    float stepX = 0.0f;
    float stepY = 0.0f;
    float gain = 0.0f;
    float offset = 0.0f;

    DWORD Column(int32_t x) const
    {
        return std::min(static_cast<DWORD>((static_cast<float>(x) + 0.5f) * stepX), surfaceWidth - 1);
    }
    DWORD Row(int32_t y) const
    {
        return std::min(static_cast<DWORD>((static_cast<float>(y) + 0.5f) * stepY), surfaceHeight - 1);
    }
    uint16_t Sample(float depth) const
    {
        const float z = depth * gain - offset;
        return EncodeConsoleDepth(static_cast<uint32_t>(std::clamp(z, 0.0f, static_cast<float>(kFullDepth))));
    }
};

std::vector<uint16_t> g_samples;
std::vector<uint32_t> g_columns;  // the display column under each frame column
FrameDepthImage g_image = {nullptr, 0, 0};
// The surface an image is held on (a reference kept), and its mapping.
IDirectDrawSurface* g_held = nullptr;
Mapping g_heldMapping;

// The console's compressed depth format: from each exponent on, the depth
// range it covers starts here and its mantissa drops this many low bits.
constexpr uint32_t kExponentStart[8] = {0, 0x20000, 0x30000, 0x38000, 0x3C000, 0x3E000, 0x3F000, 0x3F800};
constexpr uint32_t kExponentShift[8] = {6, 5, 4, 3, 2, 1, 0, 0};

// The surface locked for reading: its rows of floats. False when it cannot
// be read as this host's depth surfaces are (one float per pixel).
bool LockDepth(IDirectDrawSurface* zBuffer, DDSURFACEDESC& desc)
{
    desc = DDSURFACEDESC{};
    desc.dwSize = sizeof desc;
    if (zBuffer->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK)
        return false;
    if (desc.ddpfPixelFormat.dwZBufferBitDepth == 32 && desc.lpSurface && desc.dwWidth > 0 &&
        desc.dwHeight > 0)
        return true;
    zBuffer->Unlock(nullptr);
    return false;
}

const float* DepthRow(const DDSURFACEDESC& desc, DWORD row)
{
    return reinterpret_cast<const float*>(static_cast<const uint8_t*>(desc.lpSurface) +
                                          static_cast<size_t>(row) * static_cast<size_t>(desc.lPitch));
}

void ReleaseHeld()
{
    if (g_held)
        g_held->Release();
    g_held = nullptr;
}

// Every sample of the held image, from the surface as locked.
void ConvertWhole(const DDSURFACEDESC& desc, const Mapping& m)
{
    g_samples.resize(static_cast<size_t>(m.width) * static_cast<size_t>(m.height));
    g_columns.resize(static_cast<size_t>(m.width));
    for (int32_t x = 0; x < m.width; ++x)
        g_columns[static_cast<size_t>(x)] = m.Column(x);
    uint16_t* out = g_samples.data();
    for (int32_t y = 0; y < m.height; ++y) {
        const float* depth = DepthRow(desc, m.Row(y));
        for (int32_t x = 0; x < m.width; ++x)
            *out++ = m.Sample(depth[g_columns[static_cast<size_t>(x)]]);
    }
}

}  // namespace

uint16_t EncodeConsoleDepth(uint32_t depth)
{
    depth = std::min(depth, kFullDepth);
    // The exponent is the count of leading ones of the 18 bits, at most 7.
    const auto ones = static_cast<uint32_t>(__builtin_clz(~(depth << 14)));
    const uint32_t e = std::min(ones, 7u);
    const uint32_t mantissa = std::min((depth - kExponentStart[e]) >> kExponentShift[e], 0x7FFu);
    return static_cast<uint16_t>(e << 13 | mantissa << 2);
}

uint16_t FrameDepthImage::At(int32_t x, int32_t y) const
{
    if (samples)
        return samples[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    DDSURFACEDESC desc;
    // A held surface lost since holds no depth: nothing drawn there.
    if (!onSurface || !g_held || !LockDepth(g_held, desc))
        return EncodeConsoleDepth(kFullDepth);
    const uint16_t sample =
        g_heldMapping.Sample(DepthRow(desc, g_heldMapping.Row(y))[g_heldMapping.Column(x)]);
    g_held->Unlock(nullptr);
    return sample;
}

void CaptureFrameDepthImage(IDirectDrawSurface* zBuffer)
{
    if (!g_FrameDepthImageWanted || !zBuffer)
        return;
    g_FrameDepthImageWanted = 0;
    DDSURFACEDESC desc;
    if (!LockDepth(zBuffer, desc))
        return;
    // This host's depth surfaces hold one float per pixel, the depth the
    // vertex projection wrote: (translation + z/w × scale) / 1024 of the
    // viewport.
    const ConsoleFrameSize frame = g_Gbi.frame;
    const float scale = g_Geometry.viewScaleZ != 0.0f ? g_Geometry.viewScaleZ : 511.0f / 4.0f;
    const float translation = g_Geometry.viewScaleZ != 0.0f ? g_Geometry.viewTransZ : 511.0f / 4.0f + 512.0f;
    // depth × 1024 − translation, over the scale, to 18 bits in one step.
    const float full = static_cast<float>(kFullDepth);
    Mapping m;
    m.width = frame.width;
    m.height = frame.height;
    m.surfaceWidth = desc.dwWidth;
    m.surfaceHeight = desc.dwHeight;
    m.stepX = static_cast<float>(desc.dwWidth) / static_cast<float>(frame.width);
    m.stepY = static_cast<float>(desc.dwHeight) / static_cast<float>(frame.height);
    m.gain = 1024.0f / scale * full;
    m.offset = translation / scale * full;
    zBuffer->Unlock(nullptr);
    if (zBuffer != g_held) {
        zBuffer->AddRef();
        ReleaseHeld();
        g_held = zBuffer;
    }
    g_heldMapping = m;
    g_image = {nullptr, frame.width, frame.height, true};
}

void SettleFrameDepthImage(bool replaced)
{
    if (!g_held)
        return;
    DDSURFACEDESC desc;
    if (replaced) {
        g_image = {nullptr, 0, 0};
    } else if (LockDepth(g_held, desc)) {
        ConvertWhole(desc, g_heldMapping);
        g_held->Unlock(nullptr);
        g_image = {g_samples.data(), g_heldMapping.width, g_heldMapping.height};
    } else {
        g_image = {nullptr, 0, 0};  // lost: no depth left to read
    }
    ReleaseHeld();
}

FrameDepthImage LastFrameDepthImage()
{
    return g_image;
}
