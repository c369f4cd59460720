// The user's own folder for the files the game writes.
//
// The data directory may be read-only, as an installed game's is, so what
// the game writes (the save file, the note that the first run is over) goes
// to QUARNEL_USER_DATA when that is set, else to "quarnel" in
// $XDG_DATA_HOME or ~/.local/share.
#pragma once

#include <string>

namespace host {

// The folder; empty when no place is known (no setting and no HOME).
std::string UserDataDirectory();

// `name` inside the folder; `name` alone (the current directory, where the
// data is) when no place is known.
std::string UserDataPath(const char* name);

// Creates the folder (only the user may enter it) when it does not exist;
// false, with a message on stderr and errno telling why, when it cannot be
// made.
bool MakeUserDataDirectory();

}  // namespace host
