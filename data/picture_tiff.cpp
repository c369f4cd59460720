// TIFF reader: the first directory of a file in either byte order, one
// uncompressed sample of 1, 2, 4 or 8 bits per pixel, palette or grey.
#include "console/debug_print.h"
#include "data/codec_memory.h"
#include "data/picture.h"
#include "data/picture_internal.h"

#include <bit>
#include <cstring>

namespace {

// Decodes an uncompressed TIFF picture into a PictureRecord of palette indices. TIFF_Convert reads
// the header to learn the byte order and where the first directory sits, then loads that
// directory's entries. TIFF_ParseTagList copies the tags it knows into a TiffInfo, and ReadPicture
// checks the layout, builds the palette, reads the strips into a packed buffer and widens each
// sample to one index byte. Every multi-byte value read passes through the swap helpers, so the
// code after them sees host order. The TiffInfo owns its strip and colour-map arrays in the codec
// memory, and FreeInfo releases them after ReadPicture whether it succeeded or not.
enum TiffTag : uint16_t {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kPlanarConfiguration = 284,
    kColorMap = 320,
};

// The file size is the limit for both the tag arrays and the uncompressed picture size.
struct TiffFile {
    FILE* file;
    bool motorola;  // "MM": big-endian
    uint64_t size;
};

// One 12-byte directory entry: tag, type and count are in host order, and the value bytes are kept
// as the file stores them.
struct TiffEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint8_t value[4];  // file order: the value itself when it fits, else its offset
};

// An array of tag values in host order, in the codec memory.
struct TiffArray {
    void* data = nullptr;
    uint32_t count = 0;
    uint32_t elementSize = 0;
};

// The defaults stand when a tag is absent. The all-ones rowsPerStrip gives one strip for any
// height: for example, (100 + 0xFFFFFFFF - 1) / 0xFFFFFFFF is 1.
struct TiffInfo {
    uint32_t width = 0, height = 0;
    uint32_t bitsPerSample = 1;
    uint32_t compression = 1;
    uint32_t photometric = 1;
    uint32_t samplesPerPixel = 1;
    uint32_t rowsPerStrip = 0xFFFFFFFF;
    TiffArray stripOffsets, stripByteCounts, colourMap;
};

// A swap is needed when the file order and the host order differ. For example, an "II" file on a
// big-endian host compares false against true, so its values are swapped.
bool NeedsSwap(const TiffFile& tf)
{
    return tf.motorola != (std::endian::native == std::endian::big);
}

// Swaps 16-bit values with shifts, so 0x1234 becomes 0x3412.
void TIFF_SwapU16Array(const TiffFile& tf, uint16_t* values, size_t count)
{
    if (NeedsSwap(tf)) {
        for (size_t i = 0; i < count; ++i)
            values[i] = static_cast<uint16_t>(values[i] << 8 | values[i] >> 8);
    }
}

void TIFF_SwapU32Array(const TiffFile& tf, uint32_t* values, size_t count)
{
    if (NeedsSwap(tf)) {
        for (size_t i = 0; i < count; ++i)
            values[i] = __builtin_bswap32(values[i]);
    }
}

void TIFF_SwapU64Array(const TiffFile& tf, uint64_t* values, size_t count)
{
    if (NeedsSwap(tf)) {
        for (size_t i = 0; i < count; ++i)
            values[i] = __builtin_bswap64(values[i]);
    }
}

bool TIFF_ReadU16(const TiffFile& tf, uint16_t* value)
{
    if (!picture::ReadExact(tf.file, value, 2))
        return false;
    TIFF_SwapU16Array(tf, value, 1);
    return true;
}

bool TIFF_ReadU32(const TiffFile& tf, uint32_t* value)
{
    if (!picture::ReadExact(tf.file, value, 4))
        return false;
    TIFF_SwapU32Array(tf, value, 1);
    return true;
}

// The byte size of one value of a TIFF field type. An unknown type gives 0, which TIFF_GetTagData
// treats as a refusal.
uint32_t TypeSize(uint16_t type)
{
    switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
        return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
        return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
        return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
        return 8;
    default:
        return 0;
    }
}

// The header is the byte-order mark in bytes 0-1, the 16-bit magic number 42 and the first
// directory's 32-bit offset. The motorola flag is set before the magic is read because that read
// already depends on it.
bool TIFF_ReadHeader(TiffFile* tf, uint32_t* firstDirectory)
{
    uint8_t order[2];
    if (!picture::SeekTo(tf->file, 0) || !picture::ReadExact(tf->file, order, 2))
        return false;
    if (order[0] == 'I' && order[1] == 'I')
        tf->motorola = false;
    else if (order[0] == 'M' && order[1] == 'M')
        tf->motorola = true;
    else
        return false;
    uint16_t magic;
    return TIFF_ReadU16(*tf, &magic) && magic == 42 && TIFF_ReadU32(*tf, firstDirectory);
}

