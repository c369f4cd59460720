/*
 * Writes a TestPicture, a palette plus one index per pixel, as TGA, TIFF, IFF or BMP files, with
 * options for each format's variants. Each builder writes its own header, palette and rows with
 * the byte writers from packed_file.h. The TGA and IFF builders may compress with their own
 * run-length packers. BuildTiff uses TiffWriter to write every word in the chosen byte order and
 * to patch in the directory offset once it is known.
 */
#include "tools/testdata/picture_files.h"

#include "tools/testdata/packed_file.h"

#include <algorithm>

namespace testdata {

std::vector<uint8_t> PackTgaRle(std::span<const uint8_t> pixels)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < pixels.size()) {
        size_t run = 1;
        // A run stops at 128 bytes, the most one packet holds.
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i])
            ++run;
        if (run >= 2) {
            // A run packet is 0x80 plus the length less one, then the byte: five 5s give 0x84 5.
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.push_back(pixels[i]);
            i += run;
            continue;
        }
        size_t raw = 1;
        // A raw packet stops before a pair of equal bytes, which then starts a run: 5 5 5 7 8 8
        // packs to 0x82 5, 0x00 7, 0x81 8.
        while (i + raw < pixels.size() && raw < 128 &&
               !(i + raw + 1 < pixels.size() && pixels[i + raw] == pixels[i + raw + 1]))
            ++raw;
        out.push_back(static_cast<uint8_t>(raw - 1));
        out.insert(out.end(), pixels.begin() + static_cast<long>(i),
                   pixels.begin() + static_cast<long>(i + raw));
        i += raw;
    }
    return out;
}

std::vector<uint8_t> BuildTga(const TestPicture& picture, const TgaOptions& options)
{
    // Byte 1 says a colour map is present; image type 9 is run-length colour-mapped and type 1 is
    // uncompressed.
    std::vector<uint8_t> out = {options.idLength, 1, static_cast<uint8_t>(options.rle ? 9 : 1)};
    PutLe16(out, options.mapFirst);
    PutLe16(out, static_cast<uint16_t>(picture.palette.size()));
    // Palette entries are 24-bit, written below as blue, green, red.
    out.push_back(24);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, static_cast<uint16_t>(picture.width));
    PutLe16(out, static_cast<uint16_t>(picture.height));
    // Each index takes 8 bits; descriptor bit 0x20 marks rows stored top first.
    out.push_back(8);
    out.push_back(options.topLeft ? 0x20 : 0x00);
    out.insert(out.end(), options.idLength, 'i');
    for (const auto& rgb : picture.palette) {
        out.push_back(rgb[2]);
        out.push_back(rgb[1]);
        out.push_back(rgb[0]);
    }
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < picture.height; ++y) {
        // Without topLeft the rows go bottom first, the TGA default.
        uint32_t row = options.topLeft ? y : picture.height - 1 - y;
        auto start = picture.indices.begin() + static_cast<long>(row * picture.width);
        pixels.insert(pixels.end(), start, start + picture.width);
    }
    if (options.rle)
        pixels = PackTgaRle(pixels);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

namespace {

class TiffWriter {
public:
    explicit TiffWriter(bool bigEndian) : big_(bigEndian) {}
    std::vector<uint8_t> out;

    void U16(uint16_t v) { big_ ? PutBe16(out, v) : PutLe16(out, v); }
    void U32(uint32_t v) { big_ ? PutBe32(out, v) : PutLe32(out, v); }
    // Rewrites four bytes already written, in the file's byte order.
    void Patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(big_ ? v >> (24 - 8 * i) : v >> (8 * i));
    }
    // One directory entry; a single SHORT sits in the first two value bytes.
    void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
    {
        U16(tag);
        U16(type);
        U32(count);
        // A single SHORT is left-justified in the four-byte value field; any other value goes in
        // as a LONG, which is either the datum itself or an offset to it.
        if (type == 3 && count == 1) {
            U16(static_cast<uint16_t>(value));
            U16(0);
        } else {
            U32(value);
        }
    }

private:
    bool big_;
};

}  // namespace

