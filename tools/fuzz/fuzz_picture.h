// The shared body of the picture-loader targets: any file, in any request
// mode, loads or fails without reaching outside its buffers, leaking or
// ending the program.
//
// Input: the request mode, then the file.
#pragma once

#include <cstdio>

#include "data/picture.h"
#include "tools/fuzz/fuzz_input.h"

namespace fuzz {

inline int PictureLoader(const uint8_t* data, size_t size, PictureRecord* (*convert)(FILE* file, int mode))
{
    Input in(data, size);
    int mode = in.U8() % 6;
    if (in.RestSize() == 0)
        return 0;
    auto bytes = ExactCopy(in.Rest(), in.RestSize());
    FILE* file = fmemopen(bytes.get(), in.RestSize(), "rb");
    if (!file)
        return 0;
    PictureRecord* picture = convert(file, mode);
    std::fclose(file);
    if (picture && (picture->colours != 16 && picture->colours != 256))
        Finding();
    PictureFree(picture);
    return 0;
}

}  // namespace fuzz
