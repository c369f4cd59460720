// SDL2 keys as DirectInput keyboard codes.
#pragma once

namespace host {

// The keyboard code (set-1 scan code) of an SDL scancode, or 0 when the key
// has none. Available only in builds with SDL2.
int ScanCodeForSdlScancode(int sdlScancode);

}  // namespace host
