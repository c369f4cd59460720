// Measures of a captured run's sound (QUARNEL_AUDIO=<file>.wav): the file
// read back as mono samples, their loudness and the strength of a tone.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/wav_format.h"
#include "tools/testdata/music_tracks.h"

struct CapturedSound {
    std::vector<float> s;
    uint32_t rate = 0;

    // The stretch from..to milliseconds (clipped to the capture).
    std::vector<float> Window(double from, double to) const
    {
        auto a = std::min(s.size(), static_cast<size_t>(from * rate / 1000));
        auto b = std::min(s.size(), static_cast<size_t>(to * rate / 1000));
        return {s.begin() + static_cast<ptrdiff_t>(a), s.begin() + static_cast<ptrdiff_t>(std::max(a, b))};
    }
};

// A 16-bit mono capture, as the game's mixer writes it.
inline CapturedSound DecodeCapture(const std::vector<uint8_t>& file)
{
    host::WavInfo info;
    const char* reason = nullptr;
    CapturedSound out;
    EXPECT_TRUE(host::ParseWav(file.data(), file.size(), &info, &reason)) << reason;
    EXPECT_EQ(info.bits, 16);
    EXPECT_EQ(info.channels, 1);
    out.rate = info.rate;
    for (uint32_t i = 0; i < info.frames; ++i)
        out.s.push_back(
            static_cast<float>(static_cast<int16_t>(info.data[2 * i] | info.data[2 * i + 1] << 8)));
    return out;
}

inline CapturedSound ReadCapture(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return DecodeCapture(std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}});
}

inline double Rms(const std::vector<float>& w)
{
    double sum = 0;
    for (float v : w)
        sum += static_cast<double>(v) * v;
    return w.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(w.size()));
}

// The power at one frequency (Goertzel).
inline double Power(const std::vector<float>& w, double hz, uint32_t rate)
{
    double k = 2.0 * std::cos(2.0 * 3.14159265358979323846 * hz / rate), s1 = 0, s2 = 0;
    for (float v : w) {
        double s0 = v + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// Which of the data set's music tracks the stretch carries: the one whose
// main note is strongest in it.
inline int StrongestTrack(const std::vector<float>& w, uint32_t rate)
{
    int best = 0;
    double top = 0;
    for (int track = 1; track <= testdata::kMusicTrackCount; ++track) {
        double p = Power(w, testdata::MusicTrackHz(track), rate);
        if (p > top) {
            top = p;
            best = track;
        }
    }
    return best;
}
