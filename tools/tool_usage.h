// The command line of the tools that write into one folder: exactly one
// argument, the folder. "--help" prints the usage on stdout; an option the
// tool does not know, or a wrong count, prints it on stderr; neither makes a
// folder.
#pragma once

#include <cstdio>
#include <cstring>

namespace tools {

// The folder argument, or null when the tool should end with *status.
inline const char* FolderArgument(int argc, char** argv, const char* usage, int* status)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s", usage);
        *status = 0;
        return nullptr;
    }
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        if (argc == 2 && argv[1][0] == '-')
            std::fprintf(stderr, "%s: unknown option \"%s\"\n", argv[0], argv[1]);
        std::fprintf(stderr, "%s", usage);
        *status = 2;
        return nullptr;
    }
    return argv[1];
}

}  // namespace tools
