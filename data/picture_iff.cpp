// IFF reader: "FORM" files of type "ILBM" (bit planes) or "PBM " (one byte
// per pixel), uncompressed or ByteRun1-compressed, with up to 8 planes.
#include "common/byte_order.h"
#include "console/debug_print.h"
#include "data/codec_memory.h"
#include "data/picture.h"
#include "data/picture_internal.h"

#include <cstring>

namespace {

constexpr int64_t kChunkNotFound = -4;

struct BitmapHeader {     // "BMHD", big-endian
    uint16_t width;       // +0
    uint16_t height;      // +2
    uint8_t planes;       // +8
    uint8_t masking;      // +9: 1 = a mask plane follows each row's planes
    uint8_t compression;  // +10: 0 none, 1 ByteRun1
};

struct Body {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Finds a chunk of the form by its id and leaves the file at its data;
// returns its size, or kChunkNotFound.
int64_t IffFindChunk(FILE* file, const char* id, uint64_t formEnd)
{
    uint64_t at = 12;
    while (at + 8 <= formEnd) {
        uint8_t head[8];
        if (!picture::SeekTo(file, at) || !picture::ReadExact(file, head, sizeof head))
            return kChunkNotFound;
        uint32_t size = LoadBe32(head + 4);
        if (std::memcmp(head, id, 4) == 0)
            return size;
        at += 8 + ((static_cast<uint64_t>(size) + 1) & ~1ull);
    }
    return kChunkNotFound;
}

// ByteRun1: a count byte c >= 0 copies c + 1 bytes, a negative c repeats the
// next byte 1 - c times. Fills exactly `length` bytes; false when the body
// ends first.
bool UnpackByteRun1(Body* body, uint8_t* out, size_t length)
{
    size_t filled = 0;
    while (filled < length) {
        if (body->pos >= body->size)
            return false;
        auto c = static_cast<int8_t>(body->data[body->pos++]);
        if (c >= 0) {
            size_t count = static_cast<size_t>(c) + 1;
            if (count > body->size - body->pos)
                return false;
            // mended: a run that passes the row is cut at its end (its
            // surplus bytes skipped), never written past the row.
            size_t take = count < length - filled ? count : length - filled;
            std::memcpy(out + filled, body->data + body->pos, take);
            body->pos += count;
            filled += take;
        } else {
            // -128 follows the same rule (129 repeats); packers never
            // write it.
            size_t count = static_cast<size_t>(1 - c);
            if (body->pos >= body->size)
                return false;
            uint8_t value = body->data[body->pos++];
            size_t take = count < length - filled ? count : length - filled;
            std::memset(out + filled, value, take);
            filled += take;
        }
    }
    return true;
}

bool CopyRow(Body* body, uint8_t* out, size_t length)
{
    if (length > body->size - body->pos)
        return false;
    std::memcpy(out, body->data + body->pos, length);
    body->pos += length;
    return true;
}

bool ReadRow(Body* body, uint8_t* out, size_t length, bool compressed)
{
    return compressed ? UnpackByteRun1(body, out, length) : CopyRow(body, out, length);
}

// ILBM: each row holds one line per bit plane (then the mask plane, if
// any), each padded to 16 pixels; plane p gives bit p of the index.
bool IlbmRows(Body* body, const BitmapHeader& h, uint8_t* out, uint8_t* line, bool compressed)
{
    size_t lineBytes = ((h.width + 15u) >> 4) << 1;
    int lines = h.planes + (h.masking == 1 ? 1 : 0);
    for (uint32_t y = 0; y < h.height; ++y) {
        uint8_t* row = out + static_cast<size_t>(y) * h.width;
        std::memset(row, 0, h.width);
        for (int p = 0; p < lines; ++p) {
            if (!ReadRow(body, line, lineBytes, compressed))
                return false;
            if (p >= h.planes)
                continue;  // the mask plane is dropped
            for (uint32_t x = 0; x < h.width; ++x) {
                if (line[x >> 3] & (0x80 >> (x & 7)))
                    row[x] |= static_cast<uint8_t>(1u << p);
            }
        }
    }
    return true;
}

// PBM: one byte per pixel, rows padded to an even length.
bool PbmRows(Body* body, const BitmapHeader& h, uint8_t* out, uint8_t* line, bool compressed)
{
    size_t lineBytes = (h.width + 1u) & ~1u;
    for (uint32_t y = 0; y < h.height; ++y) {
        if (!ReadRow(body, line, lineBytes, compressed))
            return false;
        std::memcpy(out + static_cast<size_t>(y) * h.width, line, h.width);
    }
    return true;
}

bool IffReadBody(FILE* file, int64_t size, uint64_t fileSize, Body* body)
{
    // mended: a body the file cannot hold is refused before anything is
    // allocated for it.
    long at = std::ftell(file);
    if (at < 0 || static_cast<uint64_t>(at) + static_cast<uint64_t>(size) > fileSize) {
        DebugPrintf("Error reading file");
        return false;
    }
    auto* data = static_cast<uint8_t*>(CodecAlloc(static_cast<size_t>(size)));
    if (!data) {
        PicError("Error : Not enough memory to decompact picture!\n", 1);
        return false;
    }
    if (!picture::ReadExact(file, data, static_cast<size_t>(size))) {
        DebugPrintf("Error reading file");
        CodecFree(data);
        return false;
    }
    *body = {data, static_cast<size_t>(size), 0};
    return true;
}

bool IlbmDecompress(Body* body, const BitmapHeader& h, uint8_t* out, uint8_t* line)
{
    DebugPrintf("decomp ILBM\n");
    return IlbmRows(body, h, out, line, true);
}

bool IlbmDecode(Body* body, const BitmapHeader& h, uint8_t* out, uint8_t* line)
{
    DebugPrintf("decode ILBM\n");
    return IlbmRows(body, h, out, line, false);
}

bool PbmDecompress(Body* body, const BitmapHeader& h, uint8_t* out, uint8_t* line)
{
    DebugPrintf("decomp PBM\n");
    return PbmRows(body, h, out, line, true);
}

bool PbmDecode(Body* body, const BitmapHeader& h, uint8_t* out, uint8_t* line)
{
    DebugPrintf("decode PBM\n");
    return PbmRows(body, h, out, line, false);
}

bool DecodeBody(Body* body, const BitmapHeader& h, bool pbm, uint8_t* out)
{
    bool compressed = h.compression == 1;
    size_t lineBytes = pbm ? ((h.width + 1u) & ~1u) : (((h.width + 15u) >> 4) << 1);
    auto* line = static_cast<uint8_t*>(CodecAlloc(lineBytes));
    if (!line) {
        PicError("Error : Not enough memory to decompact picture!\n", 1);
        return false;
    }
    bool ok;
    if (pbm)
        ok = compressed ? PbmDecompress(body, h, out, line) : PbmDecode(body, h, out, line);
    else
        ok = compressed ? IlbmDecompress(body, h, out, line) : IlbmDecode(body, h, out, line);
    CodecFree(line);
    return ok;
}

bool ReadHeaderAndPalette(FILE* file, uint64_t formEnd, BitmapHeader* h, uint8_t (*palette)[3])
{
    int64_t size = IffFindChunk(file, "BMHD", formEnd);
    uint8_t b[20];
    if (size < 20 || !picture::ReadExact(file, b, sizeof b))
        return false;
    *h = {static_cast<uint16_t>(b[0] << 8 | b[1]), static_cast<uint16_t>(b[2] << 8 | b[3]), b[8], b[9],
          b[10]};
    DebugPrintf("size %dx%d type %d, colours %d\n", h->width, h->height, h->compression,
                1 << (h->planes & 15));

    size = IffFindChunk(file, "CMAP", formEnd);
    if (size < 0)
        return false;
    int64_t colours = size / 3;
    DebugPrintf("colours %d\n", static_cast<int>(colours));
    // mended: colours past the 256 a palette holds are not read into it.
    for (int64_t i = 0; i < colours && i < 256; ++i) {
        if (!picture::ReadExact(file, palette[i], 3))
            return false;
    }
    return true;
}

}  // namespace

PictureRecord* IFF_Convert(FILE* file, int mode)
{
    uint8_t form[12];
    if (!picture::SeekTo(file, 0) || !picture::ReadExact(file, form, sizeof form) ||
        std::memcmp(form, "FORM", 4) != 0)
        return nullptr;
    bool pbm = std::memcmp(form + 8, "PBM ", 4) == 0;
    if (!pbm && std::memcmp(form + 8, "ILBM", 4) != 0)
        return nullptr;
    uint64_t fileSize = picture::FileSize(file);
    uint64_t formEnd = 8 + static_cast<uint64_t>(LoadBe32(form + 4));
    if (formEnd > fileSize)
        formEnd = fileSize;

    BitmapHeader h;
    uint8_t palette[256][3] = {};
    if (!ReadHeaderAndPalette(file, formEnd, &h, palette))
        return nullptr;
    // mended: more than 8 planes, or a PBM picture of other than 8, cannot be
    // one index byte per pixel, and other compressions are not ByteRun1.
    if (h.planes == 0 || h.planes > 8 || (pbm && h.planes != 8) || h.compression > 1)
        return nullptr;

    static const picture::ReaderText kText = {nullptr, "Error : Not enough memory to decompact picture!\n"};
    PictureRecord* pic = picture::NewPicture(h.width, h.height, mode, kText);
    if (!pic)
        return nullptr;
    std::memcpy(pic->palette, palette, sizeof palette);
    int64_t size = IffFindChunk(file, "BODY", formEnd);
    Body body;
    if (size < 0 || !IffReadBody(file, size, fileSize, &body))
        return picture::DropPicture(pic, nullptr);
    uint8_t* indices = picture::IndexBuffer(pic, mode);
    bool ok = indices && DecodeBody(&body, h, pbm, indices);
    if (!indices)
        PicError("Error : Not enough memory to decompact picture!\n", 1);
    CodecFree(const_cast<uint8_t*>(body.data));
    if (!ok)
        return picture::DropPicture(pic, indices);
    picture::FinishPicture(pic, indices, mode, 1u << h.planes);
    return pic;
}
