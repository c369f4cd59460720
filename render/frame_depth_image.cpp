#include "render/frame_depth_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/ddraw.h"
#include "render/display_list_internal.h"

int32_t g_FrameDepthImageWanted = 0;

namespace {

constexpr uint32_t kFullDepth = 0x3FFFF;

std::vector<uint16_t> g_samples;
std::vector<uint32_t> g_columns;  // the display column under each frame column
FrameDepthImage g_image = {nullptr, 0, 0};

// The console's compressed depth format: from each exponent on, the depth
// range it covers starts here and its mantissa drops this many low bits.
constexpr uint32_t kExponentStart[8] = {0, 0x20000, 0x30000, 0x38000, 0x3C000, 0x3E000, 0x3F000, 0x3F800};
constexpr uint32_t kExponentShift[8] = {6, 5, 4, 3, 2, 1, 0, 0};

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

void CaptureFrameDepthImage(IDirectDrawSurface* zBuffer)
{
    if (!g_FrameDepthImageWanted || !zBuffer)
        return;
    g_FrameDepthImageWanted = 0;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    if (zBuffer->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK)
        return;
    // This host's depth surfaces hold one float per pixel, the depth the
    // vertex projection wrote: (translation + z/w × scale) / 1024 of the
    // viewport. Inverted here with the viewport of the frame's views.
    if (desc.ddpfPixelFormat.dwZBufferBitDepth == 32 && desc.lpSurface && desc.dwWidth > 0 &&
        desc.dwHeight > 0) {
        const ConsoleFrameSize frame = g_Gbi.frame;
        const float scale = g_Geometry.viewScaleZ != 0.0f ? g_Geometry.viewScaleZ : 511.0f / 4.0f;
        const float translation =
            g_Geometry.viewScaleZ != 0.0f ? g_Geometry.viewTransZ : 511.0f / 4.0f + 512.0f;
        g_samples.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
        g_columns.resize(static_cast<size_t>(frame.width));
        const float stepX = static_cast<float>(desc.dwWidth) / static_cast<float>(frame.width);
        const float stepY = static_cast<float>(desc.dwHeight) / static_cast<float>(frame.height);
        // The display pixel under each console pixel's centre.
        for (int32_t x = 0; x < frame.width; ++x)
            g_columns[static_cast<size_t>(x)] =
                std::min(static_cast<DWORD>((static_cast<float>(x) + 0.5f) * stepX), desc.dwWidth - 1);
        // depth × 1024 − translation, over the scale, to 18 bits in one step.
        const float full = static_cast<float>(kFullDepth);
        const float gain = 1024.0f / scale * full, offset = translation / scale * full;
        const auto* bytes = static_cast<const uint8_t*>(desc.lpSurface);
        uint16_t* out = g_samples.data();
        for (int32_t y = 0; y < frame.height; ++y) {
            const auto row =
                std::min(static_cast<DWORD>((static_cast<float>(y) + 0.5f) * stepY), desc.dwHeight - 1);
            const auto* depth =
                reinterpret_cast<const float*>(bytes + static_cast<size_t>(row) * desc.lPitch);
            for (int32_t x = 0; x < frame.width; ++x) {
                const float z = depth[g_columns[static_cast<size_t>(x)]] * gain - offset;
                *out++ = EncodeConsoleDepth(static_cast<uint32_t>(std::clamp(z, 0.0f, full)));
            }
        }
        g_image = {g_samples.data(), frame.width, frame.height};
    }
    zBuffer->Unlock(nullptr);
}

FrameDepthImage LastFrameDepthImage()
{
    return g_image;
}
