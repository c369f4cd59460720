/*
 * Builds the data set's sound files, one per sound id, as mono 8-bit PCM WAV. The id picks a row
 * of kWavNames and a recipe from RecipeOf, Render turns the recipe into float samples at the row's
 * rate, and WavFromSamples writes those samples over the body of the placeholder file that
 * BuildWav makes. BuildWav16 stands apart: it writes caller-supplied 16-bit samples, already
 * interleaved, with no synthesis. Render always returns an even sample count, so the pad byte
 * BuildWav can add is never needed on the sound path.
 */
#include "tools/testdata/wav_file.h"

#include "tools/testdata/packed_file.h"

#include <algorithm>
#include <cmath>

namespace testdata {

// Indexed by sound id. The rate becomes both the file's sample rate and, through RecipeOf, the
// ceiling of the generic tones' pitch. The loop flag chooses a held Tone over a DecayingTone only
// for ids that reach RecipeOf's last branch; engines, noises and announcer lines ignore it.
const std::array<WavName, kWavCount> kWavNames = {
    WavName{"engine1", 22050, true},        // 0
    WavName{"engine2", 22050, true},        // 1
    WavName{"engine3", 22050, true},        // 2
    WavName{"engine4", 22050, true},        // 3
    WavName{"engine5", 22050, true},        // 4
    WavName{"engine6", 22050, true},        // 5
    WavName{"engine7", 22050, true},        // 6
    WavName{"compeng", 22050, true},        // 7
    WavName{"pickup", 22050, false},        // 8
    WavName{"restart", 22050, false},       // 9
    WavName{"mslockon", 22050, false},      // 10
    WavName{"thunder", 11025, false},       // 11
    WavName{"landhard", 22050, false},      // 12
    WavName{"landsoft", 22050, false},      // 13
    WavName{"circmovf", 22050, false},      // 14
    WavName{"circmovb", 22050, false},      // 15
    WavName{"circrot1", 22050, false},      // 16
    WavName{"bridge", 5564, true},          // 17
    WavName{"buoybell", 11025, true},       // 18
    WavName{"seagulls", 6000, true},        // 19
    WavName{"wind", 5564, true},            // 20
    WavName{"count2", 16000, false},        // 21
    WavName{"extreme", 22050, false},       // 22
    WavName{"skidlp03", 11025, false},      // 23
    WavName{"optsel6", 22050, false},       // 24
    WavName{"optsel4", 22050, false},       // 25
    WavName{"doorloop", 11025, true},       // 26
    WavName{"dooropen", 11025, false},      // 27
    WavName{"doorstop", 11025, false},      // 28
    WavName{"hardnock", 22050, false},      // 29
    WavName{"softnock", 22050, false},      // 30
    WavName{"shldscrp", 22050, true},       // 31
    WavName{"noprammo", 22050, false},      // 32
    WavName{"flamloop", 16000, true},       // 33
    WavName{"flamstop", 16000, false},      // 34
    WavName{"flamstrt", 16000, false},      // 35
    WavName{"smokloop", 16000, true},       // 36
    WavName{"smokstop", 16000, false},      // 37
    WavName{"smokstrt", 16000, false},      // 38
    WavName{"foot1", 6000, false},          // 39
    WavName{"girldies", 6000, false},       // 40
    WavName{"maledies", 6000, false},       // 41
    WavName{"girlhit2", 6000, false},       // 42
    WavName{"malehit1", 6000, false},       // 43
    WavName{"girljump", 6000, false},       // 44
    WavName{"malejump", 6000, false},       // 45
    WavName{"girlland", 6000, false},       // 46
    WavName{"maleland", 6000, false},       // 47
    WavName{"girlnitr", 6000, false},       // 48
    WavName{"malenitr", 6000, false},       // 49
    WavName{"speedoff", 16000, false},      // 50
    WavName{"mort02", 16000, false},        // 51
    WavName{"mort01", 16000, false},        // 52
    WavName{"pminebnc", 11025, false},      // 53
    WavName{"pflare03", 16000, false},      // 54
    WavName{"gnlaser1", 16000, false},      // 55
    WavName{"gnlaser2", 16000, false},      // 56
    WavName{"gnlaser3", 16000, false},      // 57
    WavName{"laserimp", 11025, false},      // 58
    WavName{"laser2", 16000, false},        // 59
    WavName{"lampswch", 22050, false},      // 60
    WavName{"misfire1", 11025, false},      // 61
    WavName{"misltrv2", 16000, true},       // 62
    WavName{"exp1", 16000, false},          // 63
    WavName{"exp2", 16000, false},          // 64
    WavName{"exp3", 16000, false},          // 65
    WavName{"activate", 16000, false},      // 66
    WavName{"deactive", 16000, false},      // 67
    WavName{"genfield", 11025, true},       // 68
    WavName{"invison", 16000, false},       // 69
    WavName{"invisoff", 16000, false},      // 70
    WavName{"invulner", 16000, true},       // 71
    WavName{"ionsidec", 22050, true},       // 72
    WavName{"magmine", 16000, true},        // 73
    WavName{"mboltpup", 16000, true},       // 74
    WavName{"veskoufo", 11025, true},       // 75
    WavName{"recharg2", 16000, true},       // 76
    WavName{"soundb5", 22050, false},       // 77
    WavName{"statpls1", 16000, true},       // 78
    WavName{"wwarpact", 16000, true},       // 79
    WavName{"wallywrp", 16000, false},      // 80
    WavName{"whirr03", 16000, false},       // 81
    WavName{"whirr04", 16000, false},       // 82
    WavName{"whirr05", 16000, false},       // 83
    WavName{"whirr06", 16000, false},       // 84
    WavName{"whirr08", 16000, false},       // 85
    WavName{"crickets", 8000, true},        // 86
    WavName{"indshum", 6000, true},         // 87
    WavName{"junghigh", 8000, true},        // 88
    WavName{"junglow", 8000, true},         // 89
    WavName{"steam", 6000, true},           // 90
    WavName{"torchbrn", 6000, true},        // 91
    WavName{"turbines", 6000, true},        // 92
    WavName{"viscous", 6000, true},         // 93
    WavName{"waterpmp", 6000, true},        // 94
    WavName{"waterun", 8000, true},         // 95
    WavName{"waterush", 8000, true},        // 96
    WavName{"waves", 5564, true},           // 97
    WavName{"creatur2", 11025, false},      // 98
    WavName{"hlvrumb", 22050, true},        // 99
    WavName{"hlvlett", 11025, false},       // 100
    WavName{"gridamb4", 22050, true},       // 101
    WavName{"veskoamb", 22050, true},       // 102
    WavName{"gridvox1", 6000, false},       // 103
    WavName{"gridvox2", 6000, false},       // 104
    WavName{"underlin", 22050, false},      // 105
    WavName{"quarnelv_001", 22050, false},  // 106
    WavName{"quarnelv_002", 22050, false},  // 107
    WavName{"quarnelv_003", 22050, false},  // 108
    WavName{"quarnelv_004", 22050, false},  // 109
    WavName{"quarnelv_026", 22050, false},  // 110
    WavName{"quarnelv_027", 22050, false},  // 111
    WavName{"quarnelv_028", 22050, false},  // 112
    WavName{"quarnelv_030", 22050, false},  // 113
    WavName{"quarnelv_031", 22050, false},  // 114
    WavName{"quarnelv_032", 22050, false},  // 115
    WavName{"quarnelv_033", 22050, false},  // 116
    WavName{"quarnelv_034", 22050, false},  // 117
    WavName{"quarnelv_036", 22050, false},  // 118
    WavName{"quarnelv_037", 22050, false},  // 119
    WavName{"quarnelv_038", 22050, false},  // 120
    WavName{"quarnelv_039", 22050, false},  // 121
    WavName{"quarnelv_040", 22050, false},  // 122
    WavName{"quarnelv_041", 22050, false},  // 123
    WavName{"quarnelv_042", 22050, false},  // 124
    WavName{"quarnelv_043", 22050, false},  // 125
    WavName{"quarnelv_044", 22050, false},  // 126
    WavName{"quarnelv_045", 22050, false},  // 127
    WavName{"quarnelv_046", 22050, false},  // 128
    WavName{"quarnelv_047", 22050, false},  // 129
    WavName{"quarnelv_048", 22050, false},  // 130
    WavName{"quarnelv_049", 22050, false},  // 131
    WavName{"quarnelv_050", 22050, false},  // 132
    WavName{"quarnelv_051", 22050, false},  // 133
    WavName{"quarnelv_055", 22050, false},  // 134
    WavName{"quarnelv_056", 22050, false},  // 135
    WavName{"quarnelv_058", 22050, false},  // 136
    WavName{"quarnelv_059", 22050, false},  // 137
    WavName{"quarnelv_060", 22050, false},  // 138
    WavName{"quarnelv_061", 22050, false},  // 139
};

namespace {

// Ids that RecipeOf treats specially: the countdown beep, and the first of the announcer lines,
// which run from here to the end of the table.
constexpr int kCountdownBeep = 21;
constexpr int kFirstAnnouncerLine = 105;
constexpr double kPi = 3.14159265358979323846;

// The ids rendered as noise bursts; RecipeOf tests this after the engine and beep checks, and none
// of these ids falls in those ranges or among the announcer lines.
bool IsNoise(int id)
{
    switch (id) {
    case 11:  // thunder
    case 12:  // hard landing
    case 29:  // hard knock
    case 51:  // mortar rounds
    case 52:
    case 61:  // missile fire
    case 63:  // blasts
    case 64:
    case 65:
        return true;
    default:
        return false;
    }
}

// A whole file from samples in -1..1.
std::vector<uint8_t> WavFromSamples(uint32_t rate, const std::vector<float>& samples)
{
    // BuildWav fills in the 44-byte header and sizes for exactly this many samples, so only the
    // body bytes from offset 44 on are overwritten here.
    std::vector<uint8_t> out = BuildWav(rate, static_cast<uint32_t>(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i) {
        float v = std::clamp(samples[i], -1.0f, 1.0f);
        // Maps -1..1 to bytes 28..228 around the unsigned 8-bit midpoint 128, leaving headroom
        // below full scale; for example, 0.5 becomes 178.
        out[44 + i] = static_cast<uint8_t>(std::lround(128.0f + 100.0f * v));
    }
    return out;
}

// A loop of about `seconds` (even length) holding a whole number of cycles
// of `hz`, so that it repeats without a click; returns the cycle count.
size_t LoopLength(uint32_t rate, float hz, float seconds, size_t* cycles)
{
    // Clearing the low bit keeps the length even. At 22050 Hz and 0.25 s, 5512.5 truncates to
    // 5512.
    size_t n = static_cast<size_t>(seconds * static_cast<float>(rate)) & ~size_t{1};
    *cycles = std::max<size_t>(1, static_cast<size_t>(std::lround(hz * static_cast<float>(n) / rate)));
    // The cycle count is rounded, and at least 1, so the loop's true pitch is cycles × rate / n
    // rather than hz exactly. For hz 30 and n 5512 at 22050 Hz, that is 7 cycles, or about 28 Hz.
    return n;
}

// The phase 0..1 of sample i in a loop of n samples holding `cycles` cycles.
float LoopPhase(size_t i, size_t n, size_t cycles)
{
    // Integer arithmetic before the division makes the phase exact: it returns to 0 at i = n, so
    // the last sample flows into the first when the loop repeats.
    return static_cast<float>((i * cycles) % n) / static_cast<float>(n);
}

// Gain from 0 to 1 that rises over the first 5 ms and falls over the last 5 ms, taking the smaller
// of the two ramps. At 22050 Hz the ramp is about 110 samples. n - i stays positive because
// callers pass i < n.
float Envelope(size_t i, size_t n, uint32_t rate)
{
    float ramp = 0.005f * static_cast<float>(rate);  // 5 ms in and out
    float in = std::min(1.0f, static_cast<float>(i) / ramp);
    float out = std::min(1.0f, static_cast<float>(n - i) / ramp);
    return std::min(in, out);
}

// The id is used only to seed and colour the noise kind; the other kinds depend on the recipe
// alone.
std::vector<float> Render(const SoundRecipe& r, uint32_t rate, int id)
{
    std::vector<float> s;
    switch (r.kind) {
    case SoundKind::Buzz: {
        // A sawtooth with a square an octave down: rough, like an engine.
        size_t cycles = 0;
        // Asking for half the fundamental gives the square's cycle count; the sawtooth uses twice
        // that count, so both fit the loop exactly. Its peak is 0.6 + 0.3 = 0.9, which is inside
        // the range and needs no clamp.
        size_t n = LoopLength(rate, r.hz[0] / 2.0f, r.seconds, &cycles);
        for (size_t i = 0; i < n; ++i) {
            float saw = LoopPhase(i, n, 2 * cycles);
            float square = LoopPhase(i, n, cycles) < 0.5f ? 0.3f : -0.3f;
            s.push_back(0.6f * (2.0f * saw - 1.0f) + square);
        }
        break;
    }
    case SoundKind::Tone: {
        size_t cycles = 0;
        size_t n = LoopLength(rate, r.hz[0], r.seconds, &cycles);
        for (size_t i = 0; i < n; ++i)
            s.push_back(0.8f * static_cast<float>(std::sin(2.0 * kPi * LoopPhase(i, n, cycles))));
        break;
    }
    case SoundKind::Beep:
    case SoundKind::DecayingTone: {
        // Beeps and decaying tones are not loops, so the length is not fitted to whole cycles; the
        // envelope instead removes the clicks at the start and end.
        size_t n = static_cast<size_t>(r.seconds * static_cast<float>(rate)) & ~size_t{1};
        for (size_t i = 0; i < n; ++i) {
            float decay =
                r.kind == SoundKind::Beep ? 1.0f : 1.0f - static_cast<float>(i) / static_cast<float>(n);
            double t = static_cast<double>(i) / rate;
            s.push_back(0.8f * decay * Envelope(i, n, rate) *
                        static_cast<float>(std::sin(2.0 * kPi * r.hz[0] * t)));
        }
        break;
    }
    case SoundKind::Noise: {
        // Seeded by the id: every run writes the same bursts; a low-pass of
        // the id's own strength gives each its colour.
        size_t n = static_cast<size_t>(r.seconds * static_cast<float>(rate)) & ~size_t{1};
        // A fixed multiplier scaled by id + 1 gives each noise id its own starting state for the
        // linear congruential step below.
        uint32_t state = 0x9E3779B9u * static_cast<uint32_t>(id + 1);
        // keep runs from 0.2 to 0.74 in steps of 0.06 by id % 10. A larger keep smooths more,
        // giving a darker burst; id 63, for example, gets 0.38.
        float smooth = 0.0f, keep = 0.2f + 0.06f * static_cast<float>(id % 10);
        for (size_t i = 0; i < n; ++i) {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits of the state, divided by 2^23 and shifted down by 1, give white
            // noise in -1..1.
            float white = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
            smooth = smooth * keep + white * (1.0f - keep);
            // The exponential fade ends near e^-4, about 2% of the start. The 1.6 gain makes up
            // for the level the low-pass removes, and the clamp catches the peaks it pushes over.
            float decay = std::exp(-4.0f * static_cast<float>(i) / static_cast<float>(n));
            s.push_back(std::clamp(1.6f * smooth * decay, -1.0f, 1.0f) * Envelope(i, n, rate));
        }
        break;
    }
    case SoundKind::Notes: {
        // Three 60 ms notes with 20 ms between them.
        size_t note = static_cast<size_t>(0.06f * static_cast<float>(rate));
        // At 22050 Hz a note is 1323 samples and a gap 441, so three notes plus gaps come to 5292
        // samples. The padding below matters only at rates where these sums come out odd.
        size_t gap = static_cast<size_t>(0.02f * static_cast<float>(rate));
        for (float hz : r.hz) {
            for (size_t i = 0; i < note; ++i) {
                double t = static_cast<double>(i) / rate;
                s.push_back(0.8f * Envelope(i, note, rate) *
                            static_cast<float>(std::sin(2.0 * kPi * hz * t)));
            }
            s.insert(s.end(), gap, 0.0f);
        }
        if (s.size() % 2 != 0)
            s.push_back(0.0f);
        break;
    }
    }
    return s;
}

}  // namespace

// Throws std::out_of_range for ids outside the table. The checks run in order: engines (ids 0 to
// 7), the countdown beep, noises, announcer lines, then every other id.
SoundRecipe RecipeOf(int id)
{
    const WavName& wav = kWavNames.at(static_cast<size_t>(id));
    float top = static_cast<float>(wav.rate) / 4.0f;  // well below the file's own limit
    if (id < 8)
        return {SoundKind::Buzz, {60.0f + 12.0f * static_cast<float>(id), 0, 0}, 0.25f};
    if (id == kCountdownBeep)
        return {SoundKind::Beep, {1000.0f, 0, 0}, 0.15f};
    if (IsNoise(id))
        return {SoundKind::Noise, {0, 0, 0}, 0.4f};
    if (id >= kFirstAnnouncerLine) {
        // Each of the three notes cycles with its own period over k. For id 110, k is 5 and the
        // notes are 750, 800 and 1200 Hz.
        int k = id - kFirstAnnouncerLine;
        return {SoundKind::Notes,
                {500.0f + 50.0f * static_cast<float>(k % 6), 800.0f + 60.0f * static_cast<float>((k / 6) % 6),
                 1200.0f + 100.0f * static_cast<float>(k % 5)},
                0.24f};
    }
    // Spread over the file's range by id, so that no two sounds share a pitch.
    float hz = 150.0f + (top - 150.0f) * static_cast<float>(id) / static_cast<float>(kWavCount);
    // With top at a quarter of the rate, id 60 at 22050 Hz gives 150 + 5362.5 × 60 / 140, about
    // 2448 Hz.
    return {wav.loop ? SoundKind::Tone : SoundKind::DecayingTone, {hz, 0, 0}, 0.2f};
}

std::vector<uint8_t> BuildSoundWav(int id)
{
    // Takes the same row as RecipeOf, so the file's rate matches the rate the samples were
    // rendered at.
    uint32_t rate = kWavNames.at(static_cast<size_t>(id)).rate;
    return WavFromSamples(rate, Render(RecipeOf(id), rate, id));
}

std::vector<uint8_t> BuildWav(uint32_t rate, uint32_t samples)
{
    std::vector<uint8_t> out;
    auto tag = [&](const char* text) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(text[i]));
    };
    tag("RIFF");
    // RIFF chunks take an even length, so an odd count adds one zero byte after the data. The data
    // chunk's size field still holds the unpadded count.
    uint32_t pad = samples % 2;  // chunks are padded to even lengths
    // 36 counts "WAVE", the 24-byte fmt chunk and the 8-byte data chunk header.
    PutLe32(out, 36 + samples + pad);
    tag("WAVE");
    tag("fmt ");
    PutLe32(out, 16);
    PutLe16(out, 1);  // PCM
    PutLe16(out, 1);  // mono
    PutLe32(out, rate);
    // With one channel of one byte, the byte rate equals the sample rate and the block align is 1.
    PutLe32(out, rate);  // bytes per second
    PutLe16(out, 1);     // block align
    PutLe16(out, 8);     // bits per sample
    tag("data");
    PutLe32(out, samples);
    for (uint32_t i = 0; i < samples; ++i)
        out.push_back(static_cast<uint8_t>((i / 8) % 2 ? 0x90 : 0x70));  // a quiet square wave
    if (pad != 0)
        out.push_back(0);
    return out;
}

std::vector<uint8_t> BuildWav16(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples)
{
    // Each sample takes two bytes, so the data length is always even and needs no pad byte.
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    PutLe32(out, 36 + bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe32(out, 16);
    PutLe16(out, 1);  // PCM
    PutLe16(out, channels);
    PutLe32(out, rate);
    // Bytes per second and block align both scale with the channel count: stereo at 44100 Hz gives
    // 176400 and 4.
    PutLe32(out, rate * 2 * channels);
    PutLe16(out, static_cast<uint16_t>(2 * channels));
    PutLe16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe32(out, bytes);
    for (int16_t sample : samples)
        PutLe16(out, static_cast<uint16_t>(sample));
    return out;
}

}  // namespace testdata
