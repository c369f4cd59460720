// Reading a file the user names in the environment (an input script, the
// settings file). Only a regular file is read: a FIFO that nothing writes
// would hold the start for ever in silence, a device may never end, and a
// folder reads as nothing at all.
#pragma once

#include <cstddef>
#include <string>

namespace host {

enum class NamedFileRead {
    Read,      // `text` holds the whole file
    Missing,   // nothing is there
    Refused,   // not a regular file, or unreadable; `why` says which
    TooLarge,  // more than `limit` bytes
};

// Reads the file at `path` whole into `text`, opening it without waiting for
// a writer and refusing anything but a regular file.
NamedFileRead ReadNamedFile(const std::string& path, size_t limit, std::string* text, std::string* why);

}  // namespace host
