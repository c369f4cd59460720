// The layering rules of the source tree, checked on every quoted include.
//
// Layers, lowest first: host/ and console/ (the stand-ins and the console
// runtime), common/ (shared helpers), render/, data/, game/ (the game
// subsystems), pc/ (the program), tools/, tests/. A file may include only
// from its own layer or below. Inside game/ a subsystem reaches another only
// through that subsystem's contract header game/<name>/<name>.h, and so does
// the program. A header whose name ends in "_internal.h" belongs to its own
// folder; only that folder and the tests include it.
#pragma once

#include <filesystem>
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

}  // namespace include_check
