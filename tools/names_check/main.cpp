// quarnel-names-check ROOT: lists the names of tools/names_check/names.txt
// that the sources under ROOT lack and tools/names_check/absent.txt does not
// explain, and the absences that are no longer true; exits 1 when there is one.
#include <cstdio>
#include <filesystem>

#include "tools/names_check/names_rules.h"
#include "tools/tool_usage.h"

int main(int argc, char** argv)
{
    const char* usage = "usage: quarnel-names-check SOURCE-ROOT\n"
                        "Lists the design's names that the sources under SOURCE-ROOT lack.\n";
    int status = 0;
    const char* arg = tools::FolderArgument(argc, argv, usage, &status);
    if (!arg)
        return status;
    std::filesystem::path root = arg;
    if (!std::filesystem::is_directory(root)) {
        std::fprintf(stderr, "quarnel-names-check: %s is not a folder\n%s", arg, usage);
        return 2;
    }
    // Both list files are fixed paths under root, so ROOT must be the source tree itself. Any
    // malformed or unreadable list ends the run with status 2 before any source is scanned.
    auto lists =
        names_check::ReadLists(root / "tools/names_check/names.txt", root / "tools/names_check/absent.txt");
    for (const auto& e : lists.errors)
        std::fprintf(stderr, "%s\n", e.c_str());
    if (!lists.errors.empty())
        return 2;
    // The lists are compared with every identifier found outside comments and literals in the
    // source folders. Missing, stale and unknown names each go to stderr, and the one-line summary
    // goes to stdout.
    auto result = names_check::Check(lists, names_check::IdentifiersOfTree(root));
    for (const auto& name : result.missing)
        std::fprintf(stderr,
                     "missing: %s (no code uses this name; rename the code that does its work, "
                     "or list it in tools/names_check/absent.txt with the reason)\n",
                     name.c_str());
    for (const auto& name : result.stale)
        std::fprintf(stderr, "stale absence: %s is in the code now; remove it from absent.txt\n",
                     name.c_str());
    for (const auto& name : result.unknown)
        std::fprintf(stderr, "unknown absence: %s is not in names.txt\n", name.c_str());
    std::printf("%zu names, %zu listed absent, %zu missing, %zu stale, %zu unknown\n", lists.names.size(),
                lists.absent.size(), result.missing.size(), result.stale.size(), result.unknown.size());
    // Each of the three kinds fails the run with 1, so an absence kept for a name dropped from
    // names.txt fails it just as a missing name does.
    return result.missing.empty() && result.stale.empty() && result.unknown.empty() ? 0 : 1;
}
