// Shared by the picture readers.
#pragma once

#include "data/picture.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace picture {

// Messages of one reader.
struct ReaderText {
    const char* nothingRequested;  // unsupported mode, or null to say nothing
    const char* outOfMemory;
};

// A record for a picture of width x height in the given mode, cleared, with
// room for the pixels the mode asks for; colours 256. Null (after logging)
// for an unsupported mode, a picture above kMaxPicturePixels or no memory.
PictureRecord* NewPicture(uint32_t width, uint32_t height, int mode, const ReaderText& text);

// Where a reader writes width x height index bytes: the record's pixels, or
// for GFX_REQ_INFO a scratch buffer (freed by FinishPicture). Null when out
// of memory.
uint8_t* IndexBuffer(PictureRecord* picture, int mode);

// Reduces the palette, sets the colour counts and, for true-colour modes,
// turns the indices into RGB triples. Always releases the scratch buffer.
void FinishPicture(PictureRecord* picture, uint8_t* indices, int mode, uint32_t fileColours);

// Frees a record and the scratch buffer of a reader that gave up.
std::nullptr_t DropPicture(PictureRecord* picture, uint8_t* indices);

bool ReadExact(FILE* file, void* dst, size_t length);
bool SeekTo(FILE* file, uint64_t offset);
uint64_t FileSize(FILE* file);

}  // namespace picture
