#include "common/byte_order.h"
#include "data/codec_memory.h"
#include "data/picture.h"
#include "tools/testdata/picture_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using testdata::TestPicture;

namespace {

// A picture whose indices use `colours` palette entries spread over 0-255.
TestPicture MakePicture(uint32_t width, uint32_t height, int colours)
{
    TestPicture p;
    p.width = width;
    p.height = height;
    for (uint32_t i = 0; i < width * height; ++i)
        p.indices.push_back(
            static_cast<uint8_t>((i * 7 + i / width) % static_cast<uint32_t>(colours) * (256 / colours)));
    for (int c = 0; c < 256; ++c)
        p.palette.push_back(
            {static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c), static_cast<uint8_t>(c * 3)});
    return p;
}

// Runs a reader over bytes held in memory.
PictureRecord* Load(PictureRecord* (*reader)(FILE*, int), const std::vector<uint8_t>& bytes, int mode)
{
    std::vector<uint8_t> copy = bytes;
    FILE* file = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "rb");
    if (!file)
        return nullptr;
    PictureRecord* picture = reader(file, mode);
    std::fclose(file);
    return picture;
}

void ExpectPixels(const PictureRecord* pic, const TestPicture& p)
{
    bool used[256] = {};
    int coloursUsed = 0;
    for (uint8_t index : p.indices) {
        coloursUsed += !used[index];
        used[index] = true;
    }
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->width, p.width);
    EXPECT_EQ(pic->height, p.height);
    ASSERT_NE(pic->pixels, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pic->pixels, pic->pixels + p.width * p.height), p.indices);
    EXPECT_EQ(pic->colours, coloursUsed <= 16 ? 16u : 256u);
    for (uint8_t index : p.indices)
        EXPECT_EQ(0, std::memcmp(pic->palette[index], p.palette[index].data(), 3));
}

struct FormatCase {
    const char* name;
    PictureRecord* (*reader)(FILE*, int);
    std::function<std::vector<uint8_t>(const TestPicture&)> build;
    int bits;  // index bits the format variant holds
};

std::vector<FormatCase> Formats()
{
    using namespace testdata;
    return {
        {"tga bottom-left", TGA_Convert, [](const TestPicture& p) { return BuildTga(p); }, 8},
        {"tga top-left", TGA_Convert, [](const TestPicture& p) { return BuildTga(p, {.topLeft = true}); }, 8},
        {"tga rle", TGA_Convert,
         [](const TestPicture& p) { return BuildTga(p, {.rle = true, .idLength = 5}); }, 8},
        {"tiff intel", TIFF_Convert, [](const TestPicture& p) { return BuildTiff(p); }, 8},
        {"tiff motorola strips", TIFF_Convert,
         [](const TestPicture& p) { return BuildTiff(p, {.bigEndian = true, .rowsPerStrip = 2}); }, 8},
        {"tiff 4-bit", TIFF_Convert, [](const TestPicture& p) { return BuildTiff(p, {.bitsPerSample = 4}); },
         4},
        {"tiff 1-bit motorola", TIFF_Convert,
         [](const TestPicture& p) { return BuildTiff(p, {.bigEndian = true, .bitsPerSample = 1}); }, 1},
        {"ilbm", IFF_Convert, [](const TestPicture& p) { return BuildIff(p); }, 8},
        {"ilbm byterun1 with mask", IFF_Convert,
         [](const TestPicture& p) { return BuildIff(p, {.compress = true, .planes = 5, .mask = true}); }, 5},
        {"pbm", IFF_Convert, [](const TestPicture& p) { return BuildIff(p, {.pbm = true}); }, 8},
        {"pbm byterun1", IFF_Convert,
         [](const TestPicture& p) { return BuildIff(p, {.pbm = true, .compress = true}); }, 8},
    };
}

TEST(Picture, EveryFormatReadsItsPixelsAndPalette)
{
    for (const FormatCase& f : Formats()) {
        SCOPED_TRACE(f.name);
        // An odd width exercises the row padding of every format.
        TestPicture p = MakePicture(21, 7, f.bits >= 5 ? 32 : 1 << f.bits);
        for (uint8_t& i : p.indices)
            i = static_cast<uint8_t>(i >> (8 - f.bits));
        PictureRecord* pic = Load(f.reader, f.build(p), GFX_REQ_PAL_NO_REDUCE);
        ExpectPixels(pic, p);
        PictureFree(pic);
    }
}

