// The IFF reader, through the shared picture-loader target.
#include "tools/fuzz/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::PictureLoader(data, size, IFF_Convert);
}
