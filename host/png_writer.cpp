/*
 * Encodes tightly packed 8-bit RGB rows into an in-memory PNG through libpng's write callbacks,
 * and can write that PNG to a file. Encode appends the stream to the caller's vector through
 * Append. EncodePng turns any failure or non-positive size into an empty vector, and WritePngFile
 * treats empty as failure.
 */
#include "host/png_writer.h"

#include <png.h>

#include <cstdio>

namespace host {
namespace {

void Append(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output is a vector, so a flush has nothing to do.
void NoFlush(png_structp)
{
}

// libpng reports its errors by a long jump back to the setjmp here, so
// nothing between the two may need destroying: the output vector belongs to
// the caller and the rows are the caller's bytes.
bool Encode(std::vector<uint8_t>* out, const uint8_t* rgb, int width, int height, PngEffort effort)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error returns here with setjmp non-zero; the structs are freed, and EncodePng
    // clears the partial output.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, Append, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (effort == PngEffort::kQuick) {
        png_set_compression_level(png, 1);
        // The quick setting trades size for speed with zlib level 1 and the Sub filter alone;
        // otherwise level 6 with libpng's default filters.
        png_set_filter(png, 0, PNG_FILTER_SUB);
    } else {
        png_set_compression_level(png, 6);
    }
    png_write_info(png, info);
    // Each row is width * 3 bytes with no padding between rows.
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb + rowBytes * static_cast<size_t>(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const uint8_t* rgb, int width, int height, PngEffort effort)
{
    std::vector<uint8_t> png;
    if (width <= 0 || height <= 0 || !Encode(&png, rgb, width, height, effort))
        png.clear();
    return png;
}

bool WritePngFile(const std::string& path, const uint8_t* rgb, int width, int height, PngEffort effort)
{
    std::vector<uint8_t> png = EncodePng(rgb, width, height, effort);
    if (png.empty())
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // A failed close counts as failure too, since buffered bytes may only be written then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace host
