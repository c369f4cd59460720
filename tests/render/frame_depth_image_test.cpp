// The depth image a race frame leaves for the lens-flare test.
#include <gtest/gtest.h>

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
    ASSERT_NE(image.samples, nullptr);
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 240);
    EXPECT_NEAR(image.samples[120 * 320 + 20], EncodeConsoleDepth(0x1FFFF), 4);
    EXPECT_EQ(image.samples[120 * 320 + 300], 0xFFFC) << "nothing drawn: the far depth";
    EXPECT_EQ(image.samples[10 * 320 + 20], 0xFFFC);

    // Unasked, the last image stays.
    rig.FillDepth(0.5f);
    CaptureFrameDepthImage(rig.zbuffer());
    EXPECT_EQ(LastFrameDepthImage().samples[120 * 320 + 300], 0xFFFC);
}

}  // namespace
