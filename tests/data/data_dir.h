// A data directory written by the test-data builder into a fresh temporary
// folder, and named in QUARNEL_DATA for the loaders.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/testdata/data_set.h"

class TempDataDir {
public:
    explicit TempDataDir(const testdata::DataSet& set)
    {
        char pattern[] = "/tmp/quarnel-data-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        path_ = made ? made : "";
        std::string error;
        EXPECT_TRUE(testdata::WriteDataSet(set, path_, &error)) << error;
        setenv("QUARNEL_DATA", path_.c_str(), 1);
    }
    ~TempDataDir()
    {
        std::error_code code;
        std::filesystem::remove_all(path_, code);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};
