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

constexpr std::array kLayers{
    Layer{"host", 0}, Layer{"console", 1}, Layer{"common", 2}, Layer{"render", 3}, Layer{"data", 4},
    Layer{"game", 5}, Layer{"pc", 6},      Layer{"tools", 7},  Layer{"tests", 8},
};
constexpr int kGameRank = 5;
constexpr int kProgramRank = 6;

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

// "game/race/x.h" -> "race"; empty outside game/.
std::string GameSubsystem(const std::string& relative)
{
    if (relative.rfind("game/", 0) != 0)
        return {};
    auto end = relative.find('/', 5);
    return end == std::string::npos ? std::string{} : relative.substr(5, end - 5);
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

// A quoted include is looked up beside the file, at the root, then under game/.
std::optional<std::string> Resolve(const fs::path& root, const std::string& file, const std::string& header)
{
    const std::array<fs::path, 3> candidates{root / Folder(file) / header, root / header,
                                             root / "game" / header};
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec))
            return fs::relative(fs::weakly_canonical(candidate), fs::weakly_canonical(root)).generic_string();
    }
    return std::nullopt;
}

std::optional<std::string> Judge(const std::string& file, const std::string& header)
{
    int fileRank = *RankOf(file);
    auto headerRank = RankOf(header);
    if (!headerRank)
        return std::nullopt;
    if (*headerRank > fileRank)
        return "includes upward, from layer " + std::string(kLayers[fileRank].folder) + " into layer " +
               std::string(kLayers[*headerRank].folder);
    std::string from = GameSubsystem(file);
    std::string to = GameSubsystem(header);
    bool crossesIntoGame = !to.empty() && from != to && (fileRank == kGameRank || fileRank == kProgramRank);
    if (crossesIntoGame && header != "game/" + to + "/" + to + ".h")
        return "reaches into the private files of " + to + "; include " + to + "/" + to + ".h";
    if (EndsWith(header, "_internal.h") && Folder(header) != Folder(file) && file.rfind("tests/", 0) != 0)
        return "includes the private header of another folder";
    return std::nullopt;
}

void CheckFile(const fs::path& root, const std::string& file, std::vector<Violation>& out)
{
    std::ifstream in(root / file);
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
        ++lineNumber;
        auto first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text.compare(first, 8, "#include") != 0)
            continue;
        auto open = text.find('"', first);
        auto close = open == std::string::npos ? open : text.find('"', open + 1);
        if (close == std::string::npos)
            continue;
        auto resolved = Resolve(root, file, text.substr(open + 1, close - open - 1));
        if (!resolved)
            continue;
        if (auto reason = Judge(file, *resolved))
            out.push_back({file, lineNumber, *resolved, *reason});
    }
}

}  // namespace

std::vector<Violation> CheckTree(const fs::path& root)
{
    std::vector<Violation> out;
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
