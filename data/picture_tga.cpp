// TGA reader: colour-mapped pictures (image type 1) and their run-length
// encoded form (type 9), with a 24-bit colour map.
#include "common/byte_order.h"
#include "console/debug_print.h"
#include "data/codec_memory.h"
#include "data/picture.h"
#include "data/picture_internal.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kTgaHeaderSize = 18;

struct TgaHeader {
    uint8_t idLength;       // +0
    uint8_t colourMapType;  // +1, must be 1
    uint8_t imageType;      // +2: 1 colour-mapped, 9 the same run-length encoded
    uint16_t mapFirst;      // +3
    uint16_t mapLength;     // +5
    uint8_t mapEntryBits;   // +7, must be 24
    uint16_t xOrigin;       // +8
    uint16_t yOrigin;       // +10
    uint16_t width;         // +12
    uint16_t height;        // +14
    uint8_t bitsPerPixel;   // +16
    uint8_t descriptor;     // +17: bit 5 set = top-left origin
};

bool TGA_ReadHeader(FILE* file, TgaHeader* h)
{
    uint8_t b[kTgaHeaderSize];
    if (!picture::SeekTo(file, 0) || !picture::ReadExact(file, b, sizeof b))
        return false;
    *h = {b[0],
          b[1],
          b[2],
          LoadLe16(b + 3),
          LoadLe16(b + 5),
          b[7],
          LoadLe16(b + 8),
          LoadLe16(b + 10),
          LoadLe16(b + 12),
          LoadLe16(b + 14),
          b[16],
          b[17]};
    return true;
}

bool TGA_FetchPalette(FILE* file, const TgaHeader& h, PictureRecord* picture)
{
    if (h.mapEntryBits != 24 || (h.imageType != 1 && h.imageType != 9))
        return false;
    if (!picture::SeekTo(file, kTgaHeaderSize + h.idLength))
        return false;
    for (uint32_t i = 0; i < h.mapLength; ++i) {
        uint8_t bgr[3];
        if (!picture::ReadExact(file, bgr, sizeof bgr)) {
            DebugPrintf("TGA_Convert: Error reading palette.\n");
            return false;
        }
        // mended: entries past the 256 a palette holds are read and dropped
        // instead of being written past it.
        uint32_t index = h.mapFirst + i;
        if (index < 256) {
            picture->palette[index][0] = bgr[2];
            picture->palette[index][1] = bgr[1];
            picture->palette[index][2] = bgr[0];
        }
    }
    return true;
}

bool TGA_DecodePackets(FILE* file, uint8_t* out, size_t total)
{
    size_t filled = 0;
    while (filled < total) {
        int packet = std::fgetc(file);
        if (packet == EOF)
            return false;
        size_t count = static_cast<size_t>(packet & 127) + 1;
        // mended: a packet that runs past the picture is cut at its end.
        if (count > total - filled)
            count = total - filled;
        if (packet & 0x80) {
            int value = std::fgetc(file);
            if (value == EOF)
                return false;
            std::memset(out + filled, value, count);
        } else if (!picture::ReadExact(file, out + filled, count)) {
            return false;
        }
        filled += count;
    }
    return true;
}

bool TGA_ImageToRaw(FILE* file, const TgaHeader& h, uint8_t* out)
{
    uint64_t at = kTgaHeaderSize + h.idLength + static_cast<uint64_t>(h.mapLength) * 3;
    if (!picture::SeekTo(file, at))
        return false;
    size_t total = static_cast<size_t>(h.width) * h.height;
    bool ok = h.imageType >= 4 ? TGA_DecodePackets(file, out, total) : picture::ReadExact(file, out, total);
    if (!ok)
        return false;
    if ((h.descriptor & 0x20) == 0) {
        // Bottom-left origin: rows come bottom first.
        for (uint32_t top = 0, bottom = h.height ? h.height - 1u : 0; top < bottom; ++top, --bottom) {
            uint8_t* a = out + static_cast<size_t>(top) * h.width;
            uint8_t* b = out + static_cast<size_t>(bottom) * h.width;
            std::swap_ranges(a, a + h.width, b);
        }
    }
    return true;
}

}  // namespace

PictureRecord* TGA_Convert(FILE* file, int mode)
{
    TgaHeader h;
    if (!TGA_ReadHeader(file, &h) || h.colourMapType != 1)
        return nullptr;
    // mended: pixels are read one byte each, so only 8-bit indices are taken;
    // other depths would size the pixel buffer wrongly.
    if (h.bitsPerPixel != 8)
        return nullptr;
    static const picture::ReaderText kText = {"WARNING! Nothing requested from TGA...\n",
                                              "TGA_Convert: mallocs, ballox...\n"};
    PictureRecord* pic = picture::NewPicture(h.width, h.height, mode, kText);
    if (!pic)
        return nullptr;
    if (!TGA_FetchPalette(file, h, pic))
        return picture::DropPicture(pic, nullptr);
    uint8_t* indices = picture::IndexBuffer(pic, mode);
    if (!indices) {
        PicError("TGA_ImageToRaw: mallocs, ballox...\n", 1);
        return picture::DropPicture(pic, nullptr);
    }
    if (!TGA_ImageToRaw(file, h, indices))
        return picture::DropPicture(pic, indices);
    picture::FinishPicture(pic, indices, mode, 256);
    return pic;
}