// Tiny files written byte by byte from the formats, not by the test-data
// builder, with the indices and palette entries they must give.
TEST(Picture, HandWrittenFilesGiveTheirPixels)
{
    struct Colour {
        uint8_t index, r, g, b;
    };
    struct Vector {
        const char* name;
        PictureRecord* (*reader)(FILE*, int);
        std::vector<uint8_t> file;
        uint32_t width, height;
        std::vector<uint8_t> indices;
        std::vector<Colour> palette;
    };
    const Vector vectors[] = {
        // TGA type 1, 2 x 2: an 18-byte header (colour map of 2 entries from
        // 0, 24 bits each; 8 bits a pixel; descriptor 0: bottom row first),
        // the map as blue, green, red, then the rows bottom first.
        {"tga colour-mapped, bottom-left",
         TGA_Convert,
         {0,    1,    1,    0,    0,    2,    0, 24, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0,  //
          0x30, 0x20, 0x10, 0x60, 0x50, 0x40,                                       //
          1,    0,    0,    1},
         2,
         2,
         {0, 1, 1, 0},
         {{0, 0x10, 0x20, 0x30}, {1, 0x40, 0x50, 0x60}}},
        // TGA type 9, 3 x 2, descriptor 0x20 (top row first): a run packet
        // 0x82 (three of the next byte), a raw packet 0x02 (three bytes).
        {"tga run-length, top-left",
         TGA_Convert,
         {0,    1, 9,    0,    0,    2,    0, 24, 0, 0, 0, 0, 3, 0, 2, 0, 8, 0x20,  //
          0,    0, 0,    0xFF, 0xFF, 0xFF,                                          //
          0x82, 1, 0x02, 0,    1,    0},
         3,
         2,
         {1, 1, 1, 0, 1, 0},
         {{1, 0xFF, 0xFF, 0xFF}}},
        // ILBM, 3 x 2, two planes, uncompressed: FORM (size 68) of BMHD
        // (20 bytes: width, height, origin, planes 2, no mask, no
        // compression, pad, transparent colour, aspect, page), CMAP (four
        // colours) and BODY: per row plane 0 then plane 1, each padded to 16
        // pixels (two bytes), leftmost pixel in the top bit. Indices 0 1 2
        // give plane 0 010 (0x40) and plane 1 001 (0x20); 3 2 1 give 101
        // (0xA0) and 110 (0xC0).
        {"ilbm two planes",
         IFF_Convert,
         {'F', 'O', 'R', 'M', 0, 0, 0, 68, 'I',  'L', 'B',  'M',  //
          'B', 'M', 'H', 'D', 0, 0, 0, 20, 0,    3,   0,    2,    0,    0, 0,    0,    2, 0, 0, 0,
          0,   0,   1,   1,   0, 3, 0, 2,                                                              //
          'C', 'M', 'A', 'P', 0, 0, 0, 12, 0,    0,   0,    0xFF, 0,    0, 0,    0xFF, 0, 0, 0, 0xFF,  //
          'B', 'O', 'D', 'Y', 0, 0, 0, 8,  0x40, 0,   0x20, 0,    0xA0, 0, 0xC0, 0},
         3,
         2,
         {0, 1, 2, 3, 2, 1},
         {{1, 0xFF, 0, 0}, {2, 0, 0xFF, 0}, {3, 0, 0, 0xFF}}},
        // PBM, 3 x 1, ByteRun1 (compression 1), an empty CMAP: the row is
        // padded to 4 bytes; 0xFE repeats the next byte 3 times, 0x00 copies
        // one byte (the padding).
        {"pbm byterun1",
         IFF_Convert,
         {'F', 'O', 'R', 'M', 0, 0, 0, 52, 'P',  'B', 'M',  ' ',  //
          'B', 'M', 'H', 'D', 0, 0, 0, 20, 0,    3,   0,    1,   0, 0,
          0,   0,   8,   0,   1, 0, 0, 0,  1,    1,   0,    3,   0, 1,  //
          'C', 'M', 'A', 'P', 0, 0, 0, 0,                               //
          'B', 'O', 'D', 'Y', 0, 0, 0, 4,  0xFE, 7,   0x00, 9},
         3,
         1,
         {7, 7, 7},
         {}},
        // TIFF "II" (little-endian), 5 x 2, 1 bit a pixel, palette: the
        // directory at 8 holds 8 entries of tag, type (3 short, 4 long),
        // count, value: width 5, height 2, bits 1, compression 1,
        // photometric 3, strip at 122, 2 strip bytes, colour map of 6 shorts
        // at 110 (reds, greens, blues; the high byte counts). Rows are a
        // byte each, leftmost pixel in the top bit: 10110 (0xB0), 01001
        // (0x48).
        {"tiff intel 1-bit palette",
         TIFF_Convert,
         {'I',  'I',  42, 0,    8, 0,    0, 0,    8,   0,              //
          0x00, 1,    3,  0,    1, 0,    0, 0,    5,   0,    0, 0,     //
          0x01, 1,    3,  0,    1, 0,    0, 0,    2,   0,    0, 0,     //
          0x02, 1,    3,  0,    1, 0,    0, 0,    1,   0,    0, 0,     //
          0x03, 1,    3,  0,    1, 0,    0, 0,    1,   0,    0, 0,     //
          0x06, 1,    3,  0,    1, 0,    0, 0,    3,   0,    0, 0,     //
          0x11, 1,    4,  0,    1, 0,    0, 0,    122, 0,    0, 0,     //
          0x17, 1,    4,  0,    1, 0,    0, 0,    2,   0,    0, 0,     //
          0x40, 1,    3,  0,    6, 0,    0, 0,    110, 0,    0, 0,     //
          0,    0,    0,  0,                                           //
          0,    0x11, 0,  0xAA, 0, 0x22, 0, 0xBB, 0,   0x33, 0, 0xCC,  //
          0xB0, 0x48},
         5,
         2,
         {1, 0, 1, 1, 0, 0, 1, 0, 0, 1},
         {{0, 0x11, 0x22, 0x33}, {1, 0xAA, 0xBB, 0xCC}}},
        // TIFF "MM" (big-endian), 3 x 1, 2 bits a pixel, photometric 0
        // (white is zero: a falling grey ramp), no compression or strip
        // byte count tags; short values sit in the first two value bytes.
        // The strip at 74 (8 + 2 + 5 x 12 + 4) holds 00 10 11 00 (0x2C).
        {"tiff motorola 2-bit white-is-zero",
         TIFF_Convert,
         {'M', 'M',  0, 42, 0, 0, 0, 8, 0, 5,         //
          1,   0x00, 0, 3,  0, 0, 0, 1, 0, 3, 0, 0,   //
          1,   0x01, 0, 3,  0, 0, 0, 1, 0, 1, 0, 0,   //
          1,   0x02, 0, 3,  0, 0, 0, 1, 0, 2, 0, 0,   //
          1,   0x06, 0, 3,  0, 0, 0, 1, 0, 0, 0, 0,   //
          1,   0x11, 0, 4,  0, 0, 0, 1, 0, 0, 0, 74,  //
          0,   0,    0, 0,                            //
          0x2C},
         3,
         1,
         {0, 2, 3},
         {{0, 255, 255, 255}, {2, 85, 85, 85}, {3, 0, 0, 0}}},
        // TGA with a 2-byte image id to skip and a colour map that starts
        // at index 1 (one entry), 1 x 1.
        {"tga id and a map from index 1",
         TGA_Convert,
         {2, 1, 1, 1, 0, 1, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0, 'i', 'd', 0x33, 0x22, 0x11, 1},
         1,
         1,
         {1},
         {{1, 0x11, 0x22, 0x33}}},
        // ILBM, 2 x 1, one plane with a mask plane (masking 1), ByteRun1:
        // an odd-sized ANNO chunk first (3 bytes and a pad byte), then the
        // row's plane line 0x01 (copy two bytes) C0 00 and its mask line
        // 0xFF (twice) 55, which is dropped; the 5-byte BODY is padded too.
        // FORM size 4 + 12 + 28 + 14 + 14 = 72.
        {"ilbm byterun1 with a mask after an odd chunk",
         IFF_Convert,
         {'F', 'O', 'R', 'M', 0, 0, 0, 72, 'I',  'L',  'B',  'M',  //
          'A', 'N', 'N', 'O', 0, 0, 0, 3,  'a',  'b',  'c',  0,    //
          'B', 'M', 'H', 'D', 0, 0, 0, 20, 0,    2,    0,    1,    0,    0,
          0,   0,   1,   1,   1, 0, 0, 0,  1,    1,    0,    2,    0,    1,     //
          'C', 'M', 'A', 'P', 0, 0, 0, 6,  0,    0,    0,    0x12, 0x34, 0x56,  //
          'B', 'O', 'D', 'Y', 0, 0, 0, 5,  0x01, 0xC0, 0x00, 0xFF, 0x55, 0},
         2,
         1,
         {1, 1},
         {{1, 0x12, 0x34, 0x56}}},
        // TIFF "MM", 2 x 2 grey, 8 bits, one row a strip (rows per strip
        // 1); the two strip offsets are shorts held in the entry itself
        // (88, 86): the second row's strip comes first in the file.
        {"tiff motorola strips out of order",
         TIFF_Convert,
         {'M',  'M',  0,    42,  0, 0, 0, 8, 0, 6,          //
          1,    0x00, 0,    3,   0, 0, 0, 1, 0, 2,  0, 0,   //
          1,    0x01, 0,    3,   0, 0, 0, 1, 0, 2,  0, 0,   //
          1,    0x02, 0,    3,   0, 0, 0, 1, 0, 8,  0, 0,   //
          1,    0x06, 0,    3,   0, 0, 0, 1, 0, 1,  0, 0,   //
          1,    0x11, 0,    3,   0, 0, 0, 2, 0, 88, 0, 86,  //
          1,    0x16, 0,    3,   0, 0, 0, 1, 0, 1,  0, 0,   //
          0,    0,    0,    0,                              //
          0x30, 0x40, 0x10, 0x20},
         2,
         2,
         {0x10, 0x20, 0x30, 0x40},
         {{0x10, 0x10, 0x10, 0x10}, {0x40, 0x40, 0x40, 0x40}}},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.name);
        PictureRecord* pic = Load(v.reader, v.file, GFX_REQ_PAL_NO_REDUCE);
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->width, v.width);
        EXPECT_EQ(pic->height, v.height);
        EXPECT_EQ(std::vector<uint8_t>(pic->pixels, pic->pixels + v.width * v.height), v.indices);
        for (const Colour& c : v.palette) {
            EXPECT_EQ(pic->palette[c.index][0], c.r) << int{c.index};
            EXPECT_EQ(pic->palette[c.index][1], c.g) << int{c.index};
            EXPECT_EQ(pic->palette[c.index][2], c.b) << int{c.index};
        }
        PictureFree(pic);
    }
}

