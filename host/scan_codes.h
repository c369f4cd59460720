// Names of the keyboard codes (set-1 scan codes, as DirectInput numbers
// keys), for the input script and for messages.
#pragma once

#include <string_view>

namespace host {

// The code of a key name such as "g", "escape", "left" or "f1" (any case);
// -1 when the name is unknown.
int ScanCodeByName(std::string_view name);

// The name of a code, or null when the code has none.
const char* ScanCodeName(int code);

}  // namespace host
