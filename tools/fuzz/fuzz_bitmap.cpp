// Bitmap files: any file parses or is refused without reading outside it,
// and a parsed picture holds exactly its width times its height pixels.
//
// Input: the file.
#include "render/bitmap_file.h"
#include "tools/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bytes = fuzz::ExactCopy(data, size);
    BitmapImage image;
    if (!ParseBitmap(bytes.get(), size, &image))
        return 0;
    if (image.width == 0 || image.height == 0 || image.pixels.size() != size_t{image.width} * image.height)
        fuzz::Finding();
    for (uint32_t pixel : image.pixels) {
        if (pixel > 0xFFFFFF)
            fuzz::Finding();
    }
    return 0;
}
