/*
 * Maps key names to set-1 scan codes and back through one table, kKeyNames, searched from the top
 * in both directions. ScanCodeByName matches names in any case through SameName and gives the
 * first entry that matches, or -1. ScanCodeName gives the first entry holding the code, so aliases
 * such as "esc" or "enter" are accepted but never given back. Table names must be all lowercase,
 * because only the caller's name is lowered before comparing.
 */
#include "host/scan_codes.h"

#include <cctype>

namespace host {
namespace {

// One name with its code; several entries may share a code, and only the first of them is ever
// returned by ScanCodeName.
struct KeyName {
    const char* name;
    int code;
};

// The first name of a code is the one ScanCodeName gives.
const KeyName kKeyNames[] = {
    {"escape", 0x01},      {"esc", 0x01},
    {"1", 0x02},           {"2", 0x03},
    {"3", 0x04},           {"4", 0x05},
    {"5", 0x06},           {"6", 0x07},
    {"7", 0x08},           {"8", 0x09},
    {"9", 0x0A},           {"0", 0x0B},
    {"minus", 0x0C},       {"equals", 0x0D},
    {"backspace", 0x0E},   {"tab", 0x0F},
    {"q", 0x10},           {"w", 0x11},
    {"e", 0x12},           {"r", 0x13},
    {"t", 0x14},           {"y", 0x15},
    {"u", 0x16},           {"i", 0x17},
    {"o", 0x18},           {"p", 0x19},
    {"lbracket", 0x1A},    {"rbracket", 0x1B},
    {"return", 0x1C},      {"enter", 0x1C},
    {"lctrl", 0x1D},       {"a", 0x1E},
    {"s", 0x1F},           {"d", 0x20},
    {"f", 0x21},           {"g", 0x22},
    {"h", 0x23},           {"j", 0x24},
    {"k", 0x25},           {"l", 0x26},
    {"semicolon", 0x27},   {"apostrophe", 0x28},
    {"grave", 0x29},       {"lshift", 0x2A},
    {"backslash", 0x2B},   {"z", 0x2C},
    {"x", 0x2D},           {"c", 0x2E},
    {"v", 0x2F},           {"b", 0x30},
    {"n", 0x31},           {"m", 0x32},
    {"comma", 0x33},       {"period", 0x34},
    {"slash", 0x35},       {"rshift", 0x36},
    {"kp_multiply", 0x37}, {"lalt", 0x38},
    {"space", 0x39},       {"capslock", 0x3A},
    {"f1", 0x3B},          {"f2", 0x3C},
    {"f3", 0x3D},          {"f4", 0x3E},
    {"f5", 0x3F},          {"f6", 0x40},
    {"f7", 0x41},          {"f8", 0x42},
    {"f9", 0x43},          {"f10", 0x44},
    {"numlock", 0x45},     {"scrolllock", 0x46},
    {"kp_7", 0x47},        {"kp_8", 0x48},
    {"kp_9", 0x49},        {"kp_minus", 0x4A},
    {"kp_4", 0x4B},        {"kp_5", 0x4C},
    {"kp_6", 0x4D},        {"kp_plus", 0x4E},
    {"kp_1", 0x4F},        {"kp_2", 0x50},
    {"kp_3", 0x51},        {"kp_0", 0x52},
    {"kp_period", 0x53},   {"nonus_backslash", 0x56},
    {"f11", 0x57},         {"f12", 0x58},
    {"kp_enter", 0x9C},    {"rctrl", 0x9D},
    {"kp_divide", 0xB5},   {"printscreen", 0xB7},
    {"ralt", 0xB8},        {"pause", 0xC5},
    {"home", 0xC7},        {"up", 0xC8},
    {"pageup", 0xC9},      {"left", 0xCB},
    {"right", 0xCD},       {"end", 0xCF},
    {"down", 0xD0},        {"pagedown", 0xD1},
    {"insert", 0xD2},      {"delete", 0xD3},
    {"lsuper", 0xDB},      {"rsuper", 0xDC},
    {"menu", 0xDD},
};

// Lowers only the characters of a, then requires both strings to end together: "f1" against "f10"
// fails because b still has '0' left when a runs out.
bool SameName(std::string_view a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return i == a.size() && !b[i];
}

}  // namespace

// An empty name matches no entry, since every table name has at least one character, so it gives
// -1.
int ScanCodeByName(std::string_view name)
{
    for (const KeyName& key : kKeyNames)
        if (SameName(name, key.name))
            return key.code;
    return -1;
}

// With two names on one code the earlier wins: 0x1C gives "return", never "enter". A code missing
// from the table, such as 0x54, gives null.
const char* ScanCodeName(int code)
{
    for (const KeyName& key : kKeyNames)
        if (key.code == code)
            return key.name;
    return nullptr;
}

}  // namespace host
