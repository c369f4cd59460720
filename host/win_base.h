// The few basic types of the operating system's programming interface that
// the graphics stand-in and its callers share: sized integers, result codes,
// interface identifiers, rectangles and palette entries.
//
// Results are HRESULT-style: zero or positive is success, negative is
// failure. Codes are written as their unsigned 32-bit values and stored in a
// signed word, so `code < 0` tests for failure.
#pragma once

#include <cstdint>
#include <cstring>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int32_t;
using HRESULT = int32_t;

struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;

constexpr HRESULT MakeHresult(uint32_t code)
{
    return static_cast<HRESULT>(code);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002);
inline constexpr HRESULT E_FAIL = MakeHresult(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057);

constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

inline bool operator==(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

using REFIID = const GUID&;
using REFCLSID = const GUID&;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// Palette entry flags kept beside the colour.
inline constexpr BYTE PC_RESERVED = 0x01;

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);
