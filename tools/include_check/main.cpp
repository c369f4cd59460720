// quarnel-include-check ROOT: lists every include that breaks the layering
// rules of the source tree under ROOT and exits 1 when there is one.
#include <cstdio>
#include <filesystem>

#include "tools/include_check/include_rules.h"
#include "tools/tool_usage.h"

int main(int argc, char** argv)
{
    const char* usage = "usage: quarnel-include-check SOURCE-ROOT\n"
                        "Lists the includes that break the layering of the sources under SOURCE-ROOT.\n";
    int status = 0;
    const char* root = tools::FolderArgument(argc, argv, usage, &status);
    if (!root)
        return status;
    if (!std::filesystem::is_directory(root)) {
        std::fprintf(stderr, "quarnel-include-check: %s is not a folder\n%s", root, usage);
        return 2;
    }
    auto violations = include_check::CheckTree(root);
    for (const auto& v : violations)
        std::fprintf(stderr, "%s\n", include_check::Describe(v).c_str());
    if (!violations.empty()) {
        std::fprintf(stderr, "%zu include(s) break the layering (see docs/architecture.md)\n",
                     violations.size());
        return 1;
    }
    return 0;
}