TEST(Picture, GreyTiffGetsARamp)
{
    TestPicture p = MakePicture(6, 2, 16);
    for (uint8_t& i : p.indices)
        i = static_cast<uint8_t>(i >> 4);
    PictureRecord* pic = Load(TIFF_Convert, testdata::BuildTiff(p, {.bitsPerSample = 4, .colourMap = false}),
                              GFX_REQ_PAL_NO_REDUCE);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pic->pixels, pic->pixels + 12), p.indices);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pic->palette[i][1], i * 17) << i;
    EXPECT_EQ(pic->coloursBefore, 16u);
    PictureFree(pic);
}

TEST(Picture, RequestModesShapeTheRecord)
{
    TestPicture few = MakePicture(9, 5, 8);  // uses 8 of 256 entries
    std::vector<uint8_t> file = testdata::BuildTga(few);

    PictureRecord* info = Load(TGA_Convert, file, GFX_REQ_INFO);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->pixels, nullptr);
    EXPECT_EQ(info->width, 9u);
    EXPECT_EQ(info->colours, 16u);
    EXPECT_EQ(info->coloursBefore, 256u);
    PictureFree(info);

    // Reduced: the used colours renumbered 0..7 in order of their index.
    PictureRecord* pal = Load(TGA_Convert, file, GFX_REQ_PAL);
    ASSERT_NE(pal, nullptr);
    for (size_t i = 0; i < few.indices.size(); ++i) {
        ASSERT_EQ(pal->pixels[i], few.indices[i] / 32);
        ASSERT_EQ(0, std::memcmp(pal->palette[pal->pixels[i]], few.palette[few.indices[i]].data(), 3));
    }
    EXPECT_EQ(pal->palette[8][0] | pal->palette[255][1], 0);  // the rest cleared

    // True colour: each pixel's red, green, blue, the same with or without
    // the reduction.
    for (int mode : {GFX_REQ_TRUEC, GFX_REQ_TRUEC_NO_REDUCE}) {
        PictureRecord* rgb = Load(TGA_Convert, file, mode);
        ASSERT_NE(rgb, nullptr);
        for (size_t i = 0; i < few.indices.size(); ++i)
            ASSERT_EQ(0, std::memcmp(rgb->pixels + 3 * i, few.palette[few.indices[i]].data(), 3)) << i;
        PictureFree(rgb);
    }
    PictureFree(pal);
    EXPECT_EQ(Load(TGA_Convert, file, 5), nullptr);
    EXPECT_EQ(Load(TGA_Convert, file, -1), nullptr);
}

