// The whole program on the fixed clock: retraces pace the game manager, which
// builds a frame every second retrace, and the main loop presents it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/millisecond_clock.h"
#include "host/presenter.h"
#include "pc/win_main.h"
#include "tests/data/data_dir.h"
#include "tools/testdata/data_set.h"

namespace {

TEST(FramePacing, AFrameEverySecondRetraceOfTheGameClock)
{
    TempDataDir data(testdata::BuildDataSet());
    setenv("QUARNEL_FRAMES", "200", 1);
    host::SetClockMode(host::ClockMode::Fixed);

    EXPECT_EQ(WinMain(nullptr, nullptr, "", 10), 0);

    // One retrace per 15 ms of render time, a frame every second one: about
    // 33 frames a second of game clock (a few more while the start-up burst
    // of owed retraces is paid off).
    uint64_t frames = host::ThePresenter().FramesPresented();
    double seconds = timeGetTime() / 1000.0;
    EXPECT_EQ(frames, 200u);
    EXPECT_NEAR(frames / seconds, 1000.0 / 30.0, 1.5) << seconds << " s of game clock";
}

}  // namespace