std::vector<uint8_t> BuildTiff(const TestPicture& picture, const TiffOptions& options)
{
    TiffWriter w(options.bigEndian);
    w.out = {static_cast<uint8_t>(options.bigEndian ? 'M' : 'I'),
             static_cast<uint8_t>(options.bigEndian ? 'M' : 'I')};
    w.U16(42);
    w.U32(0);  // directory offset, patched below

    int bits = options.bitsPerSample;
    // Rows are padded to whole bytes: width 10 at 4 bits gives 5 bytes.
    size_t rowBytes = (picture.width * static_cast<size_t>(bits) + 7) / 8;
    // 0 means one strip holding every row; the max keeps the step at least 1, so a zero-height
    // picture still ends the loop.
    uint32_t rowsPerStrip = options.rowsPerStrip ? options.rowsPerStrip : std::max(picture.height, 1u);
    std::vector<uint32_t> offsets, counts;
    for (uint32_t y = 0; y < picture.height; y += rowsPerStrip) {
        offsets.push_back(static_cast<uint32_t>(w.out.size()));
        uint32_t rows = std::min(rowsPerStrip, picture.height - y);
        for (uint32_t r = 0; r < rows; ++r) {
            std::vector<uint8_t> row(rowBytes, 0);
            for (uint32_t x = 0; x < picture.width; ++x) {
                uint32_t bit = x * static_cast<uint32_t>(bits);
                uint8_t v = picture.indices[(y + r) * picture.width + x];
                // Pixels pack from the high bits: at 4 bits, x 0 shifts by 4 and x 1 by 0, and
                // both share byte 0.
                row[bit >> 3] |= static_cast<uint8_t>(v << (8 - bits - static_cast<int>(bit & 7)));
            }
            w.out.insert(w.out.end(), row.begin(), row.end());
        }
        counts.push_back(static_cast<uint32_t>(rows * rowBytes));
    }
    // The colour map holds 2^bits 16-bit entries for red, then green, then blue; multiplying by
    // 257 maps 255 to 65535.
    uint32_t levels = 1u << bits;
    uint32_t mapAt = static_cast<uint32_t>(w.out.size());
    if (options.colourMap) {
        for (int c = 0; c < 3; ++c) {
            for (uint32_t i = 0; i < levels; ++i)
                w.U16(i < picture.palette.size() ? static_cast<uint16_t>(picture.palette[i][c] * 257) : 0);
        }
    }
    // A lone value goes straight into the entry; two or more are written out as LONGs and the
    // entry points at them.
    auto array = [&](const std::vector<uint32_t>& values) {
        if (values.size() == 1)
            return values[0];
        auto at = static_cast<uint32_t>(w.out.size());
        for (uint32_t v : values)
            w.U32(v);
        return at;
    };
    uint32_t offsetsAt = array(offsets);
    uint32_t countsAt = array(counts);

    // The directory must begin on an even offset.
    if (w.out.size() & 1)
        w.out.push_back(0);
    // Header bytes 4 to 7 now point at the directory.
    w.Patch32(4, static_cast<uint32_t>(w.out.size()));
    uint16_t entries = options.colourMap ? 11 : 10;
    w.U16(entries);
    // Entries go in ascending tag order, as TIFF requires: width, length, BitsPerSample, no
    // compression, then PhotometricInterpretation 3 for a palette or 1 for black-is-zero grey.
    w.Entry(256, 4, 1, picture.width);
    w.Entry(257, 4, 1, picture.height);
    w.Entry(258, 3, 1, static_cast<uint32_t>(bits));
    w.Entry(259, 3, 1, 1);
    w.Entry(262, 3, 1, options.colourMap ? 3 : 1);
    // Next come StripOffsets, SamplesPerPixel 1, RowsPerStrip, StripByteCounts, chunky
    // PlanarConfiguration and, when asked for, the ColorMap.
    w.Entry(273, 4, static_cast<uint32_t>(offsets.size()), offsetsAt);
    w.Entry(277, 3, 1, 1);
    w.Entry(278, 4, 1, rowsPerStrip);
    w.Entry(279, 4, static_cast<uint32_t>(counts.size()), countsAt);
    w.Entry(284, 3, 1, 1);
    if (options.colourMap)
        w.Entry(320, 3, 3 * levels, mapAt);
    // A zero next-directory offset ends the chain.
    w.U32(0);
    return w.out;
}

std::vector<uint8_t> PackByteRun1(std::span<const uint8_t> row)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        // A run of three or more becomes the count byte 1 - run, read as a signed -2 to -127, then
        // the byte. A run of two costs as much as literals, so it stays literal.
        if (run >= 3) {
            out.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t lit = 1;
        // Literals stop before three equal bytes: A A B B B B packs to 0x01 A A, then 0xFD B.
        while (i + lit < row.size() && lit < 128 &&
               !(i + lit + 2 < row.size() && row[i + lit] == row[i + lit + 1] &&
                 row[i + lit] == row[i + lit + 2]))
            ++lit;
        out.push_back(static_cast<uint8_t>(lit - 1));
        out.insert(out.end(), row.begin() + static_cast<long>(i), row.begin() + static_cast<long>(i + lit));
        i += lit;
    }
    return out;
}

namespace {

void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data)
{
    out.insert(out.end(), id, id + 4);
    // The size leaves out the pad byte that odd lengths get below.
    PutBe32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1)
        out.push_back(0);
}

}  // namespace

