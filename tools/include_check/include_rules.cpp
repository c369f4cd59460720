/*
 * Walks the layer folders of a source root, reads each .h, .c and .cpp file line by line, resolves
 * every quoted include to a root-relative path and judges it against the layer ranks in kLayers.
 * CheckTree drives the walk, CheckFile turns each line into a resolved header through
 * QuotedInclude and ResolveInclude, and Judge decides whether the file and header pair breaks a
 * rule. Violations collect in one vector, in kLayers folder order and then directory iteration
 * order, and Describe formats each as file:line: header: reason.
 */
#include "tools/include_check/include_rules.h"

#include <array>
#include <fstream>
#include <optional>
#include <string_view>

namespace fs = std::filesystem;

namespace include_check {
namespace {

struct Layer {
    std::string_view folder;
    int rank;
};

// Each rank equals the layer's index in this array, and Judge relies on that when it indexes
// kLayers by rank to name the folders, so ranks must stay 0, 1, 2 and so on in array order.
constexpr std::array kLayers{
    Layer{"host", 0}, Layer{"console", 1}, Layer{"common", 2}, Layer{"render", 3}, Layer{"data", 4},
    Layer{"game", 5}, Layer{"pc", 6},      Layer{"tools", 7},  Layer{"tests", 8},
};

// Ranks a root-relative path by its first component, so "game/race/x.h" gives 5. A path with no
// slash, or one under a folder not listed, gets no rank.
std::optional<int> RankOf(const std::string& relative)
{
    auto slash = relative.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    std::string_view top(relative.data(), slash);
    for (const Layer& layer : kLayers) {
        if (layer.folder == top)
            return layer.rank;
    }
    return std::nullopt;
}

std::string Folder(const std::string& relative)
{
    auto slash = relative.rfind('/');
    return slash == std::string::npos ? std::string{} : relative.substr(0, slash);
}

bool EndsWith(const std::string& s, std::string_view tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::optional<std::string> Judge(const std::string& file, const std::string& header)
{
    // Every file CheckTree hands over lies under a layer folder, so its rank exists. A header
    // outside every layer, such as one at the root, is never judged.
    int fileRank = *RankOf(file);
    auto headerRank = RankOf(header);
    if (!headerRank)
        return std::nullopt;
    // Equal or lower ranks pass: pc (6) including game (5) is allowed, while game (5) including pc
    // (6) is reported.
    if (*headerRank > fileRank)
        return "includes upward, from layer " + std::string(kLayers[fileRank].folder) + " into layer " +
               std::string(kLayers[*headerRank].folder);
    // The folders are compared as whole parent paths, so game/race and game/race/sub count as
    // different folders. Anything under tests/ may include any private header.
    if (EndsWith(header, "_internal.h") && Folder(header) != Folder(file) && file.rfind("tests/", 0) != 0)
        return "includes the private header of another folder";
    return std::nullopt;
}

void CheckFile(const fs::path& root, const std::string& file, std::vector<Violation>& out)
{
    // Lines count from 1. A line whose include does not resolve to an existing file is skipped
    // rather than reported.
    std::ifstream in(root / file);
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
        ++lineNumber;
        auto included = QuotedInclude(text);
        auto resolved = included ? ResolveInclude(root, file, *included) : std::nullopt;
        if (!resolved)
            continue;
        if (auto reason = Judge(file, *resolved))
            out.push_back({file, lineNumber, *resolved, *reason});
    }
}

}  // namespace

std::optional<std::string> QuotedInclude(const std::string& line)
{
    // Blanks may come before the '#', but not between '#' and "include". An angle-bracket include
    // gives nothing because no quote follows it.
    auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 8, "#include") != 0)
        return std::nullopt;
    auto open = line.find('"', first);
    auto close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos)
        return std::nullopt;
    return line.substr(open + 1, close - open - 1);
}

std::optional<std::string> ResolveInclude(const fs::path& root, const std::string& file,
                                          const std::string& header)
{
    // Candidates are tried in order and the first regular file wins. For game/race/a.cpp including
    // "b.h", that is game/race/b.h, then b.h at the root, then game/b.h. The result is
    // root-relative with forward slashes, so it compares equal to the paths CheckTree builds.
    const std::array<fs::path, 3> candidates{root / Folder(file) / header, root / header,
                                             root / "game" / header};
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec))
            return fs::relative(fs::weakly_canonical(candidate), fs::weakly_canonical(root)).generic_string();
    }
    return std::nullopt;
}

std::vector<Violation> CheckTree(const fs::path& root)
{
    std::vector<Violation> out;
    // Only the listed layer folders are read, so other top-level folders are never checked. A
    // layer folder that is missing from root is passed over.
    for (const Layer& layer : kLayers) {
        std::error_code ec;
        if (!fs::is_directory(root / layer.folder, ec))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / layer.folder)) {
            const fs::path& p = entry.path();
            auto ext = p.extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c"))
                continue;
            CheckFile(root, fs::relative(p, root).generic_string(), out);
        }
    }
    return out;
}

std::string Describe(const Violation& v)
{
    return v.file + ":" + std::to_string(v.line) + ": " + v.header + ": " + v.reason;
}

}  // namespace include_check
