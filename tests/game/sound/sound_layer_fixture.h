// The sample layer started in a scratch data directory on the fixed clock,
// for the tests of the layer and of the sound manager above it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "host/millisecond_clock.h"
#include "sound/pc_sound_internal.h"
#include "tools/testdata/data_set.h"
#include "tools/testdata/wav_file.h"

// The data set with every wav cut to 64 samples (about 3 ms at 22050 Hz), so
// that one-shots end within a pass.
inline testdata::DataSet ShortSamples()
{
    testdata::DataSet set = testdata::BuildDataSet();
    for (const testdata::WavName& wav : testdata::kWavNames)
        set.files[std::string("wavs/") + wav.name + ".wav"] = testdata::BuildWav(wav.rate, 64);
    return set;
}

class SoundLayerTest : public testing::Test {
protected:
    void SetUp() override { setenv("QUARNEL_AUDIO", "none", 1); }

    void Start(testdata::DataSet set = ShortSamples())
    {
        dir_ = std::filesystem::path(testing::TempDir()) / ("quarnel-sound-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        std::string error;
        ASSERT_TRUE(testdata::WriteDataSet(set, dir_.string(), &error)) << error;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        host::SetClockMode(host::ClockMode::Fixed);
        InitPCSound();
    }

    void TearDown() override
    {
        TermPCSound();
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }

    // Advances the clock by whole main-loop passes.
    static void Passes(int n)
    {
        for (int i = 0; i < n; ++i)
            host::ClockPass();
    }

    // One main-loop pass as far as sound goes: the drain, then the clock.
    static void Pass()
    {
        UpdatePCSound();
        host::ClockPass();
    }

    std::filesystem::path dir_;
};
