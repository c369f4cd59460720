// The layering rules of the source tree, checked on every quoted include.
//
// Layers, lowest first: host/ and console/ (the stand-ins and the console
// runtime), common/ (shared helpers), render/, data/, game/ (the game
// subsystems), pc/ (the program), tools/, tests/. A file may include only
// from its own layer or below. A header whose name ends in "_internal.h"
// belongs to its own folder; only that folder and the tests include it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace include_check {

struct Violation {
    std::string file;  // relative to the root
    int line = 0;
    std::string header;  // relative to the root
    std::string reason;
};

// Checks every .h, .c and .cpp file under the layer folders of root.
std::vector<Violation> CheckTree(const std::filesystem::path& root);

std::string Describe(const Violation& v);

// The name inside a line's `#include "..."`, if the line is one.
std::optional<std::string> QuotedInclude(const std::string& line);

// The file a quoted include names, relative to root: looked up beside the
// including file, at the root, then under game/.
std::optional<std::string> ResolveInclude(const std::filesystem::path& root, const std::string& file,
                                          const std::string& header);

}  // namespace include_check
