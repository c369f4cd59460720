// quarnel-mkdata DIR: writes a complete synthetic data directory.
#include <cstdio>
#include <string>

#include "tools/testdata/data_set.h"
#include "tools/tool_usage.h"

// Returns the status FolderArgument left when it gives no folder. Otherwise it builds the
// synthetic set in memory and writes it, exiting 1 with the writer's message on failure and 0
// after printing how many files were written.
int main(int argc, char** argv)
{
    int status = 0;
    const char* dir =
        tools::FolderArgument(argc, argv,
                              "usage: quarnel-mkdata DIR\n"
                              "Writes a complete synthetic data set into DIR (made when missing).\n",
                              &status);
    if (!dir)
        return status;
    testdata::DataSet set = testdata::BuildFreshDataSet();
    std::string error;
    if (!testdata::WriteDataSet(set, dir, &error)) {
        std::fprintf(stderr, "quarnel-mkdata: %s\n", error.c_str());
        return 1;
    }
    std::printf("quarnel-mkdata: wrote %zu files to %s\n", set.files.size(), dir);
    return 0;
}
