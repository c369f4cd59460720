// Replaces a file whole, so a reader (or the next run, after a crash or a
// power cut) finds the old contents or the new, never a part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// Writes `data` to a new side file beside `path` (created exclusively, only
// for the user, never through a link planted under its name), flushes it to
// the disk, renames it over `path` and flushes the folder. On failure the
// side file is removed, `path` keeps what it held, errno says why and false
// is returned.
bool ReplaceFileWhole(const std::string& path, const uint8_t* data, size_t length);
// Whether a regular file stands at `path`, as one a failed replace left in
// place does (a folder or a link's missing target does not count).
bool RegularFileAt(const std::string& path);

// Removes the side files of `path` that a run stopped between writing one
// and its rename left behind: those of processes that no longer run (a
// running one may be about to rename its own).
void RemoveLeftoverSideFiles(const std::string& path);

}  // namespace host
