// The zoom caption: one at a time, a single flight closes by itself, the
// repeating kind keeps flying until ended and then fades out.
#include "frontend/zoom_caption.h"

#include <gtest/gtest.h>

namespace {

struct ZoomCaptionTest : ::testing::Test {
    void SetUp() override { ResetPanels(); }

    bool Closing() const
    {
        for (int32_t i = 0; i < static_cast<int32_t>(PanelCount()); ++i) {
            uint32_t flags = 0;
            if (PanelAt(i, &flags) == &ZoomCaptionPanel)
                return (flags & kPanelClosing) != 0;
        }
        return true;
    }

    // Runs until the caption asks to close; the number of runs.
    int RunsUntilClosed(int limit)
    {
        for (int n = 1; n <= limit; ++n) {
            ZoomCaptionUpdate();
            if (Closing())
                return n;
        }
        return -1;
    }
};

TEST_F(ZoomCaptionTest, ASecondOpenKeepsTheFirstAndAFlightClosesByItself)
{
    EXPECT_EQ(OpenZoomCaption(50, 0, 1, 2, 3, 4, 5, 6), 0);
    EXPECT_EQ(OpenZoomCaption(60, 0, 9, 9, 9, 9, 9, 9), 1);
    EXPECT_EQ(g_ZoomCaption.kind, 50u);
    EXPECT_EQ(g_ZoomCaption.first[2], 3);
    const int runs = RunsUntilClosed(400);
    EXPECT_GE(runs, 166);
    EXPECT_LE(runs, 167);
}

TEST_F(ZoomCaptionTest, TheRepeatingKindFliesUntilEndedThenFades)
{
    OpenZoomCaption(kRepeatingCaption, 0, 255, 255, 255, 64, 0, 96);
    EXPECT_EQ(RunsUntilClosed(1000), -1);
    EXPECT_GE(g_ZoomCaption.t, 0.0f);
    EXPECT_LT(g_ZoomCaption.t, 1.0f);
    EndZoomCaption();
    const int runs = RunsUntilClosed(100);
    EXPECT_EQ(runs, 11);  // 254 falls by 24 a run to below 1
}

}  // namespace
