// quarnel-mkdata DIR: writes a complete synthetic data directory.
#include <cstdio>
#include <string>

#include "tools/testdata/data_set.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quarnel-mkdata DIR\n");
        return 2;
    }
    testdata::DataSet set = testdata::BuildDataSet();
    std::string error;
    if (!testdata::WriteDataSet(set, argv[1], &error)) {
        std::fprintf(stderr, "quarnel-mkdata: %s\n", error.c_str());
        return 1;
    }
    std::printf("quarnel-mkdata: wrote %zu files to %s\n", set.files.size(), argv[1]);
    return 0;
}
