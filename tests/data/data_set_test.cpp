#include "tools/testdata/data_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/testdata/wav_file.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t word;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

TEST(DataSetTest, HoldsEveryImageFileAndEverySample)
{
    testdata::DataSet set = testdata::BuildDataSet();
    EXPECT_EQ(set.files.size(), static_cast<size_t>(testdata::kImageFileCount + testdata::kWavCount));
    for (const char* name : testdata::kImageFileNames) {
        ASSERT_TRUE(set.files.count(name)) << name;
        EXPECT_FALSE(set.files.at(name).empty()) << name;
    }
    EXPECT_STREQ(testdata::kWavNames[0].name, "engine1");
    EXPECT_STREQ(testdata::kWavNames[104].name, "gridvox2");
    EXPECT_STREQ(testdata::kWavNames[139].name, "quarnelv_061");
}

TEST(DataSetTest, SamplesArePcmWaveFiles)
{
    testdata::DataSet set = testdata::BuildDataSet();
    for (const testdata::WavName& wav : testdata::kWavNames) {
        const std::vector<uint8_t>& file = set.files.at(std::string("wavs/") + wav.name + ".wav");
        ASSERT_GE(file.size(), 44u) << wav.name;
        EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
        EXPECT_EQ(Le32(file, 4), file.size() - 8) << wav.name;
        EXPECT_EQ(std::memcmp(file.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(file[20] | file[21] << 8, 1);  // PCM
        EXPECT_EQ(Le32(file, 24), wav.rate) << wav.name;
        EXPECT_EQ(std::memcmp(file.data() + 36, "data", 4), 0);
        EXPECT_EQ(Le32(file, 40) + 44, file.size()) << wav.name;
    }
}

}  // namespace