// The directory's entries in the codec memory; null when it cannot be read.
TiffEntry* TIFF_ReadDirectory(const TiffFile& tf, uint32_t offset, uint16_t* count)
{
    if (!picture::SeekTo(tf.file, offset) || !TIFF_ReadU16(tf, count))
        return nullptr;
    // Room is taken for count + 1 entries, so a directory with a count of 0 still asks for one
    // entry's room.
    auto* entries = static_cast<TiffEntry*>(CodecAlloc(sizeof(TiffEntry) * (*count + 1u)));
    if (!entries)
        return nullptr;
    for (uint16_t i = 0; i < *count; ++i) {
        TiffEntry& e = entries[i];
        // Each entry reads 2 + 2 + 4 + 4 bytes in a row. A short read on any entry frees the whole
        // array.
        if (!TIFF_ReadU16(tf, &e.tag) || !TIFF_ReadU16(tf, &e.type) || !TIFF_ReadU32(tf, &e.count) ||
            !picture::ReadExact(tf.file, e.value, 4)) {
            CodecFree(entries);
            return nullptr;
        }
    }
    return entries;
}

// Reads an entry's values into host order. False on a bad type or a short
// read, or when out of memory.
bool TIFF_GetTagData(const TiffFile& tf, const TiffEntry& e, TiffArray* out)
{
    uint32_t size = TypeSize(e.type);
    if (size == 0 || e.count == 0)
        return false;
    // For example, a SHORT with count 2 is 4 bytes and sits in the value field itself. A LONG with
    // count 3 is 12 bytes, so the value field holds an offset instead.
    uint64_t bytes = static_cast<uint64_t>(size) * e.count;
    // mended: an array the file cannot hold is refused before anything is
    // allocated for it.
    if (bytes > tf.size)
        return false;
    void* data = CodecAlloc(static_cast<size_t>(bytes));
    if (!data) {
        PicError("TIFF_GetTagData: malloc, schmalloc...\n", 1);
        return false;
    }
    if (bytes <= 4) {
        // These bytes are still in file order and get swapped below like data read from an offset.
        std::memcpy(data, e.value, static_cast<size_t>(bytes));
    } else {
        uint32_t offset;
        std::memcpy(&offset, e.value, 4);
        // The offset is itself stored in file order, so it is swapped before the seek.
        TIFF_SwapU32Array(tf, &offset, 1);
        if (!picture::SeekTo(tf.file, offset) ||
            !picture::ReadExact(tf.file, data, static_cast<size_t>(bytes))) {
            CodecFree(data);
            return false;
        }
    }
    // One-byte values need no swap.
    if (size == 2)
        TIFF_SwapU16Array(tf, static_cast<uint16_t*>(data), e.count);
    else if (size == 4)
        TIFF_SwapU32Array(tf, static_cast<uint32_t*>(data), e.count);
    else if (size == 8)
        TIFF_SwapU64Array(tf, static_cast<uint64_t*>(data), e.count);
    *out = {data, e.count, size};
    return true;
}

// Widens element i to 32 bits, and 8-byte elements give 0. The index is not checked, so callers
// keep i below count.
uint32_t ArrayValue(const TiffArray& a, uint32_t i)
{
    switch (a.elementSize) {
    case 1:
        return static_cast<const uint8_t*>(a.data)[i];
    case 2:
        return static_cast<const uint16_t*>(a.data)[i];
    case 4:
        return static_cast<const uint32_t*>(a.data)[i];
    default:
        return 0;
    }
}

void FreeInfo(TiffInfo* info)
{
    CodecFree(info->stripOffsets.data);
    CodecFree(info->stripByteCounts.data);
    CodecFree(info->colourMap.data);
}

const char* CompressionName(uint32_t compression)
{
    switch (compression) {
    case 1:
        return "None";
    case 2:
        return "CCITT 1D";
    case 3:
        return "CCITT Group 3";
    case 4:
        return "CCITT Group 4";
    case 5:
        return "LZW";
    case 6:
        return "JPEG";
    case 32773:
        return "PackBits";
    default:
        return "Unknown";
    }
}

