// Runs a save-file write on a disk that takes no more than four bytes, as a
// full one would.
#pragma once

#include <sys/resource.h>

#include <csignal>

#include "frontend/save_file.h"

inline bool SaveFileWriteOnAFullDisk()
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 4;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0)
        return true;  // the limit could not be set: the caller's checks fail
    const bool written = SaveFileWrite();
    setrlimit(RLIMIT_FSIZE, &before);
    return written;
}
