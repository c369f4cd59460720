// quarnel-symbol-include-check [--suggest | --fix] [--own] ROOT [PATH...]:
// lists every file under the paths (game/ and pc/ unless given) that uses a
// name of another game subsystem without including the header that declares
// it, and exits 1 when there is one. --suggest also prints the include lines
// to add, file by file; --fix adds them to the files. --own counts the file's
// own subsystem too, for a file that lost an include which brought names
// along.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/symbol_include_check/symbol_rules.h"

int main(int argc, char** argv)
{
    const char* usage =
        "usage: quarnel-symbol-include-check [--suggest | --fix] [--own] SOURCE-ROOT [PATH...]\n"
        "Lists the files under PATH (folders or files; game and pc by default) that use a name another\n"
        "game subsystem declares without including its header. --suggest prints the include lines to\n"
        "add; --fix adds them. --own also counts the names of the file's own subsystem.\n";
    bool suggest = false;
    bool fix = false;
    bool own = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s", usage);
            return 0;
        }
        if (std::strcmp(argv[i], "--suggest") == 0) {
            suggest = true;
        } else if (std::strcmp(argv[i], "--fix") == 0) {
            fix = true;
        } else if (std::strcmp(argv[i], "--own") == 0) {
            own = true;
        } else if (argv[i][0] == '-' || argv[i][0] == '\0') {
            std::fprintf(stderr, "quarnel-symbol-include-check: unknown option \"%s\"\n%s", argv[i], usage);
            return 2;
        } else {
            positional.emplace_back(argv[i]);
        }
    }
    if (positional.empty()) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    std::filesystem::path root = positional[0];
    if (!std::filesystem::is_directory(root)) {
        std::fprintf(stderr, "quarnel-symbol-include-check: %s is not a folder\n%s", root.c_str(), usage);
        return 2;
    }
    std::vector<std::string> paths(positional.begin() + 1, positional.end());
    if (paths.empty())
        paths = symbol_include_check::kDefaultFolders;

    auto findings = symbol_include_check::CheckTree(root, paths, own);
    if (fix) {
        for (const std::string& file : symbol_include_check::AddIncludes(root, findings))
            std::printf("added includes to %s\n", file.c_str());
        return 0;
    }
    for (const auto& f : findings)
        std::fprintf(stderr, "%s\n", symbol_include_check::Describe(f).c_str());
    if (suggest) {
        std::string file;
        for (const auto& f : findings) {
            if (f.file != file)
                std::printf("%s%s:\n", file.empty() ? "" : "\n", f.file.c_str());
            file = f.file;
            std::printf("%s\n", symbol_include_check::IncludeLine(f).c_str());
        }
    }
    if (!findings.empty()) {
        std::fprintf(
            stderr,
            "%zu missing include(s): a file includes the header of each name it uses from another game "
            "subsystem (run with --suggest for the lines to add, --fix to add them)\n",
            findings.size());
        return 1;
    }
    return 0;
}
