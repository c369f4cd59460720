// Each token is matched against "d%d", "w%d" and "h%d" in that order; the
// first that reads a number wins, and reading stops after that number, so
// "w800h600" only sets the width.
#include "pc/command_line.h"
#include "console/debug_print.h"
#include "pc/main_globals.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string_view> Tokens(std::string_view line)
{
    std::vector<std::string_view> tokens;
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find_first_of(" -", start);
        if (end == std::string_view::npos)
            end = line.size();
        if (end > start)
            tokens.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

enum class NumberRead { None, Value, OutOfRange };

// Reads the number after the option letter as "%d" would (leading blanks and
// a plus sign allowed), without its undefined result on overflow.
NumberRead ReadNumber(std::string_view text, int32_t& value)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range)
        return NumberRead::OutOfRange;
    return error == std::errc{} && end != first ? NumberRead::Value : NumberRead::None;
}

// mended: a size the display cannot have, or one that overflows, is refused
// with a message instead of reaching the mode choice and the renderer.
bool SetSize(const char* what, std::string_view token, int32_t low, int32_t high, int32_t& size)
{
    std::string text(token);
    int32_t value = 0;
    NumberRead read = ReadNumber(token.substr(1), value);
    if (read == NumberRead::None) {
        std::fprintf(stderr, "quarnel: option \"%s\" gives no %s; keeping %d\n", text.c_str(), what, size);
        return false;
    }
    if (read == NumberRead::OutOfRange || value < low || value > high) {
        std::fprintf(stderr, "quarnel: option \"%s\": the %s must be %d to %d; keeping %d\n", text.c_str(),
                     what, low, high, size);
        return false;
    }
    size = value;
    return true;
}

}  // namespace

void ParseCommandLine(const char* commandLine)
{
    int32_t width = kDefaultDisplayWidth;
    int32_t height = kDefaultDisplayHeight;
    for (std::string_view token : Tokens(commandLine ? commandLine : "")) {
        int32_t value = 0;
        NumberRead read = NumberRead::None;
        if (token[0] == 'd' && (read = ReadNumber(token.substr(1), value)) != NumberRead::None) {
            if (read == NumberRead::OutOfRange) {
                std::string text(token);
                std::fprintf(stderr, "quarnel: option \"%s\": the driver number is out of range; ignored\n",
                             text.c_str());
                continue;
            }
            g_DeviceIndex = value;
            DebugPrintf("Device set to %d!!\n", value);
        } else if (token[0] == 'w') {
            if (SetSize("width", token, kMinDisplayWidth, kMaxDisplayWidth, width))
                DebugPrintf("Width set to %d!!\n", width);
        } else if (token[0] == 'h') {
            if (SetSize("height", token, kMinDisplayHeight, kMaxDisplayHeight, height))
                DebugPrintf("Height set to %d!!\n", height);
        }
    }
    g_DisplayWidth = width;
    g_DisplayHeight = height;
}