// Single-valued tags keep only their first value. A repeated array tag frees the earlier array and
// keeps the later one. Tags not listed are skipped without reading their data. Any known tag whose
// data cannot be read fails the whole parse, and arrays already taken stay in info for FreeInfo.
bool TIFF_ParseTagList(const TiffFile& tf, const TiffEntry* entries, uint16_t count, TiffInfo* info)
{
    for (uint16_t i = 0; i < count; ++i) {
        const TiffEntry& e = entries[i];
        TiffArray* array = nullptr;
        uint32_t* single = nullptr;
        switch (e.tag) {
        case kImageWidth:
            single = &info->width;
            break;
        case kImageLength:
            single = &info->height;
            break;
        case kBitsPerSample:
            single = &info->bitsPerSample;
            break;
        case kCompression:
            single = &info->compression;
            break;
        case kPhotometric:
            single = &info->photometric;
            break;
        case kSamplesPerPixel:
            single = &info->samplesPerPixel;
            break;
        case kRowsPerStrip:
            single = &info->rowsPerStrip;
            break;
        case kStripOffsets:
            array = &info->stripOffsets;
            break;
        case kStripByteCounts:
            array = &info->stripByteCounts;
            break;
        case kColorMap:
            array = &info->colourMap;
            break;
        case kPlanarConfiguration:  // one sample per pixel: either layout reads alike
        default:
            continue;
        }
        TiffArray values;
        if (!TIFF_GetTagData(tf, e, &values))
            return false;
        if (single) {
            *single = ArrayValue(values, 0);
            CodecFree(values.data);
        } else {
            CodecFree(array->data);
            *array = values;
        }
    }
    DebugPrintf("TIFF compression: %s\n", CompressionName(info->compression));
    // Without strip offsets no pixel data can be located.
    if (!info->stripOffsets.data) {
        DebugPrintf("TIFF_ParseTagList: No stripped image!\n");
        return false;
    }
    return true;
}

// Reads the strips, rows of packed samples, into `packed`.
bool TIFF_ReadStrips(const TiffFile& tf, const TiffInfo& info, uint8_t* packed, size_t rowBytes)
{
    // A RowsPerStrip of 0 is read as one strip of the whole height. For example, a height of 100
    // with 30 rows per strip gives 4 strips, and the last one holds 100 - 90 = 10 rows.
    uint32_t rowsPerStrip = info.rowsPerStrip ? info.rowsPerStrip : info.height;
    if (rowsPerStrip == 0)
        return true;  // no rows at all
    uint64_t strips = (static_cast<uint64_t>(info.height) + rowsPerStrip - 1) / rowsPerStrip;
    if (strips > info.stripOffsets.count)
        return false;
    size_t filled = 0;
    for (uint32_t s = 0; s < strips; ++s) {
        uint64_t rows = info.height - static_cast<uint64_t>(s) * rowsPerStrip;
        // mended: a strip is read only as far as the rows it holds, whatever
        // its byte count says, so the strips never fill past the picture.
        uint64_t want = (rows < rowsPerStrip ? rows : rowsPerStrip) * rowBytes;
        // A stated byte count can only shorten a strip's read. A missing count reads all the
        // strip's rows.
        if (info.stripByteCounts.data && s < info.stripByteCounts.count &&
            ArrayValue(info.stripByteCounts, s) < want)
            want = ArrayValue(info.stripByteCounts, s);
        if (!picture::SeekTo(tf.file, ArrayValue(info.stripOffsets, s)) ||
            !picture::ReadExact(tf.file, packed + filled, static_cast<size_t>(want)))
            return false;
        filled += static_cast<size_t>(want);
    }
    return true;
}

// Samples are packed from the most significant bit down, and each row starts on a byte boundary.
// For example, at 2 bits x = 5 gives bit 10, so byte 1, a shift of 8 - 2 - 2 = 4 and a mask of 3.
void UnpackSamples(const uint8_t* packed, size_t rowBytes, const TiffInfo& info, uint8_t* out)
{
    uint32_t bits = info.bitsPerSample;
    uint32_t mask = (1u << bits) - 1;
    for (uint32_t y = 0; y < info.height; ++y) {
        const uint8_t* row = packed + rowBytes * y;
        for (uint32_t x = 0; x < info.width; ++x) {
            uint32_t bit = x * bits;
            uint32_t shift = 8 - bits - (bit & 7);
            *out++ = static_cast<uint8_t>((row[bit >> 3] >> shift) & mask);
        }
    }
}