TEST(Picture, ReducePaletteCountsAndRenumbers)
{
    PictureRecord pic = {};
    uint8_t pixels[4] = {5, 9, 5, 200};
    pic.width = 2;
    pic.height = 2;
    pic.pixels = pixels;
    pic.palette[9][0] = 99;
    EXPECT_EQ(PictureReducePalette(&pic, GFX_REQ_PAL_NO_REDUCE), 3);
    EXPECT_EQ(pixels[3], 200);
    EXPECT_EQ(PictureReducePalette(&pic, GFX_REQ_PAL), 3);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), (std::vector<uint8_t>{0, 1, 0, 2}));
    EXPECT_EQ(pic.palette[1][0], 99);

    std::vector<uint8_t> many(17);
    for (int i = 0; i < 17; ++i)
        many[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 10);
    pic.width = 17;
    pic.height = 1;
    pic.pixels = many.data();
    EXPECT_EQ(PictureReducePalette(&pic, GFX_REQ_PAL), 256);
    EXPECT_EQ(many[16], 160);
}

// The offset of a TIFF directory entry, in an "II" file.
size_t TiffEntry(const std::vector<uint8_t>& b, uint16_t tag)
{
    size_t dir = b[4] | b[5] << 8 | b[6] << 16 | static_cast<size_t>(b[7]) << 24;
    for (size_t i = dir + 2; i + 12 <= b.size(); i += 12) {
        if ((b[i] | b[i + 1] << 8) == tag)
            return i;
    }
    ADD_FAILURE() << "no tag " << tag;
    return 0;
}

