// The depth image a race frame leaves for the lens-flare test.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "host/ddraw.h"
#include "render/display_list_internal.h"

#include "render/frame_depth_image.h"
#include "tests/render/gbi_rig.h"

namespace {

using gbi::List;
using gbi::Rig;
using gbi::V;

TEST(FrameDepthImage, EncodesTheConsolesCompressedDepth)
{
    struct Case {
        uint32_t depth;
        uint16_t sample;
    } cases[] = {
        {0, 0x0000},       {64, 0x0004},      {127, 0x0004},     {0x1FFFF, 0x1FFC},
        {0x20020, 0x2004}, {0x3F800, 0xE000}, {0x3FFFF, 0xFFFC}, {0x50000, 0xFFFC},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeConsoleDepth(c.depth), c.sample) << std::hex << c.depth;
}

// A 640 × 480 display drawing a 320 × 240 frame: one sample per frame
// pixel, the depth under its centre, written only when asked for.
TEST(FrameDepthImage, HoldsTheFramesProjectedDepthWhenAskedFor)
{
    Rig rig;
    rig.FillDepth(1.0f);
    List list;
    // z 128 of the rig's scene projects to depth 0.5; the triangle covers the
    // left half of the frame's middle row.
    list.Scene().Vertices({V(-160, -100, 128), V(0, 0, 128), V(-160, 100, 128)}).Tri1(0, 1, 2).End();
    rig.Run(list);

    g_FrameDepthImageWanted = 1;
    CaptureFrameDepthImage(rig.zbuffer());
    EXPECT_EQ(g_FrameDepthImageWanted, 0);
    FrameDepthImage image = LastFrameDepthImage();
    ASSERT_TRUE(image.Present());
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 240);
    EXPECT_NEAR(image.At(20, 120), EncodeConsoleDepth(0x1FFFF), 4);
    EXPECT_EQ(image.At(300, 120), 0xFFFC) << "nothing drawn: the far depth";
    EXPECT_EQ(image.At(20, 10), 0xFFFC);

    // Unasked, the last image stays, kept whole before the surface is
    // drawn again.
    SettleFrameDepthImage(false);
    rig.FillDepth(0.5f);
    CaptureFrameDepthImage(rig.zbuffer());
    image = LastFrameDepthImage();
    EXPECT_NE(image.samples, nullptr);
    EXPECT_NEAR(image.At(20, 120), EncodeConsoleDepth(0x1FFFF), 4);
    EXPECT_EQ(image.At(300, 120), 0xFFFC);

    // A frame that takes its own image drops the one held until then.
    g_FrameDepthImageWanted = 1;
    CaptureFrameDepthImage(rig.zbuffer());
    SettleFrameDepthImage(true);
    EXPECT_FALSE(LastFrameDepthImage().Present());
    CaptureFrameDepthImage(rig.zbuffer());
    EXPECT_FALSE(LastFrameDepthImage().Present()) << "not asked for";
}

// Samples read one by one from the held surface are those of the whole
// conversion, at every point, the edges included, for display sizes that
// are whole, fractional and smaller multiples of the frame.
TEST(FrameDepthImage, SamplesReadOneByOneAreTheWholeImages)
{
    struct Case {
        int displayWidth, displayHeight;
        int32_t frameWidth, frameHeight;
    } cases[] = {{640, 480, 320, 240},
                 {1920, 1080, 320, 240},
                 {1000, 700, 448, 336},
                 {300, 200, 320, 240},
                 {640, 480, 192, 144}};
    for (const Case& c : cases) {
        Rig rig(c.displayWidth, c.displayHeight);
        g_Gbi.frame.width = c.frameWidth;
        g_Gbi.frame.height = c.frameHeight;
        // Depths all over the viewport's range and a little beyond it, a
        // different one in each display pixel.
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        ASSERT_EQ(rig.zbuffer()->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        for (DWORD y = 0; y < desc.dwHeight; ++y) {
            auto* row = reinterpret_cast<float*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            for (DWORD x = 0; x < desc.dwWidth; ++x)
                row[x] = 0.49f + 0.27f * static_cast<float>((x * 37 + y * 101) % 1009) / 1009.0f;
        }
        rig.zbuffer()->Unlock(nullptr);

        g_FrameDepthImageWanted = 1;
        CaptureFrameDepthImage(rig.zbuffer());
        FrameDepthImage held = LastFrameDepthImage();
        ASSERT_TRUE(held.onSurface);
        ASSERT_EQ(held.samples, nullptr);
        std::vector<uint16_t> points;
        for (int32_t y = 0; y < c.frameHeight; ++y)
            for (int32_t x = 0; x < c.frameWidth; ++x)
                points.push_back(held.At(x, y));

        SettleFrameDepthImage(false);
        const FrameDepthImage whole = LastFrameDepthImage();
        ASSERT_NE(whole.samples, nullptr);
        ASSERT_EQ(whole.width, c.frameWidth);
        ASSERT_EQ(whole.height, c.frameHeight);
        const std::vector<uint16_t> all(whole.samples, whole.samples + points.size());
        EXPECT_EQ(points, all) << c.displayWidth << " x " << c.displayHeight;
        EXPECT_GT(std::set<uint16_t>(all.begin(), all.end()).size(), 200u) << "a varied image";
    }
}

}  // namespace
