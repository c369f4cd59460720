/*
 * Picks a picture reader by file extension and holds the steps the readers share. A reader calls
 * NewPicture for a cleared record sized for the mode, then IndexBuffer for where its indices go,
 * decodes into it, and ends with FinishPicture or, on failure, DropPicture. The record and its
 * pixels are one codec-memory block, the pixels right after the record, so PictureFree releases
 * both with one call.
 */
#include "data/picture.h"

#include "console/debug_print.h"
#include "data/codec_memory.h"
#include "data/picture_internal.h"

#include <strings.h>

#include <cstring>

namespace {

// Indexed by the request mode, so the order must follow the GraphicRequest values 0 to 4.
const char* const kRequestNames[] = {"GFX_REQ_INFO", "GFX_REQ_PAL", "GFX_REQ_TRUEC", "GFX_REQ_PAL_NO_REDUCE",
                                     "GFX_REQ_TRUEC_NO_REDUCE"};

bool TrueColour(int mode)
{
    return mode == GFX_REQ_TRUEC || mode == GFX_REQ_TRUEC_NO_REDUCE;
}

enum class GraphicFormat { Unknown, Iff, Tiff, Tga };

GraphicFormat GraphicFormatFromName(const char* name)
{
    // The last dot decides, so "A.B.TGA" is read as TGA.
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return GraphicFormat::Unknown;
    // A directory separator after the dot means the file name has no
    // extension ('/' too, for host paths).
    if (std::strchr(dot, '\\') || std::strchr(dot, '/'))
        return GraphicFormat::Unknown;
    const char* ext = dot + 1;
    if (strcasecmp(ext, "LBM") == 0 || strcasecmp(ext, "IFF") == 0)
        return GraphicFormat::Iff;
    if (strcasecmp(ext, "TIF") == 0)
        return GraphicFormat::Tiff;
    if (strcasecmp(ext, "TGA") == 0)
        return GraphicFormat::Tga;
    return GraphicFormat::Unknown;
}

}  // namespace

PictureRecord* get_graphic_file(FILE* file, int mode, const char* fileName)
{
    // mended: a mode without a name is not looked up past the names.
    if (mode >= GFX_REQ_INFO && mode <= GFX_REQ_TRUEC_NO_REDUCE)
        DebugPrintf("get_graphic_file: Requested %s\n", kRequestNames[mode]);
    PictureRecord* picture = nullptr;
    switch (GraphicFormatFromName(fileName)) {
    case GraphicFormat::Iff:
        picture = IFF_Convert(file, mode);
        break;
    case GraphicFormat::Tiff:
        picture = TIFF_Convert(file, mode);
        break;
    case GraphicFormat::Tga:
        picture = TGA_Convert(file, mode);
        break;
    case GraphicFormat::Unknown:
        DebugPrintf("get_graphic_file: Unsupported graphic file format!\n");
        return nullptr;
    }
    if (!picture)
        DebugPrintf("get_graphic_file: Conversion fault! Have a guess...\n");
    return picture;
}

int PictureReducePalette(PictureRecord* picture, int mode)
{
    // Reads one index byte per pixel, so it must run before the indices are turned into RGB
    // triples.
    size_t count = static_cast<size_t>(picture->width) * picture->height;
    bool used[256] = {};
    for (size_t i = 0; i < count; ++i)
        used[picture->pixels[i]] = true;
    int n = 0;
    uint8_t renumber[256];
    for (int c = 0; c < 256; ++c) {
        if (used[c])
            renumber[c] = static_cast<uint8_t>(n++);
    }
    // With 17 or more colours nothing is renumbered and the palette stays as read.
    if (n > 16)
        return 256;
    // The NO_REDUCE modes still return n, so FinishPicture can report 16 colours without the
    // pixels being changed.
    if (mode == GFX_REQ_PAL_NO_REDUCE || mode == GFX_REQ_TRUEC_NO_REDUCE)
        return n;
    for (size_t i = 0; i < count; ++i)
        picture->pixels[i] = renumber[picture->pixels[i]];
    // A separate palette keeps a colour moved to a lower slot from overwriting one not yet moved;
    // slots n to 255 stay zero.
    uint8_t palette[256][3] = {};
    for (int c = 0; c < 256; ++c) {
        if (used[c])
            std::memcpy(palette[renumber[c]], picture->palette[c], 3);
    }
    std::memcpy(picture->palette, palette, sizeof palette);
    return n;
}

