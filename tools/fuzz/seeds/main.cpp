// quarnel-fuzz-seeds DIR: writes a small starting corpus for every fuzz
// target into DIR/<target>/, made by the test-data builder.
#include "tools/testdata/font_bank.h"
#include "tools/testdata/lzhuf_encoder.h"
#include "tools/testdata/lzss_encoder.h"
#include "tools/testdata/object_stream.h"
#include "tools/testdata/picture_files.h"
#include "tools/testdata/sprite_bank.h"
#include "tools/testdata/track_file.h"
#include "tools/tool_usage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Sample(size_t size, uint32_t seed)
{
    std::vector<uint8_t> out;
    uint32_t x = seed * 2654435761u + 1;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        // Short runs of a few symbols, so that matches occur.
        uint8_t c = static_cast<uint8_t>("abcdefgh\0\xff"[(x >> 16) % 10]);
        out.insert(out.end(), 1 + (x >> 24) % 5, c);
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> Header(std::initializer_list<uint8_t> bytes, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out(bytes);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void Write(const fs::path& dir, int index, const std::vector<uint8_t>& bytes)
{
    std::ofstream(dir / ("seed-" + std::to_string(index)), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

testdata::TestPicture Picture(uint32_t width, uint32_t height, int colours)
{
    testdata::TestPicture p;
    p.width = width;
    p.height = height;
    for (uint32_t i = 0; i < width * height; ++i)
        p.indices.push_back(static_cast<uint8_t>((i * 5 + i / width) % static_cast<uint32_t>(colours)));
    for (int c = 0; c < colours; ++c)
        p.palette.push_back(
            {static_cast<uint8_t>(c), static_cast<uint8_t>(c * 3), static_cast<uint8_t>(c * 7)});
    return p;
}

}  // namespace

int main(int argc, char** argv)
{
    int status = 0;
    const char* dir = tools::FolderArgument(
        argc, argv, "usage: quarnel-fuzz-seeds DIR\nWrites a seed corpus for each fuzz target into DIR.\n",
        &status);
    if (!dir)
        return status;
    fs::path root = dir;
    for (const char* target : {"lzss", "lzhuf", "lzhuf-stream", "tga", "tiff", "iff", "huff",
                               "track-geometry", "rider-starts", "font-bank", "sprite-bank"})
        fs::create_directories(root / target);

    int i = 0;
    for (size_t size : {0, 40, 700, 3000}) {
        std::vector<uint8_t> data = Sample(size, static_cast<uint32_t>(size));
        auto n = static_cast<uint8_t>(size & 255);
        auto h = static_cast<uint8_t>(size >> 8);
        std::vector<uint8_t> lzss = testdata::LzssEncode(data);
        std::vector<uint8_t> lzhuf = testdata::LzhufEncode(data);
        Write(root / "lzss", i, Header({0, n, h, 0xFF, 0xFF}, lzss));
        Write(root / "lzss", i + 10, Header({1, n, h, static_cast<uint8_t>(lzss.size()), 0}, lzss));
        Write(root / "lzss", i + 20, Header({2, 0, 0, 0, 0}, data));
        Write(root / "lzhuf", i, Header({0, n, h}, lzhuf));
        Write(root / "lzhuf", i + 10, Header({1, n, h}, lzhuf));
        Write(root / "lzhuf", i + 20, Header({2, 0, 0}, data));
        Write(root / "lzhuf-stream", i, Header({0, n, h}, lzhuf));
        Write(root / "lzhuf-stream", i + 10, Header({1, 0xFF, 0x0F}, lzhuf));
        ++i;
    }

    i = 0;
    for (uint8_t mode = 0; mode < 5; ++mode) {
        testdata::TestPicture p = Picture(5 + mode, 3 + mode, mode < 2 ? 12 : 40);
        Write(root / "tga", i, Header({mode}, testdata::BuildTga(p, {.rle = (mode & 1) != 0})));
        Write(root / "tiff", i, Header({mode}, testdata::BuildTiff(p, {.bigEndian = (mode & 1) != 0})));
        Write(root / "iff", i,
              Header({mode}, testdata::BuildIff(p, {.pbm = mode == 3, .compress = mode > 1})));
        ++i;
    }
    testdata::TestPicture small = Picture(9, 2, 4);
    Write(root / "tiff", i, Header({1}, testdata::BuildTiff(small, {.bitsPerSample = 2, .rowsPerStrip = 1})));
    Write(root / "iff", i,
          Header({2}, testdata::BuildIff(small, {.compress = true, .planes = 2, .mask = true})));

    Write(root / "huff", 0, Header({254, 0, 0}, Sample(200, 1)));
    Write(root / "huff", 1, Header({3, 0, 1}, {0, 0, 1, 0, 2, 0, 0, 0, 1, 0, 2, 0, 1, 0}));
    Write(root / "huff", 2, Header({254, 0, 1}, Sample(300, 2)));
    // A saved tree: root 0 over leaf 1 (symbol 2) and node 2 over leaves 3
    // and 4 (symbols 0 and 1), then some bits.
    Write(root / "huff", 3, {2, 0, 2, 5,    0, 3, 0xFF, 1,    2, 0xFF, 1, 0,    0xFF, 0xFF, 2,    2,
                             0, 3, 4, 0xFF, 1, 2, 0xFF, 0xFF, 0, 1,    2, 0xFF, 0xFF, 1,    0x5A, 0xC3});

    testdata::TrackPieceDesc piece = testdata::SampleTrackPiece();
    piece.groups[0].tokens.SharedTexture(0, 1);
    piece.groups[0].tokens.Plain(15);
    Write(root / "track-geometry", 0, Header({0}, testdata::BuildTrackFile({piece})));
    Write(root / "track-geometry", 1, Header({1 | 2 | 8}, testdata::BuildTrackFile({piece, piece})));
    Write(root / "track-geometry", 2, Header({16}, testdata::BuildSampleTrackFile(4)));

    // Start records for slots 0..8 on every route, then one on route 2 only.
    testdata::ObjectStreamBuilder starts;
    for (int32_t slot = 0; slot <= 8; ++slot)
        starts.Add(2, 7).Placed(1000, 100 * slot, 48, -200 * slot).S32(20, slot);
    starts.Add(2, 2).Placed(0, 0, 0, 0).S32(20, 1);
    Write(root / "rider-starts", 0, Header({8 << 3}, starts.Build()));
    Write(root / "rider-starts", 1, Header({1 | 2 | 3 << 3}, starts.Build()));
    Write(root / "rider-starts", 2, Header({8 << 3}, starts.BuildUnterminated()));

    const std::vector<uint8_t> font = testdata::BuildSmallFontBank();
    Write(root / "font-bank", 0, Header({8, 0}, font));
    Write(root / "font-bank", 1, Header({12, 1}, font));
    Write(root / "font-bank", 2, Header({0, 0}, font));

    testdata::SpriteFrameArt four{
        4, std::vector<uint16_t>(16, 0x8001), {{4, 3, -2, 1, std::vector<uint8_t>(12, 5)}}};
    testdata::SpriteFrameArt eight{8, std::vector<uint16_t>(256, 0x0401), {{2, 2, 0, 0, {1, 2, 3, 4}}}};
    testdata::SpriteFrameArt sixteen{16, {}, {{2, 1, 3, 3, {1, 0, 3, 0}}, {1, 1, 0, 0, {7, 0}}}};
    const std::vector<uint8_t> sprites = testdata::BuildSpriteBank({four, eight, sixteen});
    for (uint8_t frame = 0; frame < 3; ++frame)
        Write(root / "sprite-bank", frame, Header({frame, 16, frame}, sprites));
    Write(root / "sprite-bank", 3, Header({4, 11, 1}, testdata::BuildSmallIconBank()));
    return 0;
}
