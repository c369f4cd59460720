// A synthetic data directory for benchmarks that read the data files.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/testdata/data_set.h"

// Writes the synthetic data set once and removes it at exit; QUARNEL_DATA
// names it meanwhile.
class BenchDataDir {
public:
    BenchDataDir()
    {
        char pattern[] = "/tmp/quarnel-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made ? made : "";
        std::string error;
        if (!made || !testdata::WriteDataSet(testdata::BuildDataSet(), path_, &error))
            std::fprintf(stderr, "quarnel-bench: cannot write the data set: %s\n", error.c_str());
        setenv("QUARNEL_DATA", path_.c_str(), 1);
    }
    ~BenchDataDir()
    {
        std::error_code code;
        std::filesystem::remove_all(path_, code);
    }

private:
    std::string path_;
};
