// Picture loaders: IFF (ILBM and PBM), TGA and TIFF files into one record
// with an 8-bit palette.
//
// Every reader takes an open file and a request mode, and returns a record
// from the codec memory (free it with PictureFree) or null for a bad or
// truncated file, an unsupported mode or a lack of memory. Pixels are one
// palette index per pixel, rows top to bottom; true-colour requests get the
// palette's red, green and blue for every pixel instead.
#pragma once

#include <cstdint>
#include <cstdio>

enum GraphicRequest : int {
    GFX_REQ_INFO = 0,             // size and colours only; no pixels
    GFX_REQ_PAL = 1,              // indices, palette reduced when 16 or fewer are used
    GFX_REQ_TRUEC = 2,            // RGB triples, palette reduced
    GFX_REQ_PAL_NO_REDUCE = 3,    // indices as in the file
    GFX_REQ_TRUEC_NO_REDUCE = 4,  // RGB triples, palette as in the file
};

struct PictureRecord {
    uint32_t colours;        // 256, or 16 when 16 or fewer colours are used
    uint32_t coloursBefore;  // the file's colour count, before that reduction
    uint32_t width;
    uint32_t height;
    uint8_t palette[256][3];  // red, green, blue
    uint8_t* pixels;          // follows the record; null for GFX_REQ_INFO
};

// Largest picture a reader accepts, in pixels.
inline constexpr uint64_t kMaxPicturePixels = 1u << 24;

// Picks the reader by the text after the last '.' of the name: "LBM" and
// "IFF", "TIF", "TGA" (in any case).
PictureRecord* get_graphic_file(FILE* file, int mode, const char* fileName);

PictureRecord* TGA_Convert(FILE* file, int mode);
PictureRecord* TIFF_Convert(FILE* file, int mode);
PictureRecord* IFF_Convert(FILE* file, int mode);

// Counts the palette indices the pixels use. More than 16: returns 256.
// Otherwise, except for the NO_REDUCE modes, renumbers the used colours
// 0 ... n - 1 in the pixels and the palette (the rest of the palette is
// cleared); returns n.
int PictureReducePalette(PictureRecord* picture, int mode);

// Reports a reader's fatal error.
void PicError(const char* message, int code);

void PictureFree(PictureRecord* picture);
