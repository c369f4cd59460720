// The TGA reader: any file, in any request mode, loads or fails without
// reaching outside its buffers, leaking or ending the program.
//
// Input: the request mode, then the file.
#include "data/picture.h"
#include "tools/fuzz/fuzz_input.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    int mode = in.U8() % 6;
    if (in.RestSize() == 0)
        return 0;
    auto bytes = fuzz::ExactCopy(in.Rest(), in.RestSize());
    FILE* file = fmemopen(bytes.get(), in.RestSize(), "rb");
    if (!file)
        return 0;
    PictureRecord* picture = TGA_Convert(file, mode);
    std::fclose(file);
    if (picture && (picture->colours != 16 && picture->colours != 256))
        fuzz::Finding();
    PictureFree(picture);
    return 0;
}
