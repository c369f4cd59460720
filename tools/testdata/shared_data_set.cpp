// The data set the tests share: written once by the build, read back by each
// test rather than built again.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tools/testdata/data_set.h"

namespace testdata {

// Prefers the set already written to the directory named by QUARNEL_TEST_DATA_SET; an unset or
// empty variable, or a failed read, falls back to building it anew.
DataSet BuildDataSet()
{
    if (const char* shared = std::getenv("QUARNEL_TEST_DATA_SET"); shared && *shared) {
        DataSet set;
        if (ReadDataSet(shared, &set, nullptr))
            return set;
    }
    return BuildFreshDataSet();
}

bool ReadDataSet(const std::string& dir, DataSet* set, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    DataSet read;
    // The error_code overloads keep a failing directory walk from throwing: any error ends the
    // loop and is reported below.
    for (fs::recursive_directory_iterator it(dir, code), end; !code && it != end; it.increment(code)) {
        if (!it->is_regular_file(code))
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A stream left failed but not at end of file, as when the file would not open, ends the
        // whole read as an I/O error.
        if (!file.good() && !file.eof()) {
            code = std::make_error_code(std::errc::io_error);
            break;
        }
        // Keys are paths relative to dir with forward slashes: dir/a/b.bin is stored as "a/b.bin".
        read.files[it->path().lexically_relative(dir).generic_string()] = std::move(bytes);
    }
    // An empty directory also fails, and *set is only replaced once at least one file was read.
    if (code || read.files.empty()) {
        if (error)
            *error = "cannot read the data set in " + dir;
        return false;
    }
    *set = std::move(read);
    return true;
}

}  // namespace testdata
