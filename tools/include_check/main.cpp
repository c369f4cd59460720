// quarnel-include-check ROOT: lists every include that breaks the layering
// rules of the source tree under ROOT and exits 1 when there is one.
#include <cstdio>
#include <filesystem>

#include "tools/include_check/include_rules.h"

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-' || !std::filesystem::is_directory(argv[1])) {
        std::fprintf(stderr, "usage: quarnel-include-check SOURCE-ROOT\n");
        return 2;
    }
    auto violations = include_check::CheckTree(argv[1]);
    for (const auto& v : violations)
        std::fprintf(stderr, "%s\n", include_check::Describe(v).c_str());
    if (!violations.empty()) {
        std::fprintf(stderr, "%zu include(s) break the layering (see docs/architecture.md)\n",
                     violations.size());
        return 1;
    }
    return 0;
}
