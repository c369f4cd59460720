// A small loop of track whose sections all give one light colour, loaded as
// the race's track for the life of the object.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "data/rom_image.h"
#include "race/track_geometry.h"
#include "tests/data/codec_fixtures.h"
#include "tools/testdata/track_file.h"

namespace scenery_test {

class LitTrack {
public:
    explicit LitTrack(std::array<uint8_t, 3> colour) : image_(Build(colour))
    {
        g_TrackFiles[3] = image_.Address();
        EXPECT_TRUE(LoadTrackGeometry(3));
    }
    ~LitTrack() { g_Track = nullptr; }
    LitTrack(const LitTrack&) = delete;
    LitTrack& operator=(const LitTrack&) = delete;

private:
    static std::vector<uint8_t> Build(std::array<uint8_t, 3> colour)
    {
        testdata::TrackPieceDesc piece = testdata::SampleTrackPiece();
        for (testdata::TrackSectionDesc& section : piece.data.sections)
            section.lightColour = colour;
        return testdata::BuildTrackFile({piece});
    }

    fixtures::ImageWindow image_;
};

}  // namespace scenery_test