std::vector<uint8_t> BuildIff(const TestPicture& picture, const IffOptions& options)
{
    std::vector<uint8_t> bmhd;
    PutBe16(bmhd, static_cast<uint16_t>(picture.width));
    PutBe16(bmhd, static_cast<uint16_t>(picture.height));
    PutBe32(bmhd, 0);  // x, y
    // Then masking (1 is an interleaved mask plane), compression (1 is ByteRun1) and a pad byte.
    bmhd.push_back(static_cast<uint8_t>(options.planes));
    bmhd.push_back(options.mask ? 1 : 0);
    bmhd.push_back(options.compress ? 1 : 0);
    bmhd.push_back(0);
    PutBe16(bmhd, 0);  // transparent colour
    // The pixel aspect is 1:1, and the page width and height equal the picture's.
    bmhd.push_back(1);
    bmhd.push_back(1);
    PutBe16(bmhd, static_cast<uint16_t>(picture.width));
    PutBe16(bmhd, static_cast<uint16_t>(picture.height));

    std::vector<uint8_t> cmap;
    for (const auto& rgb : picture.palette)
        cmap.insert(cmap.end(), rgb.begin(), rgb.end());

    std::vector<uint8_t> body;
    auto putLine = [&](const std::vector<uint8_t>& line) {
        if (options.compress) {
            std::vector<uint8_t> packed = PackByteRun1(line);
            body.insert(body.end(), packed.begin(), packed.end());
        } else {
            body.insert(body.end(), line.begin(), line.end());
        }
    };
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.indices.data() + y * picture.width;
        if (options.pbm) {
            std::vector<uint8_t> line(row, row + picture.width);
            // PBM rows hold one byte per pixel, padded to an even length.
            line.resize((picture.width + 1) & ~1u, 0);
            putLine(line);
            continue;
        }
        // ILBM rows are whole 16-bit words: width 20 gives 4 bytes.
        size_t lineBytes = ((picture.width + 15) / 16) * 2;
        for (int p = 0; p < options.planes + (options.mask ? 1 : 0); ++p) {
            std::vector<uint8_t> line(lineBytes, 0);
            for (uint32_t x = 0; x < picture.width; ++x) {
                // Plane p carries bit p of each index, lowest plane first; the mask plane is all
                // ones, so every pixel is opaque.
                bool set = p < options.planes ? (row[x] >> p) & 1 : true;
                if (set)
                    line[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
            putLine(line);
        }
    }

    const char* type = options.pbm ? "PBM " : "ILBM";
    std::vector<uint8_t> form(type, type + 4);
    PutChunk(form, "BMHD", bmhd);
    PutChunk(form, "CMAP", cmap);
    PutChunk(form, "BODY", body);
    std::vector<uint8_t> out = {'F', 'O', 'R', 'M'};
    // The FORM size counts the type word and all chunks but not the FORM id and size themselves.
    PutBe32(out, static_cast<uint32_t>(form.size()));
    out.insert(out.end(), form.begin(), form.end());
    return out;
}

std::vector<uint8_t> BuildBitmap(const TestPicture& picture, int bitsPerPixel)
{
    // Only 8-bit bitmaps carry a palette; at 24 and 32 bits the palette's colours are stored in
    // each pixel.
    const uint32_t colours = bitsPerPixel == 8 ? static_cast<uint32_t>(picture.palette.size()) : 0;
    // Rows round up to four bytes: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16.
    const uint32_t stride = (picture.width * static_cast<uint32_t>(bitsPerPixel) + 31) / 32 * 4;
    // A 14-byte file header and a 40-byte info header come first, then 4 bytes per palette entry.
    const uint32_t pixelOffset = 14 + 40 + 4 * colours;
    std::vector<uint8_t> out = {'B', 'M'};
    PutLe32(out, pixelOffset + stride * picture.height);
    PutLe32(out, 0);
    PutLe32(out, pixelOffset);
    PutLe32(out, 40);
    PutLe32(out, picture.width);
    PutLe32(out, picture.height);
    PutLe16(out, 1);
    PutLe16(out, static_cast<uint16_t>(bitsPerPixel));
    PutLe32(out, 0);  // uncompressed
    PutLe32(out, stride * picture.height);
    // 2835 pixels per metre is about 72 dots per inch, on both axes.
    PutLe32(out, 2835);
    PutLe32(out, 2835);
    PutLe32(out, colours);
    PutLe32(out, 0);
    for (uint32_t c = 0; c < colours; ++c) {
        const auto& rgb = picture.palette[c];
        out.insert(out.end(), {rgb[2], rgb[1], rgb[0], 0});
    }
    // A positive height means rows are stored bottom first, so y counts down.
    for (uint32_t y = picture.height; y-- > 0;) {
        const size_t rowStart = out.size();
        for (uint32_t x = 0; x < picture.width; ++x) {
            uint8_t index = picture.indices[size_t{y} * picture.width + x];
            if (bitsPerPixel == 8) {
                out.push_back(index);
                continue;
            }
            const auto& rgb = picture.palette[index];
            out.insert(out.end(), {rgb[2], rgb[1], rgb[0]});
            if (bitsPerPixel == 32)
                out.push_back(0);
        }
        // Pads the row with zeros out to the stride.
        out.resize(rowStart + stride, 0);
    }
    return out;
}

}  // namespace testdata