void PicError(const char* message, int code)
{
    // mended: a reader that runs out of memory reports it and fails instead
    // of ending the program.
    DebugPrintf("%s (%d)\n", message, code);
}

void PictureFree(PictureRecord* picture)
{
    CodecFree(picture);
}

namespace picture {

PictureRecord* NewPicture(uint32_t width, uint32_t height, int mode, const ReaderText& text)
{
    // Kept in 64 bits so the product, and the tripled size, cannot wrap before the
    // kMaxPicturePixels check; 65535 x 65535 is far above it.
    uint64_t pixels = static_cast<uint64_t>(width) * height;
    uint64_t bytes;
    switch (mode) {
    case GFX_REQ_INFO:
        bytes = 0;
        break;
    case GFX_REQ_PAL:
    case GFX_REQ_PAL_NO_REDUCE:
        bytes = pixels;
        break;
    case GFX_REQ_TRUEC:
    case GFX_REQ_TRUEC_NO_REDUCE:
        bytes = pixels * 3;
        break;
    default:
        if (text.nothingRequested)
            DebugPrintf("%s", text.nothingRequested);
        return nullptr;
    }
    // mended: a header cannot make the reader ask for gigabytes; no picture
    // of the game comes near this size.
    if (pixels > kMaxPicturePixels)
        return nullptr;
    // For GFX_REQ_INFO no pixel room is added and pixels stays null.
    auto* picture = static_cast<PictureRecord*>(CodecAlloc(sizeof(PictureRecord) + bytes));
    if (!picture) {
        PicError(text.outOfMemory, 1);
        return nullptr;
    }
    std::memset(picture, 0, sizeof *picture);
    picture->width = width;
    picture->height = height;
    picture->colours = 256;
    if (bytes)
        picture->pixels = reinterpret_cast<uint8_t*>(picture + 1);
    return picture;
}

uint8_t* IndexBuffer(PictureRecord* picture, int mode)
{
    if (mode != GFX_REQ_INFO)
        return picture->pixels;
    // GFX_REQ_INFO still needs the indices to count colours, so they go into a scratch buffer that
    // FinishPicture frees.
    return static_cast<uint8_t*>(CodecAlloc(static_cast<size_t>(picture->width) * picture->height));
}

void FinishPicture(PictureRecord* picture, uint8_t* indices, int mode, uint32_t fileColours)
{
    picture->coloursBefore = fileColours;
    picture->pixels = indices;
    int n = PictureReducePalette(picture, mode);
    // n up to 16 gives 16; the 256 returned for more colours gives 256.
    picture->colours = n < 17 ? 16 : 256;
    if (mode == GFX_REQ_INFO) {
        CodecFree(indices);
        picture->pixels = nullptr;
        return;
    }
    if (!TrueColour(mode))
        return;
    // Backwards, so each index is read before its triple covers it.
    size_t count = static_cast<size_t>(picture->width) * picture->height;
    // Triple i covers bytes 3i to 3i + 2; for i = 1 that is the indices of pixels 3 to 5, already
    // read.
    for (size_t i = count; i-- > 0;) {
        const uint8_t* rgb = picture->palette[indices[i]];
        indices[3 * i + 2] = rgb[2];
        indices[3 * i + 1] = rgb[1];
        indices[3 * i] = rgb[0];
    }
}

std::nullptr_t DropPicture(PictureRecord* picture, uint8_t* indices)
{
    // Indices that are the record's own pixels go with the record; only a scratch buffer is freed
    // apart.
    if (picture && indices != picture->pixels)
        CodecFree(indices);
    CodecFree(picture);
    return nullptr;
}

bool ReadExact(FILE* file, void* dst, size_t length)
{
    // A zero length succeeds without calling fread.
    return length == 0 || std::fread(dst, 1, length, file) == length;
}

bool SeekTo(FILE* file, uint64_t offset)
{
    // Offsets beyond 0x7FFFFFFF are refused before the cast to long.
    return offset <= 0x7FFFFFFF && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
}

uint64_t FileSize(FILE* file)
{
    // The position is restored afterwards so a reader can ask mid-file; any failure gives 0.
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<uint64_t>(end);
}

}  // namespace picture
