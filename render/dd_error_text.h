// The names of the DirectDraw, Direct3D and window-layer result codes, for
// error texts. Nothing in the game calls these; they are kept for debugging.
#pragma once

#include "host/win32_types.h"

#include <cstddef>

// Writes the symbolic name of `code` ("DD_OK", a DirectDraw or Direct3D
// name, an APPERR_ name, else "Unknown Error #n" with the code's low 16 bits)
// into buffer, at most size - 1 characters and a terminator; 1, or 0 when
// the buffer is null or size is 0.
int GetDDErrorString(HRESULT code, char* buffer, size_t size);

// Nothing for code 0; otherwise "DD/D3D Error = <name>\r\n" followed by the
// caller's formatted text, cut to 259 characters, in a buffer of 260 bytes
// that it returns (the text is not shown anywhere).
const char* FormatDDError(HRESULT code, const char* format, ...) __attribute__((format(printf, 2, 3)));