bool TIFF_ReadColourMap(const TiffInfo& info, PictureRecord* pic)
{
    // There is one palette entry per sample value, so 4 bits give 16.
    uint32_t levels = 1u << info.bitsPerSample;
    if (!info.colourMap.data) {
        // A grey picture: a ramp, dark to light (or the reverse for
        // white-is-zero pictures).
        if (info.photometric > 1)
            return false;
        for (uint32_t i = 0; i < levels; ++i) {
            // For example, at 2 bits the levels are 4 and the ramp is 0, 85, 170, 255. A palette
            // picture (photometric 3) without a colour map was already refused above.
            uint32_t v = levels > 1 ? i * 255 / (levels - 1) : 0;
            if (info.photometric == 0)
                v = 255 - v;
            std::memset(pic->palette[i], static_cast<int>(v), 3);
        }
        return true;
    }
    const TiffArray& map = info.colourMap;
    // The map holds all reds, then all greens, then all blues as 16-bit values. Only the top byte
    // of each is kept, so 0xFFFF becomes 0xFF. A map longer than needed is indexed by its own
    // third.
    if (map.elementSize != 2 || map.count < 3 * levels)
        return false;
    uint32_t per = map.count / 3;
    for (uint32_t i = 0; i < levels; ++i) {
        for (uint32_t c = 0; c < 3; ++c)
            pic->palette[i][c] = static_cast<uint8_t>(ArrayValue(map, c * per + i) >> 8);
    }
    return true;
}

// Only layouts that UnpackSamples and TIFF_ReadColourMap handle pass: uncompressed, one sample, 1,
// 2, 4 or 8 bits, and grey or palette.
bool Supported(const TiffInfo& info)
{
    uint32_t bits = info.bitsPerSample;
    // mended: compressed strips and several samples per pixel are refused
    // instead of being shown as raw index bytes.
    return info.compression == 1 && info.samplesPerPixel == 1 &&
           (bits == 1 || bits == 2 || bits == 4 || bits == 8) &&
           (info.photometric <= 1 || info.photometric == 3);
}

PictureRecord* ReadPicture(const TiffFile& tf, const TiffInfo& info, int mode)
{
    if (!Supported(info))
        return nullptr;
    // mended: the picture's size was taken from the tags alone (1.5e9 rows of
    // nothing took half a minute); a picture without rows or columns, or
    // whose uncompressed strips need more bytes than the file has, is refused.
    const uint64_t rowBytes64 = (uint64_t{info.width} * info.bitsPerSample + 7) / 8;
    if (info.width == 0 || info.height == 0 || rowBytes64 * info.height > tf.size)
        return nullptr;
    static const picture::ReaderText kText = {"WARNING! Nothing requested from TIFF...\n",
                                              "TIFF_Convert: malloc, schmalloc...\n"};
    PictureRecord* pic = picture::NewPicture(info.width, info.height, mode, kText);
    if (!pic)
        return nullptr;
    if (!TIFF_ReadColourMap(info, pic))
        return picture::DropPicture(pic, nullptr);
    // The same value as rowBytes64, now known to fit because it is bounded by the file size.
    size_t rowBytes = (static_cast<size_t>(info.width) * info.bitsPerSample + 7) / 8;
    uint8_t* indices = picture::IndexBuffer(pic, mode);
    auto* packed = static_cast<uint8_t*>(CodecAlloc(rowBytes * info.height));
    if (!indices || !packed) {
        PicError("TIFF_Convert: malloc, schmalloc...\n", 1);
        CodecFree(packed);
        return picture::DropPicture(pic, indices);
    }
    // Zeroed so that rows a short strip leaves unread decode as index 0.
    std::memset(packed, 0, rowBytes * info.height);
    bool ok = TIFF_ReadStrips(tf, info, packed, rowBytes);
    if (ok)
        UnpackSamples(packed, rowBytes, info, indices);
    CodecFree(packed);
    if (!ok)
        return picture::DropPicture(pic, indices);
    // The colour count passed on is 2 to the power of the bits, the same count TIFF_ReadColourMap
    // filled.
    picture::FinishPicture(pic, indices, mode, 1u << info.bitsPerSample);
    return pic;
}

}  // namespace

PictureRecord* TIFF_Convert(FILE* file, int mode)
{
    TiffFile tf = {file, false, picture::FileSize(file)};
    uint32_t directory;
    if (!TIFF_ReadHeader(&tf, &directory))
        return nullptr;
    uint16_t count;
    TiffEntry* entries = TIFF_ReadDirectory(tf, directory, &count);
    if (!entries)
        return nullptr;
    TiffInfo info;
    PictureRecord* pic = nullptr;
    // Only the first directory is read. The entries are freed and FreeInfo runs whether the parse
    // or the picture succeeded or not.
    if (TIFF_ParseTagList(tf, entries, count, &info))
        pic = ReadPicture(tf, info, mode);
    CodecFree(entries);
    FreeInfo(&info);
    return pic;
}