// Malformed files: each must fail, or load without reaching outside its
// buffers (the address sanitizer watches), never end the program.
TEST(Picture, MalformedFilesFailOrStayInBounds)
{
    TestPicture p = MakePicture(6, 4, 32);
    std::vector<uint8_t> tga = testdata::BuildTga(p);
    std::vector<uint8_t> tiff = testdata::BuildTiff(p);
    std::vector<uint8_t> iff = testdata::BuildIff(p, {.compress = true});
    struct Case {
        const char* name;
        PictureRecord* (*reader)(FILE*, int);
        std::vector<uint8_t> bytes;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool loads;
    };
    auto cut = [](size_t keep) { return [keep](std::vector<uint8_t>& b) { b.resize(keep); }; };
    auto set = [](size_t at, uint8_t v) { return [at, v](std::vector<uint8_t>& b) { b[at] = v; }; };
    const size_t tgaPixels = 18 + 256 * 3;
    const Case cases[] = {
        {"tga short header", TGA_Convert, tga, cut(10), false},
        {"tga without colour map", TGA_Convert, tga, set(1, 0), false},
        {"tga 16-bit pixels", TGA_Convert, tga, set(16, 16), false},
        {"tga 16-bit colour map", TGA_Convert, tga, set(7, 16), false},
        {"tga short colour map", TGA_Convert, tga, cut(18 + 100), false},
        {"tga short pixels", TGA_Convert, tga, cut(tgaPixels + 5), false},
        // The colour map's 256 entries start at index 200: 200 land.
        {"tga colour map past 256", TGA_Convert, tga, set(3, 200), true},
        // One packet repeating 128 times overruns a 24-pixel picture.
        {"tga rle packet past the end", TGA_Convert, tga,
         [=](std::vector<uint8_t>& b) {
             b[2] = 9;
             b.resize(tgaPixels);
             b.push_back(0xFF);
             b.push_back(7);
         },
         true},
        {"tiff bad magic", TIFF_Convert, tiff, set(2, 43), false},
        {"tiff directory past the end", TIFF_Convert, tiff, set(7, 0x7F), false},
        {"tiff cut short", TIFF_Convert, tiff, cut(8 + 10), false},
        {"tiff huge strip count", TIFF_Convert, tiff,
         [](std::vector<uint8_t>& b) { b[TiffEntry(b, 273) + 7] = 0x7F; }, false},
        {"tiff compressed", TIFF_Convert, tiff, [](std::vector<uint8_t>& b) { b[TiffEntry(b, 259) + 8] = 5; },
         false},
        // A byte count far past the picture's 24 bytes; the file holds them.
        {"tiff strip byte count past the picture", TIFF_Convert, tiff,
         [](std::vector<uint8_t>& b) { b[TiffEntry(b, 279) + 9] = 0x04; }, true},
        // 1,542,258,705 rows of no width.
        {"tiff rows of nothing", TIFF_Convert, tiff,
         [](std::vector<uint8_t>& b) {
             StoreLe32(&b[TiffEntry(b, 256) + 8], 0);
             StoreLe32(&b[TiffEntry(b, 257) + 8], 1542258705);
         },
         false},
        {"tiff short colour map", TIFF_Convert, tiff,
         [](std::vector<uint8_t>& b) { b[TiffEntry(b, 320) + 5] = 1; }, false},
        {"iff not a form", IFF_Convert, iff, set(0, 'X'), false},
        {"iff eleven planes", IFF_Convert, iff, set(12 + 8 + 8, 11), false},
        {"iff body cut short", IFF_Convert, iff, cut(iff.size() - 9), false},
        // The first count byte asks for 128 literal bytes where a plane's
        // line holds 2; the body is lengthened so that the bytes are there.
        {"iff run past the row", IFF_Convert, iff,
         [](std::vector<uint8_t>& b) {
             size_t body = b.size() - 8;
             while (std::memcmp(&b[body], "BODY", 4) != 0)
                 --body;
             b[body + 8] = 127;
             b.insert(b.end(), 256, 0);
             b[body + 6] = static_cast<uint8_t>(b[body + 6] + 1);  // size + 256
             b[6] = static_cast<uint8_t>(b[6] + 1);                // the form's too
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.bytes;
        c.damage(bytes);
        for (int mode : {GFX_REQ_INFO, GFX_REQ_PAL, GFX_REQ_TRUEC}) {
            PictureRecord* pic = Load(c.reader, bytes, mode);
            EXPECT_EQ(pic != nullptr, c.loads) << mode;
            PictureFree(pic);
        }
    }
}

TEST(Picture, OutOfMemoryFailsWithoutEndingTheProgram)
{
    TestPicture p = MakePicture(8, 8, 32);
    const std::vector<uint8_t> files[] = {testdata::BuildTga(p), testdata::BuildTiff(p),
                                          testdata::BuildIff(p)};
    PictureRecord* (*const readers[])(FILE*, int) = {TGA_Convert, TIFF_Convert, IFF_Convert};
    for (int r = 0; r < 3; ++r) {
        for (int failAt = 0; failAt < 6; ++failAt) {
            static int s_left;
            s_left = failAt;
            SetCodecMemory({[](size_t size) { return s_left-- > 0 ? std::malloc(size) : nullptr; }, nullptr});
            PictureRecord* pic = Load(readers[r], files[r], GFX_REQ_INFO);
            SetCodecMemory({});
            if (failAt == 0) {
                EXPECT_EQ(pic, nullptr);
            }
            PictureFree(pic);
        }
    }
}

TEST(Picture, ReaderIsPickedByTheFileName)
{
    TestPicture p = MakePicture(4, 4, 4);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    const Case cases[] = {
        {"shot.tga", testdata::BuildTga(p), true},     {"SHOT.TGA", testdata::BuildTga(p), true},
        {"scan.tif", testdata::BuildTiff(p), true},    {"art.lbm", testdata::BuildIff(p), true},
        {"art.IFF", testdata::BuildIff(p), true},      {"shot.tif", testdata::BuildTga(p), false},
        {"pic.bmp", testdata::BuildTga(p), false},     {"dir.tga\\pic", testdata::BuildTga(p), false},
        {"dir.tga/pic", testdata::BuildTga(p), false}, {"noext", testdata::BuildTga(p), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> copy = c.bytes;
        FILE* file = fmemopen(copy.data(), copy.size(), "rb");
        PictureRecord* pic = get_graphic_file(file, GFX_REQ_PAL, c.name);
        EXPECT_EQ(pic != nullptr, c.loads);
        PictureFree(pic);
        std::fclose(file);
    }
}

}  // namespace
